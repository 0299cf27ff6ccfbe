#pragma once

#include <QImage>
#include <QRect>
#include <QVariant>
#include <QVector>

namespace Tripdoc {

struct DecodedBarcode
{
    /// QString for text content, QByteArray for binary content.
    QVariant payload;
    /// Bounding box in the coordinates of the image given to decodeBarcodes().
    QRect boundingBox;
};

/// Finds every QR, Aztec, Data Matrix and PDF417 code in @p image, light-on-dark ones included.
QVector<DecodedBarcode> decodeBarcodes(const QImage &image);

/// Text when @p bytes are UTF-8 without control characters other than white space, else the bytes.
QVariant payloadFromBytes(const QByteArray &bytes);

} // namespace Tripdoc
