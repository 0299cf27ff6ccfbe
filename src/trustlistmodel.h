// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <orvotrustlists.h>

#include <QAbstractListModel>
#include <QVector>

class CertificatesModel;

/// What a trust file is and whether it is used, in the user's language.
QString trustKindText(OrvoTrustLists::Kind kind);
QString trustStateText(OrvoTrustLists::State state);
/// The kind, and the issuer where the list names one.
QString trustListLabel(const OrvoTrustLists::Entry &entry);

// The trust files of every trust folder, for the trust lists page. Read when the page first asks.
class TrustListModel : public QAbstractListModel
{
    Q_OBJECT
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
    };

    explicit TrustListModel(CertificatesModel *certificates, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void refresh();
    /// Removes a list of the user's trust folder and checks the stored certificates again.
    Q_INVOKABLE bool remove(int row);

private:
    void ensureLoaded() const;

    CertificatesModel *m_certificates;
    mutable QVector<OrvoTrustLists::Entry> m_entries;
    mutable bool m_loaded = false;
};
