// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QtGlobal>

namespace Tripdoc {
namespace Limits {

// Images are refused above this many pixels unless they are baseline JPEGs,
// which the reader scales while decoding.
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
#ifdef TRIPDOC_FUZZING
// Short enough for the fuzzer's time limit per input.
constexpr int MaxPdfMilliseconds = 2000;
#else
// A scan of the most pages read (200) takes 2 s here on four cores and 7 s on one; room for a slower machine.
constexpr int MaxPdfMilliseconds = 18000;
#endif
constexpr int MaxParallelPages = 4;
constexpr int MaxZipEntries = 1000;
constexpr qint64 MaxPassJsonSize = 1024 * 1024;

// The PDF reader process: its own deadline is MaxPdfMilliseconds, checked
// between drawing operations; the engine kills it this much later.
constexpr int PdfReaderGraceMilliseconds = 2000;
constexpr qint64 PdfReaderAddressSpace = 1024LL * 1024 * 1024;
constexpr int PdfReaderCpuSeconds = (MaxPdfMilliseconds + PdfReaderGraceMilliseconds) / 1000 * MaxParallelPages;
// Its answer: at most this many codes, each with a payload and a small grey picture.
constexpr int MaxPdfCodes = 256;
constexpr int MaxPayloadBytes = 16 * 1024;
constexpr int MaxAnswerPictureSide = 256;

} // namespace Limits
} // namespace Tripdoc
