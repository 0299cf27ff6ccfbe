// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "anycertificate.h"
#include "expected.h"
#include "importqueue.h"

#include <orvoconfig.h>

#include <QAbstractListModel>
#include <QSet>
#include <QUrl>
#include <QVector>

#include <functional>
#include <optional>
#include <thread>

class CertificatesModel : public QAbstractListModel, private ImportQueue::Handler
{
    Q_OBJECT
    // The last trust list added, also one named on the command line before the window was there.
    Q_PROPERTY(QString trustListMessage READ trustListMessage NOTIFY trustListAdded)
    /// A document is being read (by the PDF reader, which may take a while).
    Q_PROPERTY(bool importing READ isImporting NOTIFY importingChanged)
    /// The name (without folders) of the file being read while importing.
    Q_PROPERTY(QString importingFile READ importingFile NOTIFY importingChanged)
    /// A deletion can be undone: until the next row is inserted or removed, or the offer is dismissed.
    Q_PROPERTY(bool undoRemovalOffered READ isUndoRemovalOffered NOTIFY undoRemovalChanged)
    /// The deleted certificate's display text while its deletion can be undone.
    Q_PROPERTY(QString removedText READ removedText NOTIFY undoRemovalChanged)
    /// The deleted certificate's holder, as the record names them, while its deletion can be undone.
    Q_PROPERTY(QString removedName READ removedName NOTIFY undoRemovalChanged)
public:
    enum Roles
    {
        CertificateRole = Qt::UserRole + 1,
        TypeRole,
    };

    /// What an import, or the files asked for together, brought.
    enum Announcement
    {
        Imported,
        ImportedSeveral,
        AlreadyStored,
        Restored,
        TrustListsAdded,
    };
    Q_ENUM(Announcement)

    /// When the stored certificates' signatures are checked: as they are read, or by checkSignatures(), so
    /// that a window can show them before any trust list is read.
    enum class SignatureChecks
    {
        AtOnce,
        Later,
    };

    explicit CertificatesModel(bool testMode, SignatureChecks checks = SignatureChecks::AtOnce);
    ~CertificatesModel() override;

    /// Far beyond any real certificate document, small enough that reading it cannot exhaust memory.
    static constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

    int rowCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    /// The stored payload of a row, as the code shows it; empty outside the list.
    QByteArray rawData(int row) const;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void importCertificate(const QUrl &path);
    Q_INVOKABLE void importCertificateFromClipboard();
    Q_INVOKABLE bool importCertificateFromData(const QByteArray &data);
    Q_INVOKABLE bool importCertificateFromText(const QString &text);
    Q_INVOKABLE bool removeRow(int row, const QModelIndex &parent = QModelIndex());
    Q_INVOKABLE bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    /// Stops reading the document being read; nothing of it is imported.
    Q_INVOKABLE void cancelImport();
    /// Imports a deleted certificate again, announced as restored.
    Q_INVOKABLE bool restoreCertificate(const QByteArray &data);
    /// Restores the certificate of the last deletion of one row, as restoreCertificate does, while
    /// that is offered; false otherwise.
    Q_INVOKABLE bool undoRemoval();
    /// Ends the offer to undo the last deletion.
    Q_INVOKABLE void dismissUndoRemoval();
    /// The message for an announcement; @p entry is the shown certificate's selector text.
    Q_INVOKABLE static QString announcementText(int announcement, int count, const QString &entry);
    /// The row the announcement of the files asked for so far will show, or -1; for a window
    /// made while they are read.
    int announcedRow() const;

    /// Imports like importCertificate; a temporary file is deleted once its import ended,
    /// unless its certificates could not be stored.
    void importFile(const QUrl &path, bool temporary);
    /// Documents read at once (each by its own reader); results still arrive in order. 1 by default.
    void setParallelReads(int count);
    /// Runs the event loop until every import asked for has ended.
    void waitForImports();

