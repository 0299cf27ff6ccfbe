// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "holdermatching.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QVector>

#include <memory>

class QSettings;

// The store's certificates by person: a heading for each person (none while there is only one),
// then that person's certificates in the store's order. People follow their first certificate.
// Which certificates are one person's is decided by HolderMatching, and by the holder's own
// "same person" and "not the same person", which are remembered between runs or only in memory.
class HolderGroups : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int personCount READ personCount NOTIFY personsChanged)
    /// The store whose rows these are.
    Q_PROPERTY(QAbstractItemModel *sourceModel READ sourceModel CONSTANT)
public:
    enum Storage
    {
        InMemory,
        InSettings,
    };

    // Past the store's roles, which certificate rows give as the store does.
    enum Roles
    {
        HeadingRole = Qt::UserRole + 32,
        PersonRole,
        PersonNameRole,
        BirthYearRole,
        PersonCertificatesRole,
        SourceRowRole,
    };

    HolderGroups(QAbstractItemModel *source, Storage storage, QObject *parent = nullptr);
    ~HolderGroups() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;

    int personCount() const { return m_persons.size(); }
    QAbstractItemModel *sourceModel() const { return m_source; }

    /// The store's row of a certificate row; -1 for a heading or outside the rows.
    Q_INVOKABLE int sourceRow(int row) const;
    /// The row of a store row; -1 outside the store.
    Q_INVOKABLE int rowForSource(int sourceRow) const;
    Q_INVOKABLE bool isHeading(int row) const;
    /// While the rows are not yet, or are being, brought up to the store's: a view's own moves
    /// then are no choice of the user's, and store rows may not be found.
    Q_INVOKABLE bool isUpdating() const;
    /// The person a store row belongs to, -1 outside the store.
    Q_INVOKABLE int personOfSource(int sourceRow) const;
    /// "Name (year of birth)": how the person is named in a heading.
    Q_INVOKABLE QString personName(int person) const;
    /// The heading's text: the name, the year of birth and how many certificates.
    Q_INVOKABLE QString personText(int person) const;
    Q_INVOKABLE int certificateCount(int person) const;
    /// The store row step certificates on within its person's; the first or last one at the ends.
    Q_INVOKABLE int nextInPerson(int sourceRow, int step) const;
    /// The first certificate of the person step people on; the first or last person at the ends.
    Q_INVOKABLE int nextPerson(int sourceRow, int step) const;
    /// Whether the person was made of more than one holder, so that "not the same person" can part them.
    Q_INVOKABLE bool canSplit(int person) const;
    /// One person from then on.
    Q_INVOKABLE void join(int person, int other);
    /// Each holder of the person a person of their own from then on.
    Q_INVOKABLE void split(int person);

Q_SIGNALS:
    /// The people, their names or how many certificates they have changed.
    void personsChanged();

private:
    struct Row
    {
        bool heading = false;
        // A certificate row: the store row's id; a heading: its person's first key.
        quint64 id = 0;
        QString key;
        int person = -1;
        QString text;
        QString token() const;
    };
    struct Person
    {
        QString key;
        QString name;
        int birthYear = 0;
        QVector<int> sourceRows;
        QStringList keys;
    };

    void sourceInserted(int first, int last);
    void sourceRemoved(int first, int last);
    void sourceChanged(int first, int last);
    void sourceReset();
    void rebuild(QVector<Row> *rows);
    void update(int changedFirst = -1, int changedLast = -1);
    void load();
    void store() const;

    QAbstractItemModel *m_source;
    std::unique_ptr<QSettings> m_settings;
    QSet<HolderMatching::KeyPair> m_same;
    QSet<HolderMatching::KeyPair> m_apart;
    // Per store row.
    QVector<quint64> m_ids;
    QVector<HolderMatching::Holder> m_holders;
    QVector<int> m_personOfSource;
    QVector<int> m_rowOfSource;
    QHash<quint64, int> m_sourceOfId;
    quint64 m_nextId = 1;
    bool m_updating = false;
    QVector<Row> m_rows;
    QVector<Person> m_persons;
};
