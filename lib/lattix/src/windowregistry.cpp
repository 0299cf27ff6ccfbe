// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "windowregistry.h"

#include <QQmlContext>
#include <qqml.h>

namespace Lattix {

// Keeps a list of registered windows in order of registration and offers the last one as the
// current window. Registering and unregistering edit the list and then call prune(), which drops
// cleared pointers and updates the current window. The list holds guarded pointers and owns no
// window.
WindowRegistry::WindowRegistry(QObject *parent)
    : QObject(parent)
{ }

void WindowRegistry::registerWindow(QObject *window)
{
    if (!window)
        return;
    // Removing first avoids duplicates and makes a repeated registration count as the latest: A,
    // B, then A again leaves B, A.
    m_windows.removeAll(window);
    m_windows.append(window);
    // A window registered again must not be connected twice.
    connect(window, &QObject::destroyed, this, &WindowRegistry::prune, Qt::UniqueConnection);
    prune();
}

void WindowRegistry::unregisterWindow(QObject *window)
{
    m_windows.removeAll(window);
    prune();
}

QString WindowRegistry::resolvedUrl(QObject *scope, const QString &location) const
{
    const QUrl url(location);
    if (!url.isRelative())
        return location;
    // Walks outwards from the scope; without a scope or a context the location comes back
    // unchanged.
    for (QQmlContext *context = scope ? qmlContext(scope) : nullptr; context; context = context->parentContext()) {
        const QUrl base = context->baseUrl();
        const bool toolkit = base.scheme() == QLatin1String("qrc") && base.path().startsWith(QLatin1String("/lattix/"));
        if (!base.isEmpty() && !toolkit)
            return base.resolved(url).toString();
    }
    return location;
}

void WindowRegistry::prune()
{
    m_windows.removeAll(nullptr);
    QObject *current = m_windows.isEmpty() ? nullptr : m_windows.constLast().data();
    // The destroyed signal comes before the QPointer clears, so drop a dying window by hand.
    if (current && sender() == current) {
        m_windows.removeLast();
        current = m_windows.isEmpty() ? nullptr : m_windows.constLast().data();
    }
    if (m_window == current)
        return;
    m_window = current;
    Q_EMIT windowChanged();
}

} // namespace Lattix
