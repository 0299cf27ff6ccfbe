// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "testsupport.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>

#include <cstring>

namespace BarquillTest {

// Makes the input for barcode tests and reads the output back: payloads to encode, a decoder for
// rendered codes, and pictures and video frames that show a code. scene() draws a QR code into an
// 8-bit grey picture and reports where its modules lie; toFrame() takes such a picture and lays it
// out as a video frame in the wanted pixel format. readBack() goes the other way and turns a
// picture into the bytes of its code. Random values come from generators with given or fixed
// seeds, so a failure can be repeated.
QByteArray hc1Payload(int length, quint32 seed)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    QRandomGenerator random(seed);
    QByteArray payload("HC1:");
    // A length below 4 skips the loop, and truncate() then cuts the prefix itself: length 2 gives
    // "HC".
    while (payload.size() < length) {
        // bounded(45) gives 0 to 44, which covers the alphabet but not its terminating zero.
        payload.append(alphabet[random.bounded(45)]);
    }
    payload.truncate(length);
    return payload;
}

QList<QByteArray> sharedPayloads()
{
    QList<QByteArray> payloads;
    QDirIterator it(QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/dgc-testdata"), { QStringLiteral("*.json") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // QFile::fileName() gives back the whole path the file was made with, so the folder can be
        // matched here, before anything is opened.
        if (!file.fileName().contains(QLatin1String("/2DCode/raw/")) || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // Broken JSON or a lacking PREFIX ends as an empty string in this chain, so such a file is
        // passed over below.
        const QByteArray prefix
            = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("PREFIX")).toString().toUtf8();
        if (prefix.startsWith("HC1:")) {
            payloads.append(prefix);
        }
    }
    return payloads;
}

QByteArray readBack(const QImage &image, Barquill::BarcodeType type, const QColor &background)
{
    if (image.isNull()) {
        return {};
    }
    // RGB32 has no alpha, so transparent parts of image show the background colour.
    QImage screen(image.size(), QImage::Format_RGB32);
    screen.fill(background);
    {
        // The inner scope ends the painter before screen is converted.
        QPainter painter(&screen);
        painter.drawImage(0, 0, image);
    }
    const QImage gray = screen.convertToFormat(QImage::Format_Grayscale8);

    ZXing::BarcodeFormat format = ZXing::BarcodeFormat::QRCode;
    switch (type) {
    case Barquill::BarcodeType::QRCode:
        break;
    case Barquill::BarcodeType::Aztec:
        format = ZXing::BarcodeFormat::Aztec;
        break;
    case Barquill::BarcodeType::DataMatrix:
        format = ZXing::BarcodeFormat::DataMatrix;
        break;
    case Barquill::BarcodeType::PDF417:
        format = ZXing::BarcodeFormat::PDF417;
        break;
    }
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    // ImageView only points into gray, which has to outlive the call. The stride is passed because
    // QImage pads its lines to 4 bytes: 317 grey pixels take 320 bytes.
    const auto result = ZXing::ReadBarcode(
        ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, gray.bytesPerLine()),
        hints);
    if (!result.isValid()) {
        return {};
    }
    const auto &bytes = result.bytes();
    QByteArray data(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    // A valid code without content must differ from the null that means nothing was found.
    return data.isNull() ? QByteArray("") : data;
}

QImage scene(const QSize &size, const QByteArray &payload, int scale, const QPoint &topLeft, QRect *codeRect)
{
    const QImage symbol = Barquill::BarcodeRenderer::encode(payload, Barquill::BarcodeType::QRCode);
    const QImage code = Barquill::BarcodeRenderer::draw(symbol, symbol.size() * scale);
    QImage picture(size, QImage::Format_Grayscale8);
    picture.fill(160);
    QPainter painter(&picture);
    constexpr int quietZone = 4;
    // The symbol carries its quiet zone, so it is drawn that much further up and left: for topLeft
    // (50, 40) and scale 3 at (38, 28).
    painter.drawImage(topLeft - QPoint(quietZone, quietZone) * scale, code);
    // Leaves out the quiet zone: a symbol 97 wide at scale 3 gives (97 - 8) * 3 = 267 pixels. The
    // result is not clipped to the picture.
    if (codeRect) {
        *codeRect = QRect(topLeft, (symbol.size() - QSize(2, 2) * quietZone) * scale);
    }
    return picture;
}

