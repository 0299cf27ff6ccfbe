// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "importqueue.h"

#include <orvolocalizedstring.h>
#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorjob.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

FileImport::FileImport() = default;
FileImport::~FileImport() = default;

ImportQueue::ImportQueue(Handler &handler)
    : m_handler(handler)
{ }

ImportQueue::~ImportQueue() = default;

void ImportQueue::add(const QUrl &url, bool temporary)
{
    auto import = std::make_unique<FileImport>();
    import->url = url;
    import->temporary = temporary;
    m_imports.push_back(std::move(import));
    process();
}

void ImportQueue::setParallelReads(int count)
{
    m_parallelReads = std::max(1, count);
}

void ImportQueue::waitForAll()
{
    while (!m_imports.empty()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

bool ImportQueue::isImporting() const
{
    return std::any_of(m_imports.cbegin(), m_imports.cend(), [](const auto &i) { return i->job != nullptr; });
}

QString ImportQueue::importingFile() const
{
    for (const auto &import : m_imports) {
        if (import->job) {
            return QFileInfo(import->localPath).fileName();
        }
    }
    return QString();
}

void ImportQueue::cancel()
{
    for (const auto &import : m_imports) {
        if (import->job) {
            import->job->cancel();
            import->job.release()->deleteLater();
            import->cancelled = true;
            import->read = true;
        }
    }
    process();
}

// What the store cannot do at once, a PDF document, is read by the reader while the event loop runs.
void ImportQueue::begin(FileImport &import)
{
    import.begun = true;
    import.read = true;
    if (!m_handler.readImport(import)) {
        return;
    }
    import.job = std::make_unique<Tripdoc::ExtractorJob>();
    FileImport *reading = &import;
    connect(import.job.get(), &Tripdoc::ExtractorJob::finished, this, [this, reading] { readEnded(reading); });
    if (import.job->start(import.content, import.url.path(QUrl::FullyDecoded))) {
        m_handler.findCertificates(import.job->rootDocumentNode(), &import.found);
        import.job.reset();
        return;
    }
    import.read = false;
}

// Reads may run side by side; their results are taken strictly in the order asked for, one
// file per pass of the event loop, so that a long list leaves the window live.
void ImportQueue::process()
{
    if (m_processing) {
        return;
    }
    m_processing = true;
    for (int i = 0; i < int(m_imports.size()) && i < m_parallelReads; ++i) {
        FileImport &import = *m_imports[size_t(i)];
        if (!import.begun) {
            begin(import);
        }
    }
    if (!m_imports.empty() && m_imports.front()->read) {
        std::unique_ptr<FileImport> import = std::move(m_imports.front());
        m_imports.erase(m_imports.begin());
        finish(*import);
    }
    const bool more = !m_imports.empty()
        && (m_imports.front()->read
            || std::any_of(m_imports.cbegin(), m_imports.cbegin() + std::min<int>(m_parallelReads, m_imports.size()),
                           [](const auto &i) { return !i->begun; }));
    if (more) {
        QTimer::singleShot(0, this, &ImportQueue::process);
    }
    m_processing = false;
    announceImporting();
}

void ImportQueue::announceImporting()
{
    const QString file = isImporting() ? importingFile() : QString();
    if (isImporting() != m_announcedImporting || file != m_announcedFile) {
        m_announcedImporting = isImporting();
        m_announcedFile = file;
        Q_EMIT importingChanged();
    }
}

void ImportQueue::readEnded(FileImport *import)
{
    m_handler.findCertificates(import->job->rootDocumentNode(), &import->found);
    import->job.release()->deleteLater();
    import->read = true;
    process();
}

void ImportQueue::finish(FileImport &import)
{
    bool notStored = false;
    if (import.cancelled) {
        qWarning() << "Import cancelled:" << import.localPath;
    } else if (import.error.isEmpty() && import.found.isEmpty() && !import.trustList && !import.backup) {
        import.error = i18n("No certificate found in %1", import.localPath);
    } else if (import.error.isEmpty()) {
        notStored = !m_handler.storeImport(import, m_batch);
    }
    if (import.trustList && import.error.isEmpty()) {
        ++m_batch.trustLists;
    }
    if (!import.error.isEmpty()) {
        ++m_batch.failed;
        qWarning() << "Failed to import" << import.error;
        Q_EMIT importError(import.error);
    }
    // Kept when what it holds could not be stored: it may be the only copy.
    if (import.temporary && !notStored && !import.trustListFailed && !import.localPath.isEmpty()) {
        QFile::remove(import.localPath);
    }
    Q_EMIT importFinished(import.url);
    // Files asked for together (a drop, the command line) are announced once, when the last has
    // ended; one asked for before then joins them.
    if (m_imports.empty() && !m_batchEnding) {
        m_batchEnding = true;
        QTimer::singleShot(0, this, &ImportQueue::endBatch);
    }
}

void ImportQueue::endBatch()
{
    m_batchEnding = false;
    if (!m_imports.empty()) {
        return;
    }
    const ImportBatch batch = std::exchange(m_batch, ImportBatch());
    m_handler.announceImports(batch);
}
