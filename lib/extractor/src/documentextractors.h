// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <tripdoc/extractordocumentnode.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <sys/types.h>

namespace Tripdoc {

/// Decodes an image file within the pixel bounds; a null image when it is none or too large.
QImage loadBoundedImage(const QByteArray &data);
bool isSupportedImage(const QByteArray &data);

ExtractorDocumentNode extractImage(const QImage &image);
ExtractorDocumentNode extractPdf(const QByteArray &data);
/// A null node when @p data is no zip holding a pass.json.
ExtractorDocumentNode extractPkPass(const QByteArray &data);

/// The tree of any document, PDF documents read by the reader process while the caller waits.
ExtractorDocumentNode buildDocumentTree(const QByteArray &data, const QString &fileName);
/// Whether the document goes to the PDF reader process.
bool isPdfDocument(const QByteArray &data, const QString &fileName);

/// One run of the PDF reader process on a document; destroying it kills the process group.
struct PdfReaderProcess
{
    pid_t pid = -1;
    /// The reader's answer, non-blocking; -1 once it ended.
    int output = -1;
    /// A pidfd, readable once the reader has ended; -1 where there is none.
    int exited = -1;
    QByteArray answer;
    /// Why there is no usable answer; empty while all goes well.
    QString problem;

    PdfReaderProcess() = default;
    ~PdfReaderProcess();
    PdfReaderProcess(const PdfReaderProcess &) = delete;
    PdfReaderProcess &operator=(const PdfReaderProcess &) = delete;

    bool start(const QByteArray &data);
    /// Reads what is there; false once the output ended.
    bool readOutput();
    /// Collects the ended reader; false while it still runs (unless wait).
    bool reap(bool wait);
    void timedOut();
    /// Kills the reader's whole process group.
    void stop();
};
/// How long a reader may run before it is killed.
int readerTimeLimitMs();
/// The tree of the reader's answer; an empty document (and a warning) when it failed.
ExtractorDocumentNode pdfTree(const PdfReaderProcess &reader);

/// One "internal/qimage" node holding the code's picture and one child with the payload.
ExtractorDocumentNode barcodeNode(const QImage &picture, const QVariant &payload);

} // namespace Tripdoc
