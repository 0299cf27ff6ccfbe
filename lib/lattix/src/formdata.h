// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <qqml.h>

namespace Lattix {

// Attached to every child of a FormLayout: the text beside it, or the title of a section.
class FormData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(bool isSection READ isSection WRITE setIsSection NOTIFY isSectionChanged)
public:
    explicit FormData(QObject *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    bool isSection() const { return m_isSection; }
    void setIsSection(bool isSection);

    static FormData *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void labelChanged();
    void isSectionChanged();

private:
    QString m_label;
    bool m_isSection = false;
};

} // namespace Lattix

QML_DECLARE_TYPEINFO(Lattix::FormData, QML_HAS_ATTACHED_PROPERTIES)
