#pragma once

#include <tripdoc/extractordocumentnode.h>

#include <QByteArray>
#include <QImage>

namespace Tripdoc {

/// Decodes an image file within the pixel bounds; a null image when it is none or too large.
QImage loadBoundedImage(const QByteArray &data);
bool isSupportedImage(const QByteArray &data);

ExtractorDocumentNode extractImage(const QImage &image);
ExtractorDocumentNode extractPdf(const QByteArray &data);
/// A null node when @p data is no zip holding a pass.json.
ExtractorDocumentNode extractPkPass(const QByteArray &data);

/// One "internal/qimage" node holding the code's picture and one child with the payload.
ExtractorDocumentNode barcodeNode(const QImage &picture, const QVariant &payload);

} // namespace Tripdoc
