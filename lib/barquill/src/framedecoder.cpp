// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "framedecoder.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QPolygon>

#include <cstring>

namespace Barquill {

namespace {

// Where the luminance of a mapped frame lies: plane 0, from offset, every pixStride bytes.
struct LumLayout
{
    // None marks a format that cannot be read in place; both callers then go through
    // QVideoFrame::image().
    ZXing::ImageFormat format = ZXing::ImageFormat::None;
    int offset = 0;
    int pixStride = 0;
};

// Accepts only formats whose plane 0 holds one luminance byte per pixel. copyForDecoding() relies
// on this when it keeps that plane alone and labels it Y8, so a format with another layout must
// not be added here.
bool isPlanarYuv(QVideoFrame::PixelFormat format)
{
    switch (format) {
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YUV422P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_NV21:
    case QVideoFrame::Format_IMC1:
    case QVideoFrame::Format_IMC2:
    case QVideoFrame::Format_IMC3:
    case QVideoFrame::Format_IMC4:
    case QVideoFrame::Format_Y8:
        return true;
    default:
        return false;
    }
}

LumLayout lumLayout(QVideoFrame::PixelFormat format)
{
    using ZXing::ImageFormat;
    if (isPlanarYuv(format)) {
        return { ImageFormat::Lum, 0, 1 };
    }
    switch (format) {
    case QVideoFrame::Format_YUYV:
        return { ImageFormat::Lum, 0, 2 };
    case QVideoFrame::Format_UYVY:
        // The bytes run U Y V Y, so luminance starts at byte 1 and repeats every 2 bytes.
        return { ImageFormat::Lum, 1, 2 };
    case QVideoFrame::Format_Y16:
        // Reads only the high byte of each 16-bit sample: 0x8040 lies in little-endian memory as
        // 40 80, so offset 1 yields 0x80.
        return { ImageFormat::Lum, Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 1 : 0, 2 };
    case QVideoFrame::Format_YUV444:
        return { ImageFormat::Lum, 0, 3 };
    case QVideoFrame::Format_AYUV444:
    case QVideoFrame::Format_AYUV444_Premultiplied:
        return { ImageFormat::Lum, 1, 4 };
        // The 32-bit formats are named after their value in a native word.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    case QVideoFrame::Format_RGB32:
    case QVideoFrame::Format_ARGB32:
    case QVideoFrame::Format_ARGB32_Premultiplied:
        // A pixel 0xAARRGGBB is stored as B, G, R, A on a little-endian machine, hence BGRX.
        return { ImageFormat::BGRX, 0, 4 };
    case QVideoFrame::Format_BGR32:
    case QVideoFrame::Format_ABGR32:
        return { ImageFormat::RGBX, 0, 4 };
    case QVideoFrame::Format_BGRA32:
    case QVideoFrame::Format_BGRA32_Premultiplied:
        return { ImageFormat::XRGB, 0, 4 };
#else
    case QVideoFrame::Format_RGB32:
    case QVideoFrame::Format_ARGB32:
    case QVideoFrame::Format_ARGB32_Premultiplied:
        return { ImageFormat::XRGB, 0, 4 };
    case QVideoFrame::Format_BGR32:
    case QVideoFrame::Format_ABGR32:
        return { ImageFormat::XBGR, 0, 4 };
    case QVideoFrame::Format_BGRA32:
    case QVideoFrame::Format_BGRA32_Premultiplied:
        return { ImageFormat::BGRX, 0, 4 };
#endif
    case QVideoFrame::Format_RGB24:
        return { ImageFormat::RGB, 0, 3 };
    case QVideoFrame::Format_BGR24:
        return { ImageFormat::BGR, 0, 3 };
    default:
        return {};
    }
}

ScanResult toScanResult(const ZXing::Result &zx)
{
    const auto &position = zx.position();
    QPolygon corners;
    for (const auto &point : position) {
        corners << QPoint(point.x, point.y);
    }
    // The upright rectangle around all four corners, so a tilted code gets a larger one than its
    // own outline.
    const QRect rect = corners.boundingRect();
    // Converts by number, so the flags in Format must keep the bit values of ZXing::BarcodeFormat;
    // decodeView() relies on the same match in the other direction.
    const auto format = static_cast<Format::BarcodeFormat>(static_cast<int>(zx.format()));

    switch (zx.contentType()) {
    case ZXing::ContentType::Text:
    case ZXing::ContentType::GS1:
    case ZXing::ContentType::ISO15434:
        return ScanResult::fromText(QString::fromStdString(zx.text()), rect, format);
    case ZXing::ContentType::Binary:
    case ZXing::ContentType::Mixed:
    case ZXing::ContentType::UnknownECI:
        // Content that is not plainly text is handed on as raw bytes instead of a guessed
        // decoding.
        break;
    }
    const auto &bytes = zx.bytes();
    return ScanResult::fromBinaryData(
        QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size())), rect, format);
}

// Nothing found, an invalid result and an exception all end in the same empty ScanResult, so
// callers need to handle just one case.
ScanResult decodeView(const ZXing::ImageView &view, Format::BarcodeFormats formats)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormats(static_cast<ZXing::BarcodeFormat>(static_cast<int>(formats))));
    hints.setMaxNumberOfSymbols(1);
    try {
        const ZXing::Result zx = ZXing::ReadBarcode(view, hints);
        if (zx.isValid()) {
            return toScanResult(zx);
        }
    } catch (...) {
        // A decoder fault on one odd frame must not end the scan.
    }
    return {};
}

