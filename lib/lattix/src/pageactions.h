// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QQmlListProperty>
#include <QVector>

namespace Lattix {

// The actions of a Page: one prominent action and any number of further ones.
class PageActions : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *main READ main WRITE setMain NOTIFY mainChanged)
    Q_PROPERTY(
        QQmlListProperty<QObject> contextualActions READ contextualActionsProperty NOTIFY contextualActionsChanged)
    Q_PROPERTY(QVariantList all READ all NOTIFY allChanged)
public:
    explicit PageActions(QObject *parent = nullptr);

    QObject *main() const { return m_main; }
    void setMain(QObject *main);
    QQmlListProperty<QObject> contextualActionsProperty();
    QVector<QObject *> contextualActions() const { return m_contextualActions; }
    // The main action first, then the contextual ones, for views that show them all.
    QVariantList all() const;

Q_SIGNALS:
    void mainChanged();
    void contextualActionsChanged();
    void allChanged();

private:
    static void append(QQmlListProperty<QObject> *list, QObject *action);
    static int count(QQmlListProperty<QObject> *list);
    static QObject *at(QQmlListProperty<QObject> *list, int index);
    static void clear(QQmlListProperty<QObject> *list);
    void contextualChanged();

    QObject *m_main = nullptr;
    QVector<QObject *> m_contextualActions;
};

} // namespace Lattix
