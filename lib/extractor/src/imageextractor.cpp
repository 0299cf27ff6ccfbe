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
    if (reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The reader scales while decoding, so even a huge photo never exists at full size.
        if (longSide > Limits::MaxDecodeSide) {
            reader.setScaledSize(size.scaled(Limits::MaxDecodeSide, Limits::MaxDecodeSide, Qt::KeepAspectRatio));
        }
    } else if (pixels > Limits::MaxImagePixels) {
        return {};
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
