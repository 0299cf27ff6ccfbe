// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QPersistentModelIndex>
#include <QVariant>

#include <memory>

class CertificatesModel;
class QSettings;

// Which certificate the window shows. Follows the selected certificate when rows are
// inserted or removed elsewhere, selects what an import announces (the first new one, or the
// one already stored), and after its own row
// is removed the row now at that position (or the last). The position is remembered
// between runs under "currentCertificateIndex", or only in memory.
class CertificateSelection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    /// The selected row's certificate record, or an empty value.
    Q_PROPERTY(QVariant current READ current NOTIFY currentChanged)
public:
    enum Storage
    {
        InMemory,
        InSettings,
    };

    CertificateSelection(CertificatesModel *model, Storage storage, QObject *parent = nullptr);
    ~CertificateSelection() override;

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int row);
    QVariant current() const;

Q_SIGNALS:
    void currentIndexChanged();
    void currentChanged();

private:
    void select(int row);
    void followCurrent();

    CertificatesModel *m_model;
    std::unique_ptr<QSettings> m_settings;
    QPersistentModelIndex m_current;
    int m_index = -1;
    // Position of the selected row while it is being removed.
    int m_removedAt = -1;
};