    bool isImporting() const;
    QString importingFile() const;

    bool isUndoRemovalOffered() const;
    QString removedText() const;
    QString removedName() const;

    /// Checks the signature of every stored certificate again (a trust list was added or removed).
    void recheckSignatures();
    /// Checks, on a thread of its own, the signatures not yet checked (SignatureChecks::Later); each row
    /// changes once they are.
    void checkSignatures();
    /// Whether imported trust lists go into the user's trust folder (on by default); off, they are no certificate.
    void setAddsTrustLists(bool adds);
    QString trustListMessage() const;
    /// Uses the unverified trust file with this content hash from now on (kept in the settings, outside test
    /// mode) and checks every stored certificate again.
    void confirmTrustList(const QByteArray &contentHash);
    /// The unverified trust files the user chose to use, as the settings keep them.
    static QSet<QByteArray> storedTrustConfirmations();

Q_SIGNALS:
    void importError(const QString &error);
    void trustListAdded(const QString &message);
    void certificateImported(int row);
    /// An import ended (files asked for together end as one): the row it shows (or -1), how many
    /// certificates or trust lists it concerned, and how many of its files failed.
    void importAnnounced(int announcement, int row, int count, int failed);
    void importingChanged();
    /// A file import ended (also when it failed or was cancelled), in the order they were asked for.
    void importFinished(const QUrl &path);
    /// A backup was restored: how many certificates it added.
    void backupRestored(const QString &message);
    void undoRemovalChanged();

private:
    // The last deletion of one row, while it can be undone.
    struct Removed
    {
        QByteArray payload;
        QString text;
        QString name;
    };

    QVector<AnyCertificate> fromStringList(const QStringList &list, QStringList *unreadable = nullptr) const;
    QStringList toStringList(const QVector<AnyCertificate> &certs) const;
    int findRecursive(const Tripdoc::ExtractorDocumentNode &node, QVector<AnyCertificate> *found) const;
    std::optional<AnyCertificate> parseCertificate(const QByteArray &data) const;
    void takeCheckedSignatures(const QVector<AnyCertificate> &checked);
    /// Rows of the certificates that were new, or why they could not be stored.
    Expected<QVector<int>, QString> addCertificates(const QVector<AnyCertificate> &certs, ImportBatch &batch);
    void addCertificate(const AnyCertificate &cert, ImportBatch &batch);
    void announce(const ImportBatch &batch, bool restored = false);
    QString toLocalFile(const QUrl &url);
    Expected<int, QString> addTrustList(const QByteArray &content, const QString &path);
    /// The certificates of a backup, its trust lists added; nothing of a damaged one.
    Expected<QVector<AnyCertificate>, QString> restoreBackup(const QByteArray &content);
    /// Applies change to the stored list as it is now (other programs' changes included) and
    /// stores it; gives the new rows, for takeRows().
    Expected<QVector<AnyCertificate>, QString>
    changeStored(const std::function<void(QVector<AnyCertificate> &)> &change);
    void takeRows(const QVector<AnyCertificate> &rows);
    /// The row of the certificate with this payload, or -1.
    int rowOf(const QByteArray &payload) const;

    bool readImport(FileImport &import) override;
    void findCertificates(const Tripdoc::ExtractorDocumentNode &root, QVector<AnyCertificate> *found) override;
    bool storeImport(FileImport &import, ImportBatch &batch) override;
    void announceImports(const ImportBatch &batch) override;

    QVector<AnyCertificate> m_certificates;
    OrvoConfig m_config;
    OrvoConfigGroup m_generalConfig;
    bool m_testMode;
    bool m_addsTrustLists = true;
    QString m_trustListMessage;
    QSet<QByteArray> m_trustConfirmations;
    ImportQueue m_imports;
    std::optional<Removed> m_removed;
    SignatureChecks m_signatureChecks;
    std::thread m_signatureCheck;
};
