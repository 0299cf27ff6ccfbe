#pragma once

#include <QtGlobal>

namespace Tripdoc {
namespace Limits {

// Images are refused above this many pixels unless their reader can scale while decoding.
constexpr qint64 MaxImagePixels = 36LL * 1000 * 1000;
// Longest side handed to the barcode reader; larger pictures are scaled down first.
constexpr int MaxDecodeSide = 4000;
constexpr int MaxImageSide = 32768;
// Small pictures are also read at twice their size.
constexpr int MaxUpscaleSide = 1200;
// One rendered PDF page, in pixels (A4 at 300 dpi is about 8.7 million).
constexpr qint64 MaxRenderPixels = 20LL * 1000 * 1000;
constexpr int MaxPdfPages = 200;
constexpr int PdfFirstPassDpi = 100;
constexpr int PdfRetryDpi = 300;
constexpr int MaxPdfMilliseconds = 30000;
constexpr int MaxParallelPages = 4;
constexpr int MaxZipEntries = 1000;
constexpr qint64 MaxPassJsonSize = 1024 * 1024;

} // namespace Limits
} // namespace Tripdoc