ScanResult decodeImage(const QImage &image, Format::BarcodeFormats formats, QVideoSurfaceFormat::Direction direction)
{
    if (image.isNull()) {
        return {};
    }
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull()) {
        return {};
    }
    const uchar *data = gray.constBits();
    int rowStride = gray.bytesPerLine();
    if (direction == QVideoSurfaceFormat::BottomToTop) {
        // Starts at the last stored row and walks backwards: with 480 rows of 640 bytes, the view
        // begins at byte 306560 and each step subtracts 640. No pixels are copied, and gray must
        // outlive the view.
        data += (gray.height() - 1) * rowStride;
        rowStride = -rowStride;
    }
    return decodeView(ZXing::ImageView(data, gray.width(), gray.height(), ZXing::ImageFormat::Lum, rowStride), formats);
}

} // namespace

ScanResult decodeFrame(const QVideoFrame &input, Format::BarcodeFormats formats,
                       QVideoSurfaceFormat::Direction direction)
{
    // The empty set has to be caught here, since ZXing takes no formats as a request for all of
    // them.
    if (!formats || !input.isValid() || input.width() <= 0 || input.height() <= 0) {
        return {};
    }
    // map() is not const, so it needs a frame of its own; the copy shares the buffer with input.
    QVideoFrame frame(input);
    const LumLayout layout = lumLayout(frame.pixelFormat());
    // The order matters: an unknown layout is never mapped, and a failed map() leaves nothing to
    // unmap, so the fallback can return directly.
    if (layout.format == ZXing::ImageFormat::None || !frame.map(QAbstractVideoBuffer::ReadOnly)) {
        return decodeImage(frame.image(), formats, direction);
    }

    const int width = frame.width();
    const int height = frame.height();
    int rowStride = frame.bytesPerLine(0);
    const uchar *data = frame.bits(0);
    // A buffer too small for its announced size is not read at all.
    const qint64 needed = qint64(rowStride) * (height - 1) + qint64(layout.pixStride) * width;
    // The last row counts only its pixels, as buffers may end without its padding: 640x480 in Y8
    // with 704 bytes per row needs 704 * 479 + 640 = 337856 bytes, not 337920.
    if (!data || rowStride < layout.pixStride * width || frame.mappedBytes() < needed) {
        frame.unmap();
        return {};
    }
    data += layout.offset;
    if (direction == QVideoSurfaceFormat::BottomToTop) {
        data += qint64(height - 1) * rowStride;
        rowStride = -rowStride;
    }
    const ScanResult result
        = decodeView(ZXing::ImageView(data, width, height, layout.format, rowStride, layout.pixStride), formats);
    // Only now, as the view points into the mapped memory; the result holds its own data.
    frame.unmap();
    return result;
}

// Applies the same layout and size checks as decodeFrame(), so that the copy can be decoded later
// without the source buffer. Rows keep their stored order, so the direction must still be passed
// to decodeFrame().
QVideoFrame copyForDecoding(const QVideoFrame &input)
{
    if (!input.isValid() || input.width() <= 0 || input.height() <= 0) {
        return {};
    }
    QVideoFrame frame(input);
    const QVideoFrame::PixelFormat format = frame.pixelFormat();
    const LumLayout layout = lumLayout(format);
    if (layout.format == ZXing::ImageFormat::None || !frame.map(QAbstractVideoBuffer::ReadOnly)) {
        // Textures and compressed frames: Qt reads them back or converts them.
        const QImage image = frame.image().convertToFormat(QImage::Format_RGB32);
        // A frame made from an RGB32 image has a format lumLayout() knows, so decodeFrame() can
        // map it without converting again.
        return image.isNull() ? QVideoFrame() : QVideoFrame(image);
    }

    const int width = frame.width();
    const int height = frame.height();
    const int rowStride = frame.bytesPerLine(0);
    const qint64 needed = qint64(rowStride) * (height - 1) + qint64(layout.pixStride) * width;
    if (!frame.bits(0) || rowStride < layout.pixStride * width || frame.mappedBytes() < needed) {
        frame.unmap();
        return {};
    }

    QVideoFrame copy;
    if (isPlanarYuv(format)) {
        // Only the luminance plane travels to the worker.
        copy = QVideoFrame(width * height, frame.size(), width, QVideoFrame::Format_Y8);
        if (copy.map(QAbstractVideoBuffer::WriteOnly)) {
            for (int y = 0; y < height; ++y) {
                // Drops the row padding: with width 640 and 704 bytes per row, row 2 moves from
                // byte 1408 to byte 1280.
                std::memcpy(copy.bits() + y * width, frame.bits(0) + qint64(y) * rowStride, width);
            }
            copy.unmap();
        }
    } else {
        // Packed formats keep their row length and format, so lumLayout() gives the same offsets
        // for the copy.
        const int bytes = rowStride * height;
        copy = QVideoFrame(bytes, frame.size(), rowStride, format);
        if (copy.map(QAbstractVideoBuffer::WriteOnly)) {
            // The source may lack the last row's padding: 100x10 in RGB24 with 304 bytes per row
            // passes the check above with 3036 bytes, while the copy has 3040. The smaller count
            // avoids reading past the source's end.
            std::memcpy(copy.bits(), frame.bits(0), std::min<qint64>(bytes, frame.mappedBytes()));
            copy.unmap();
        }
    }
    frame.unmap();
    return copy;
}

} // namespace Barquill
