// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QVariant>
#include <QVector>

#include <optional>

// What the PDF reader process sends back: the codes it found, in page order.
// The reader runs a PDF renderer on a hostile document, so the engine takes
// its answer for hostile as well: every size is bounded and checked, and the
// pictures are plain grey pixels that need no decoder.

namespace Tripdoc {

struct PdfCode
{
    int page = 0;
    /// Grey picture of the code, at most Limits::MaxAnswerPictureSide on its long side.
    QImage picture;
    /// QString for text content, QByteArray for binary content.
    QVariant payload;
};

/// The answer for @p codes; codes beyond Limits::MaxPdfCodes are left out, pictures scaled down to fit.
QByteArray encodePdfAnswer(const QVector<PdfCode> &codes);

/// The codes of a complete, well-formed answer; nothing for anything else.
std::optional<QVector<PdfCode>> decodePdfAnswer(const QByteArray &answer);

/// The most bytes a well-formed answer can take.
qint64 maxPdfAnswerSize();

} // namespace Tripdoc
