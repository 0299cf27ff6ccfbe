// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>

// Full screen brightness while a certificate is shown to a checker, and back afterwards. The
// desktop is asked on the session bus by a module of its own (DesktopBrightness), loaded when
// first raised: most starts never show a code full screen, and need no D-Bus libraries. Without
// the module the brightness stays as it is, as where no desktop service answers.
class ScreenBrightness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool raised READ isRaised NOTIFY raisedChanged)
public:
    /// @p modulePath: the module's file; by default the one installed beside the program.
    explicit ScreenBrightness(const QString &modulePath = defaultModulePath(), QObject *parent = nullptr);

    static QString defaultModulePath();

    bool isRaised() const { return m_raised; }

    /// Full brightness; what was set before is kept for restore().
    Q_INVOKABLE void raise();
    /// The brightness from before raise().
    Q_INVOKABLE void restore();

Q_SIGNALS:
    void raisedChanged();

private:
    QObject *desktop();

    QString m_modulePath;
    QObject *m_desktop = nullptr;
    bool m_loaded = false;
    bool m_raised = false;
};