namespace {

// Dark and light differ in red and blue only, in opposite directions, so a
// frame read with red and blue swapped shows the code inverted and unreadable.
QImage colourPicture(const QImage &gray)
{
    QImage image(gray.size(), QImage::Format_ARGB32);
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *src = gray.constScanLine(y);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < gray.width(); ++x) {
            // Black becomes pure blue, qGray() 39, and white pure red, qGray() 87; with the two
            // channels swapped the darker one is the lighter.
            dst[x] = qRgb(src[x], 0, 255 - src[x]);
        }
    }
    return image;
}

} // namespace

QVideoFrame toFrame(const QImage &gray, QVideoFrame::PixelFormat format)
{
    const int width = gray.width();
    const int height = gray.height();
    // Makes the stride differ from the row length, so a reader that takes one for the other gets a
    // sheared picture.
    constexpr int padding = 32;
    QRandomGenerator random(7);

    auto lum = [&](int x, int y) { return gray.constScanLine(y)[x]; };

    switch (format) {
    case QVideoFrame::Format_YUV420P:
    case QVideoFrame::Format_YV12:
    case QVideoFrame::Format_NV12:
    case QVideoFrame::Format_NV21:
    case QVideoFrame::Format_Y8: {
        const int yStride = width + padding;
        // Two quarter-size planes and one interleaved plane take the same room, so one sum serves
        // the 4:2:0 formats: 640 x 480 has a stride of 672, 322560 luma bytes and 672 * 240 =
        // 161280 chroma bytes.
        const int chromaRows = format == QVideoFrame::Format_Y8 ? 0 : height / 2;
        const int chromaBytes = format == QVideoFrame::Format_Y8 ? 0 : yStride * chromaRows;
        QVideoFrame frame(yStride * height + chromaBytes, gray.size(), yStride, format);
        frame.map(QAbstractVideoBuffer::WriteOnly);
        uchar *bits = frame.bits();
        for (int y = 0; y < height; ++y) {
            std::memcpy(bits + y * yStride, gray.constScanLine(y), width);
        }
        for (int i = 0; i < chromaBytes; ++i) {
            bits[yStride * height + i] = static_cast<uchar>(random.bounded(256));
        }
        frame.unmap();
        return frame;
    }
    case QVideoFrame::Format_YUYV:
    case QVideoFrame::Format_UYVY: {
        const int stride = width * 2 + padding;
        QVideoFrame frame(stride * height, gray.size(), stride, format);
        frame.map(QAbstractVideoBuffer::WriteOnly);
        // For x = 3, UYVY has luma in byte 7 and chroma in byte 6; YUYV has them the other way
        // round.
        const int yOffset = format == QVideoFrame::Format_UYVY ? 1 : 0;
        for (int y = 0; y < height; ++y) {
            uchar *row = frame.bits() + y * stride;
            for (int x = 0; x < width; ++x) {
                row[2 * x + yOffset] = lum(x, y);
                row[2 * x + 1 - yOffset] = static_cast<uchar>(random.bounded(256));
            }
        }
        frame.unmap();
        return frame;
    }
    default:
        break;
    }

    // Packed RGB: what Qt itself would make of the picture, converted back.
    const QImage::Format imageFormat = QVideoFrame::imageFormatFromPixelFormat(format);
    // Qt answers Format_Invalid for a pixel format without a QImage counterpart; such a format
    // goes on to the check below.
    if (imageFormat != QImage::Format_Invalid) {
        const QImage image = colourPicture(gray).convertToFormat(imageFormat);
        const int stride = image.bytesPerLine() + padding;
        QVideoFrame frame(stride * height, gray.size(), stride, format);
        frame.map(QAbstractVideoBuffer::WriteOnly);
        for (int y = 0; y < height; ++y) {
            std::memcpy(frame.bits() + y * stride, image.constScanLine(y), image.bytesPerLine());
        }
        frame.unmap();
        return frame;
    }
    if (format == QVideoFrame::Format_BGRA32) {
        // 0xBBGGRRAA in a native word.
        const QImage image = colourPicture(gray);
        const int stride = width * 4 + padding;
        QVideoFrame frame(stride * height, gray.size(), stride, format);
        frame.map(QAbstractVideoBuffer::WriteOnly);
        for (int y = 0; y < height; ++y) {
            const auto *src = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            auto *dst = reinterpret_cast<quint32 *>(frame.bits() + y * stride);
            for (int x = 0; x < width; ++x) {
                dst[x] = (qBlue(src[x]) << 24) | (qGreen(src[x]) << 16) | (qRed(src[x]) << 8) | 0xff;
            }
        }
        frame.unmap();
        return frame;
    }
    // An invalid frame stands for a format that none of the branches covers.
    return {};
}

} // namespace BarquillTest
