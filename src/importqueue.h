// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "anycertificate.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVector>

#include <memory>
#include <vector>

namespace Tripdoc {
class ExtractorDocumentNode;
class ExtractorJob;
} // namespace Tripdoc

// What the imports of one go brought, for their announcement.
struct ImportBatch
{
    int added = 0;
    int duplicates = 0;
    int trustLists = 0;
    int failed = 0;
    QByteArray shown;
    QByteArray firstDuplicate;
};

// One file import, from its request to its end.
struct FileImport
{
    FileImport();
    ~FileImport();

    QUrl url;
    bool temporary = false;
    QString localPath;
    QByteArray content;
    std::unique_ptr<Tripdoc::ExtractorJob> job;
    bool begun = false;
    // Everything found is in (or it was cancelled, or failed).
    bool read = false;
    bool cancelled = false;
    QVector<AnyCertificate> found;
    // A trust list, added: no certificate is looked for.
    bool trustList = false;
    // It holds a trust list that could not be added: a temporary file is kept, as it may be the only copy.
    bool trustListFailed = false;
    bool backup = false;
    QString error;
};

// The files asked for, imported one at a time in the order asked for. Documents are read by the
// reader while the event loop runs, several side by side if allowed; a temporary file goes once its
// import ended, and files asked for together are announced as one.
class ImportQueue : public QObject
{
    Q_OBJECT
public:
    // What is left to the store.
    class Handler
    {
    public:
        /// Does what can be done at once (checks, reading the file, what it holds); true when
        /// the content is a document for the reader.
        virtual bool readImport(FileImport &import) = 0;
        /// Adds the certificates of a document the reader read to @p found.
        virtual void findCertificates(const Tripdoc::ExtractorDocumentNode &root, QVector<AnyCertificate> *found) = 0;
        /// Stores what an import found; false, its error set, when it could not be stored.
        virtual bool storeImport(FileImport &import, ImportBatch &batch) = 0;
        /// Announces what files asked for together brought.
        virtual void announceImports(const ImportBatch &batch) = 0;

    protected:
        ~Handler() = default;
    };

    explicit ImportQueue(Handler &handler);
    ~ImportQueue() override;

    void add(const QUrl &url, bool temporary);
    /// Documents read at once; 1 by default.
    void setParallelReads(int count);
    /// Stops reading the documents being read; nothing of them is imported.
    void cancel();
    /// Runs the event loop until every import asked for has ended.
    void waitForAll();
    bool isImporting() const;
    QString importingFile() const;
    /// What the files asked for so far brought, until they are announced.
    const ImportBatch &batch() const { return m_batch; }

Q_SIGNALS:
    void importingChanged();
    void importError(const QString &error);
    /// A file import ended (also when it failed or was cancelled), in the order they were asked for.
    void importFinished(const QUrl &path);

private:
    void begin(FileImport &import);
    void process();
    void readEnded(FileImport *import);
    void finish(FileImport &import);
    void endBatch();
    void announceImporting();

    Handler &m_handler;
    // Asked for and not yet ended, in order; the first ones may be reading.
    std::vector<std::unique_ptr<FileImport>> m_imports;
    int m_parallelReads = 1;
    bool m_processing = false;
    bool m_announcedImporting = false;
    QString m_announcedFile;
    ImportBatch m_batch;
    bool m_batchEnding = false;
};
