// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDBusConnection>
#include <QObject>

// ScreenBrightness's module: turns the screen to full brightness while a certificate is shown, and back
// afterwards, where the desktop offers that on the session bus (Plasma or GNOME), and keeps the
// screen from blanking meanwhile (the session's idle inhibit). Where no such service answers,
// nothing happens and nothing is reported.
class DesktopBrightness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool raised READ isRaised NOTIFY raisedChanged)
public:
    explicit DesktopBrightness(const QDBusConnection &bus = sessionBusIfAny(), QObject *parent = nullptr);

    /// The session bus where the environment names one; never one started on demand.
    static QDBusConnection sessionBusIfAny();

    bool isRaised() const { return m_raised; }

    /// Full brightness; what was set before is kept for restore().
    Q_INVOKABLE void raise();
    /// The brightness from before raise().
    Q_INVOKABLE void restore();

Q_SIGNALS:
    void raisedChanged();
    /// Each answer of the desktop handled; for tests.
    void settled();

private:
    enum class Desktop
    {
        None,
        Plasma,
        Gnome,
    };

    void raisePlasma();
    void raiseGnome();
    void setPlasma(int value);
    void setGnome(int value);
    void inhibitIdle();
    void uninhibitIdle(uint cookie);

    QDBusConnection m_bus;
    bool m_raised = false;
    // Counts raise() calls, so a late answer to an earlier one changes nothing.
    quint64 m_generation = 0;
    Desktop m_desktop = Desktop::None;
    int m_before = -1;
    // The idle inhibit's cookie while the screen is kept on.
    uint m_inhibit = 0;
    bool m_inhibited = false;
};
