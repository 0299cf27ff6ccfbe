#pragma once

#include <QByteArray>
#include <QImage>
#include <QVariant>
#include <QVector>

// The plain interface between the extractor and the module that reads PDF
// documents. The module is loaded only when a PDF is met, so that programs do
// not pay for loading the PDF renderer and its libraries at every start.
// Only Qt value types cross it; change the version with any change here.

namespace Tripdoc {

constexpr int PdfModuleInterfaceVersion = 1;

struct PdfLimits
{
    int maxPages;
    int firstPassDpi;
    int retryDpi;
    int maxMilliseconds;
    int maxParallelPages;
};

struct PdfCode
{
    QImage picture;
    QVariant payload;
};

} // namespace Tripdoc

extern "C" {
using TripdocPdfInterfaceVersionFunction = int (*)();
/// Appends every code found in the document to @p codes, in page order.
using TripdocExtractPdfFunction
    = void (*)(const QByteArray &data, const Tripdoc::PdfLimits &limits, QVector<Tripdoc::PdfCode> *codes);
}
