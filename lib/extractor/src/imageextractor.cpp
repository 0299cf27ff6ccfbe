// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcodedecoder.h"
#include "documentextractors.h"
#include "extractorlimits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace Tripdoc {

namespace {

// Vector and container formats (SVG, TIFF, ICNS...) are left out: their size
// says little about the work of decoding them. The format is told from the
// signature rather than by asking every image plugin, which loads them all
// and their libraries with them (so does asking which formats are supported).
QByteArray formatOf(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n")) {
        return QByteArrayLiteral("png");
    }
    if (data.startsWith("\xff\xd8\xff")) {
        return QByteArrayLiteral("jpeg");
    }
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a")) {
        return QByteArrayLiteral("gif");
    }
    if (data.startsWith("BM")) {
        return QByteArrayLiteral("bmp");
    }
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP") {
        return QByteArrayLiteral("webp");
    }
    if (data.size() >= 3 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6' && QChar::isSpace(uchar(data[2]))) {
        static const char *const kinds[] = { "pbm", "pgm", "ppm" };
        return kinds[(data[1] - '1') % 3];
    }
    return {};
}

// Whether libjpeg decodes @p data in one pass, a few lines at a time, so that
// reading it scaled never holds the whole picture: a baseline or sequential
// frame whose first scan carries every component. Progressive frames and
// frames scanned one component after the other keep every coefficient.
bool isSinglePassJpeg(const QByteArray &data)
{
    int frame = 0;
    int components = 0;
    for (int at = 2; at + 4 <= data.size();) {
        if (uchar(data[at]) != 0xff) {
            return false;
        }
        const uchar marker = uchar(data[at + 1]);
        if (marker == 0xff) {
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) {
            at += 2;
            continue;
        }
        const int length = (uchar(data[at + 2]) << 8) | uchar(data[at + 3]);
        if (length < 2 || at + 2 + length > data.size()) {
            return false;
        }
        const int body = at + 4;
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            if (frame != 0 || length < 8) {
                return false;
            }
            frame = marker;
            components = uchar(data[body + 5]);
        } else if (marker == 0xda) {
            return (frame == 0xc0 || frame == 0xc1) && length >= 3 && uchar(data[body]) == components;
        } else if (marker == 0xd9) {
            return false;
        }
        at += 2 + length;
    }
    return false;
}

} // namespace

bool isSupportedImage(const QByteArray &data)
{
    return !formatOf(data).isEmpty();
}

QImage loadBoundedImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = formatOf(data);
    if (format.isEmpty()) {
        return {};
    }
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);

    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > Limits::MaxImageSide
        || size.height() > Limits::MaxImageSide) {
        return {};
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    const int longSide = std::max(size.width(), size.height());
    // Other readers that claim to scale while decoding (interlaced PNG, WebP)
    // still hold the whole picture first.
    const bool scalesWhileDecoding = format == "jpeg" && isSinglePassJpeg(data);
    if (!scalesWhileDecoding && pixels > Limits::MaxImagePixels) {
        return {};
    }
    if (longSide > Limits::MaxDecodeSide && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(size.scaled(Limits::MaxDecodeSide, Limits::MaxDecodeSide, Qt::KeepAspectRatio));
    }

    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    if (std::max(image.width(), image.height()) > Limits::MaxDecodeSide) {
        image
            = image.scaled(Limits::MaxDecodeSide, Limits::MaxDecodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

ExtractorDocumentNode barcodeNode(const QImage &picture, const QVariant &payload)
{
    auto node = ExtractorDocumentNode::create(QStringLiteral("internal/qimage"), picture);
    const bool isText = payload.userType() == QMetaType::QString;
    node.appendChild(ExtractorDocumentNode::create(
        isText ? QStringLiteral("text/plain") : QStringLiteral("application/octet-stream"), payload));
    return node;
}

ExtractorDocumentNode extractImage(const QImage &image)
{
    auto root = ExtractorDocumentNode::create(QStringLiteral("internal/qimage"), image);
    const QVector<DecodedBarcode> codes = decodeBarcodes(image).codes;
    if (codes.size() == 1) {
        const bool isText = codes.front().payload.userType() == QMetaType::QString;
        root.appendChild(ExtractorDocumentNode::create(
            isText ? QStringLiteral("text/plain") : QStringLiteral("application/octet-stream"), codes.front().payload));
        return root;
    }
    // Several codes: each gets an image node of its own, or the walk would
    // see an image with many children and take none of them.
    for (const DecodedBarcode &code : codes) {
        root.appendChild(barcodeNode(image.copy(code.boundingBox.adjusted(-8, -8, 8, 8)), code.payload));
    }
    return root;
}

} // namespace Tripdoc
