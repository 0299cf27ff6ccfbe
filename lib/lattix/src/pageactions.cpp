// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pageactions.h"

namespace Lattix {

// Keeps a page's main action and its further ones as pointers it does not own, and joins them into
// one list for views. QML sets the main action through setMain() and fills the rest through the
// static list callbacks, which find their object in list->object. A change to either part also
// emits allChanged, since all() is built from both.
PageActions::PageActions(QObject *parent)
    : QObject(parent)
{ }

void PageActions::setMain(QObject *main)
{
    if (m_main == main)
        return;
    // Otherwise the old action's later destruction would run the lambda below and clear the action
    // that replaced it.
    if (m_main)
        disconnect(m_main, &QObject::destroyed, this, nullptr);
    m_main = main;
    if (m_main) {
        connect(m_main, &QObject::destroyed, this, [this] {
            m_main = nullptr;
            Q_EMIT mainChanged();
            Q_EMIT allChanged();
        });
    }
    Q_EMIT mainChanged();
    Q_EMIT allChanged();
}

QQmlListProperty<QObject> PageActions::contextualActionsProperty()
{
    return QQmlListProperty<QObject>(this, nullptr, &PageActions::append, &PageActions::count, &PageActions::at,
                                     &PageActions::clear);
}

QVariantList PageActions::all() const
{
    QVariantList result;
    // A null main action takes no place: two further actions give two entries without it and three
    // with it.
    if (m_main)
        result.append(QVariant::fromValue(m_main));
    for (QObject *action : m_contextualActions)
        result.append(QVariant::fromValue(action));
    return result;
}

void PageActions::contextualChanged()
{
    Q_EMIT contextualActionsChanged();
    Q_EMIT allChanged();
}

void PageActions::append(QQmlListProperty<QObject> *list, QObject *action)
{
    auto *self = static_cast<PageActions *>(list->object);
    if (!action)
        return;
    self->m_contextualActions.append(action);
    connect(action, &QObject::destroyed, self, [self, action] {
        // The action is already being destroyed here, so its pointer is only compared, not used.
        // removeAll also takes out an action that was appended twice.
        self->m_contextualActions.removeAll(action);
        self->contextualChanged();
    });
    self->contextualChanged();
}

int PageActions::count(QQmlListProperty<QObject> *list)
{
    return static_cast<PageActions *>(list->object)->m_contextualActions.size();
}

QObject *PageActions::at(QQmlListProperty<QObject> *list, int index)
{
    // value() returns a null pointer for an index out of range, where at() would assert.
    return static_cast<PageActions *>(list->object)->m_contextualActions.value(index);
}

void PageActions::clear(QQmlListProperty<QObject> *list)
{
    auto *self = static_cast<PageActions *>(list->object);
    for (QObject *action : qAsConst(self->m_contextualActions))
        disconnect(action, &QObject::destroyed, self, nullptr);
    self->m_contextualActions.clear();
    self->contextualChanged();
}

} // namespace Lattix
