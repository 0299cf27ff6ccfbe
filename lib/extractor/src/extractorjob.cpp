// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <tripdoc/extractorjob.h>

#include "documentextractors.h"

#include <QSocketNotifier>
#include <QTimer>

namespace Tripdoc {

// Extracts a document without blocking the caller on PDFs. start() builds other documents on the
// spot and returns true; for a PDF it launches the reader process, returns false and lets
// finished() announce the tree. Such a run first collects the output, then waits for the process
// to end, with one deadline over both. Every way to the end of it, timeout included, goes through
// finish(), and a reader that is set is what marks a job as running.
class ExtractorJobPrivate
{
public:
    std::unique_ptr<PdfReaderProcess> reader;
    std::unique_ptr<QSocketNotifier> output;
    std::unique_ptr<QSocketNotifier> exited;
    QTimer deadline;
    QTimer poll;
    ExtractorDocumentNode root;

    // A notifier may be the one whose signal runs now: it goes once that is over.
    static void drop(std::unique_ptr<QSocketNotifier> &notifier)
    {
        if (notifier) {
            notifier->setEnabled(false);
            // The owner is empty at once, while the object lives on until the event loop deletes
            // it.
            notifier.release()->deleteLater();
        }
    }

    void release()
    {
        // The notifiers are switched off before the reader whose descriptors they watch is
        // destroyed.
        drop(output);
        drop(exited);
        deadline.stop();
        poll.stop();
        reader.reset();
    }
};

ExtractorJob::ExtractorJob(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<ExtractorJobPrivate>())
{
    d->deadline.setSingleShot(true);
    connect(&d->deadline, &QTimer::timeout, this, [this] {
        // The reader is set here, as release() stops this timer before resetting it.
        d->reader->timedOut();
        finish();
    });
    // Without a pidfd the end of the reader is looked for now and then.
    d->poll.setInterval(20);
    connect(&d->poll, &QTimer::timeout, this, &ExtractorJob::readerEnded);
}

ExtractorJob::~ExtractorJob()
{
    d->release();
}

bool ExtractorJob::start(const QByteArray &data, QStringView fileName)
{
    // Starting again abandons a run still under way, without a finished() for it.
    d->release();
    d->root = {};
    const QString name = fileName.toString();
    if (!isPdfDocument(data, name)) {
        d->root = buildDocumentTree(data, name);
        return true;
    }
    d->reader = std::make_unique<PdfReaderProcess>();
    if (!d->reader->start(data)) {
        // A failed launch also yields a tree, and true tells the caller not to wait for the
        // signal.
        d->root = pdfTree(*d->reader);
        d->reader.reset();
        return true;
    }
    d->output = std::make_unique<QSocketNotifier>(d->reader->output, QSocketNotifier::Read);
    connect(d->output.get(), &QSocketNotifier::activated, this, &ExtractorJob::readerReady);
    d->deadline.start(readerTimeLimitMs());
    return false;
}

void ExtractorJob::readerReady()
{
    if (d->reader->readOutput()) {
        return;
    }
    ExtractorJobPrivate::drop(d->output);
    if (!d->reader->problem.isEmpty()) {
        finish();
        return;
    }
    // Closing its output does not end the reader: its end is waited for within the deadline too.
    if (d->reader->exited >= 0) {
        d->exited = std::make_unique<QSocketNotifier>(d->reader->exited, QSocketNotifier::Read);
        connect(d->exited.get(), &QSocketNotifier::activated, this, &ExtractorJob::readerEnded);
    } else {
        d->poll.start();
    }
    // The reader may have ended already. This call comes last because finish() releases the reader
    // and notifiers.
    readerEnded();
}

void ExtractorJob::readerEnded()
{
    if (d->reader && d->reader->reap(false)) {
        finish();
    }
}

void ExtractorJob::finish()
{
    // The tree is built before release() destroys the reader, and the signal comes after both, so
    // a slot finds the tree ready and isRunning() false.
    d->root = pdfTree(*d->reader);
    d->release();
    Q_EMIT finished();
}

void ExtractorJob::cancel()
{
    // Kills a running reader; no finished() follows.
    d->release();
    d->root = {};
}

bool ExtractorJob::isRunning() const
{
    return d->reader != nullptr;
}

ExtractorDocumentNode ExtractorJob::rootDocumentNode() const
{
    return d->root;
}

} // namespace Tripdoc
