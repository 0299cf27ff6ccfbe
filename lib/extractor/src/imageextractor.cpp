#include "barcodedecoder.h"
#include "documentextractors.h"
#include "extractorlimits.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace Tripdoc {

namespace {

bool isAllowedFormat(const QByteArray &format)
{
    // Vector and container formats (SVG, TIFF, ICNS...) are left out: their
    // size says little about the work of decoding them.
    static const QByteArray allowed[] = { "png", "jpeg", "jpg", "gif", "bmp", "webp", "ppm", "pgm", "pbm" };
    return std::find(std::begin(allowed), std::end(allowed), format.toLower()) != std::end(allowed);
}

} // namespace

bool isSupportedImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return isAllowedFormat(QImageReader::imageFormat(&buffer));
}

QImage loadBoundedImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    if (!isAllowedFormat(reader.format())) {
        return {};
    }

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
