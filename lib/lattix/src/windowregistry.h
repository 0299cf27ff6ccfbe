// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

namespace Lattix {

// Remembers the ApplicationWindow of one engine for the global applicationWindow().
class WindowRegistry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *window READ window NOTIFY windowChanged)
public:
    explicit WindowRegistry(QObject *parent = nullptr);

    QObject *window() const { return m_window; }
    // The latest window wins; when it goes, the one registered before it comes back.
    Q_INVOKABLE void registerWindow(QObject *window);
    Q_INVOKABLE void unregisterWindow(QObject *window);
    // A text, since StackView.push() takes locations as text only. Resolves a relative document location against the
    // nearest document around @p scope that is not one of the toolkit's own.
    Q_INVOKABLE QString resolvedUrl(QObject *scope, const QString &location) const;

Q_SIGNALS:
    void windowChanged();

private:
    void prune();

    QPointer<QObject> m_window;
    QList<QPointer<QObject>> m_windows;
};

} // namespace Lattix
