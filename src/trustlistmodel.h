// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <orvotrustlists.h>

#include <QAbstractListModel>
#include <QVector>

class CertificatesModel;
class TrustUpdater;

/// What a trust file is and whether it is used, in the user's language.
QString trustKindText(OrvoTrustLists::Kind kind);
QString trustStateText(OrvoTrustLists::State state);
/// The kind, and the issuer where the list names one.
QString trustListLabel(const OrvoTrustLists::Entry &entry);

// The trust files of every trust folder, for the trust lists page; a signature file is shown in its list's row.
// Read when the page first asks.
class TrustListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool updating READ updating NOTIFY updatingChanged)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY updateMessageChanged)
public:
    enum Roles
    {
        KindRole = Qt::UserRole + 1,
        FileNameRole,
        PathRole,
        SignersRole,
        DateRole,
        StateRole,
        UsedRole,
        RemovableRole,
        /// "Issued %1", where the list gives its date.
        IssuedRole,
        /// "Signature valid until %1" (or that it expired).
        SignatureExpiryRole,
        /// The list's signature file, "Signature file: %1".
        SignatureFileRole,
        /// Verified by its publisher's signature, and that signature has not expired: shown as good.
        CheckedRole,
        /// Unverified, in the user's folder and not yet confirmed.
        NeedsConfirmationRole,
        /// Keys that other files give differently, as one text.
        ConflictsRole,
        BuiltInRole,
        SwitchedOffRole,
    };

    explicit TrustListModel(CertificatesModel *certificates, QObject *parent = nullptr);
    ~TrustListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void refresh();
    /// Removes a list of the user's trust folder (with its signature file) and checks the stored certificates again.
    Q_INVOKABLE bool remove(int row);
    /// Uses an unverified list of the user's folder from now on, and checks the stored certificates again.
    Q_INVOKABLE bool confirm(int row);

    /// The built-in files the user switched off, as sanivo.conf keeps them; read at start, before any check.
    static void applySavedSwitches();
    /// Whether switching a file off is kept in sanivo.conf (not in test mode).
    void setRemembersSwitches(bool remembers);
    /// Switches a built-in file off or on again and checks the stored certificates again.
    Q_INVOKABLE bool setSwitchedOff(int row, bool off);

    /// Fetches fresh copies of the shipped trust lists; only ever on this call.
    Q_INVOKABLE void updateTrustLists();
    bool updating() const;
    QString updateMessage() const;

Q_SIGNALS:
    void updatingChanged();
    void updateMessageChanged();

private:
    void ensureLoaded() const;
    static QVector<OrvoTrustLists::Entry> rows();

    CertificatesModel *m_certificates;
    mutable QVector<OrvoTrustLists::Entry> m_entries;
    mutable bool m_loaded = false;
    bool m_remembersSwitches = false;
    TrustUpdater *m_updater = nullptr;
};
