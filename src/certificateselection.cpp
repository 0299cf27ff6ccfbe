// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificateselection.h"

#include "certificatesmodel.h"

#include <QSettings>

namespace {
// Keeps one certificate selected while rows of the model are inserted, removed, changed or reset.
// The selection is held twice: m_current is a persistent index that moves with its row, and
// m_index is the row number last announced and stored. The constructor chooses the first row and
// connects the model's signals; each change goes through select, which brings both into line and
// emits what differs.
const QString indexKey = QStringLiteral("currentCertificateIndex");
}

CertificateSelection::CertificateSelection(CertificatesModel *model, Storage storage, QObject *parent)
    : QObject(parent)
    , m_model(model)
{
    int row = 0;
    if (storage == InSettings) {
        // Where the window's settings always were, so existing files keep working.
        m_settings = std::make_unique<QSettings>();
        bool ok = false;
        const int stored = m_settings->value(indexKey).toInt(&ok);
        if (ok) {
            // An empty list stores -1; once it has certificates again, the selection starts at the
            // first.
            row = std::max(0, stored);
        }
    }
    const int rows = m_model->rowCount(QModelIndex());
    // Files named at start are shown like every other import.
    const int announced = m_model->announcedRow();
    // An announced import wins over the stored row, which is cut to the list: 7 stored with 3 rows
    // gives 2.
    select(announced >= 0 ? announced : rows == 0 ? -1 : std::min(row, rows - 1));

    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
        if (m_current.isValid()) {
            // The persistent index has already moved, the number has not: with row 2 selected, an
            // insertion at 0 makes it 3.
            followCurrent();
        } else {
            select(first);
        }
    });
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (m_current.isValid() && m_current.row() >= first && m_current.row() <= last) {
            // Noted before the removal, as the persistent index is invalid afterwards.
            m_removedAt = first;
        }
    });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_removedAt >= 0) {
            const int rows = m_model->rowCount(QModelIndex());
            // The row that moves up takes over, or the new last one; removing the only row gives
            // -1.
            const int row = std::min(m_removedAt, rows - 1);
            m_removedAt = -1;
            select(row);
        } else {
            followCurrent();
        }
    });
    // A row read again (its signature checked, a trust list added) is a new value for whoever shows it.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (m_current.isValid() && m_current.row() >= topLeft.row() && m_current.row() <= bottomRight.row()) {
                    Q_EMIT currentChanged();
                }
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        const int rows = m_model->rowCount(QModelIndex());
        // A reset invalidates persistent indexes, so only the old number is left to go by.
        select(rows == 0 ? -1 : std::clamp(m_index, 0, rows - 1));
    });
    connect(m_model, &CertificatesModel::importAnnounced, this, [this](int, int row) {
        if (row >= 0) {
            select(row);
        }
    });
}

CertificateSelection::~CertificateSelection() = default;

void CertificateSelection::setCurrentIndex(int row)
{
    select(row);
}

QVariant CertificateSelection::current() const
{
    return m_current.isValid() ? m_current.data(CertificatesModel::CertificateRole) : QVariant();
}

void CertificateSelection::select(int row)
{
    // A row beyond the list selects nothing, as a combo box set so would.
    const QModelIndex index = m_model->index(row, 0);
    // Compared before m_current is overwritten. A certificate that merely moved emits only
    // currentIndexChanged; another one sliding into the same number emits only currentChanged.
    const bool sameCertificate = QPersistentModelIndex(index) == m_current;
    m_current = index;
    if (row != m_index) {
        m_index = row;
        if (m_settings) {
            m_settings->setValue(indexKey, row);
        }
        Q_EMIT currentIndexChanged();
    }
    if (!sameCertificate) {
        Q_EMIT currentChanged();
    }
}

void CertificateSelection::followCurrent()
{
    select(m_current.row());
}
