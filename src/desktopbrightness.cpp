// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "desktopbrightness.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {
// Turns the screen to full brightness and keeps it from blanking while raised, then puts both
// back, over D-Bus and without waiting for answers. raise() asks which services are on the bus,
// starts the idle inhibition and then the Plasma or GNOME path, each of which reads the old
// brightness before setting the maximum. restore() undoes what had been recorded by then. Since
// answers may arrive after the state has changed, each request remembers m_generation, and its
// handler compares that with the current value before acting.
const QString plasmaService = QStringLiteral("org.kde.Solid.PowerManagement");
const QString plasmaPath = QStringLiteral("/org/kde/Solid/PowerManagement/Actions/BrightnessControl");
const QString plasmaInterface = QStringLiteral("org.kde.Solid.PowerManagement.Actions.BrightnessControl");
const QString gnomeService = QStringLiteral("org.gnome.SettingsDaemon.Power");
const QString gnomePath = QStringLiteral("/org/gnome/SettingsDaemon/Power");
const QString gnomeInterface = QStringLiteral("org.gnome.SettingsDaemon.Power.Screen");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString screenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
constexpr int gnomeMaximum = 100;
// A desktop that does not answer soon is as good as none.
constexpr int timeout = 2000;
} // namespace

DesktopBrightness::DesktopBrightness(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{ }

// An unset and an empty address both count as no bus. The named connection was never opened, so
// isConnected() is false and raise() sends nothing over it.
QDBusConnection DesktopBrightness::sessionBusIfAny()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return QDBusConnection(QStringLiteral("sanivo-no-bus"));
    }
    return QDBusConnection::sessionBus();
}

void DesktopBrightness::raise()
{
    if (m_raised) {
        return;
    }
    m_raised = true;
    // Makes answers to earlier requests stale. If raise() sets 5, restore() 6 and another raise()
    // 7, a late answer carrying 5 is dropped, although m_raised is true again.
    ++m_generation;
    Q_EMIT raisedChanged();
    // Without a bus the state still counts as raised, but no request starts and settled() is not
    // emitted.
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return;
    }
    // Asked without waiting: the window must not stall on a slow bus.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.interface()->asyncCall(QStringLiteral("ListNames")), this);
    const quint64 generation = m_generation;
    // The watcher is a child of this object and this is also the connection's context, so the
    // handler cannot run after the object is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (generation == m_generation && m_raised && !reply.isError()) {
            // ListNames gives the names currently owned on the bus, so only services already
            // running are called.
            const QStringList names = reply.value();
            if (names.contains(screenSaverService)) {
                inhibitIdle();
            }
            // Plasma wins if both names are present, so a single desktop is recorded for
            // restore().
            if (names.contains(plasmaService)) {
                raisePlasma();
            } else if (names.contains(gnomeService)) {
                raiseGnome();
            }
        }
        // Concerns this answer only. Each request chain started above emits settled() again when
        // it ends: with a screen saver service and Plasma, one raise() gives three.
        Q_EMIT settled();
    });
}

void DesktopBrightness::restore()
{
    if (!m_raised) {
        return;
    }
    m_raised = false;
    ++m_generation;
    Q_EMIT raisedChanged();
    // Copied before the reset below, which leaves the members ready for the next raise().
    const int before = m_before;
    const Desktop desktop = m_desktop;
    m_before = -1;
    m_desktop = Desktop::None;
    // An inhibition still awaiting its answer has no cookie yet; the handler in inhibitIdle()
    // releases that one.
    if (m_inhibited) {
        m_inhibited = false;
        uninhibitIdle(m_inhibit);
    }
    if (desktop == Desktop::Plasma) {
        setPlasma(before);
    } else if (desktop == Desktop::Gnome) {
        setGnome(before);
    }
}

// Asks for the current value, then the maximum, and changes nothing unless both arrive. With
// answers of 40 and 120 it keeps 40 in m_before and sets 120; restore() later sends 40.
void DesktopBrightness::raisePlasma()
{
    const quint64 generation = m_generation;
    auto ask = [this](const QString &method) {
        const QDBusMessage call = QDBusMessage::createMethodCall(plasmaService, plasmaPath, plasmaInterface, method);
        return m_bus.asyncCall(call, timeout);
    };
    auto *current = new QDBusPendingCallWatcher(ask(QStringLiteral("brightness")), this);
    // ask is captured by value because this handler runs after raisePlasma() has returned.
    connect(current, &QDBusPendingCallWatcher::finished, this, [this, current, generation, ask] {
        current->deleteLater();
        const QDBusPendingReply<int> before = *current;
        if (generation != m_generation || before.isError()) {
            Q_EMIT settled();
            return;
        }
        auto *maximum = new QDBusPendingCallWatcher(ask(QStringLiteral("brightnessMax")), this);
        connect(maximum, &QDBusPendingCallWatcher::finished, this, [this, maximum, generation, before] {
            maximum->deleteLater();
            const QDBusPendingReply<int> max = *maximum;
            if (generation == m_generation && !max.isError()) {
                // Recorded only now, so if either request fails m_desktop stays None and restore()
                // leaves the brightness alone.
                m_desktop = Desktop::Plasma;
                m_before = before.value();
                setPlasma(max.value());
            }
            Q_EMIT settled();
        });
    });
}

// Needs one request only, as the maximum is the fixed gnomeMaximum. The brightness is a D-Bus
// property, so Get returns it wrapped in a variant that has to be unwrapped.
void DesktopBrightness::raiseGnome()
{
    const quint64 generation = m_generation;
    QDBusMessage get
        = QDBusMessage::createMethodCall(gnomeService, gnomePath, propertiesInterface, QStringLiteral("Get"));
    get << gnomeInterface << QStringLiteral("Brightness");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> before = *watcher;
        if (generation == m_generation && !before.isError()) {
            m_desktop = Desktop::Gnome;
            m_before = before.value().variant().toInt();
            setGnome(gnomeMaximum);
        }
        Q_EMIT settled();
    });
}

void DesktopBrightness::inhibitIdle()
{
    const quint64 generation = m_generation;
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("Sanivo") << QStringLiteral("Showing a certificate to a checker");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, timeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> cookie = *watcher;
        if (!cookie.isError()) {
            // Ended meanwhile: the screen may blank again at once.
            if (generation != m_generation || !m_raised) {
                uninhibitIdle(cookie.value());
            } else {
                // The cookie identifies this inhibition to the service and is needed to end it;
                // m_inhibited tells whether one is held, so no cookie value has to mean none.
                m_inhibit = cookie.value();
                m_inhibited = true;
            }
        }
        Q_EMIT settled();
    });
}

void DesktopBrightness::uninhibitIdle(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(screenSaverService, screenSaverPath, screenSaverService,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    // The answer is not looked at, so a failure here goes unnoticed by the caller; the same holds
    // for setPlasma() and setGnome().
    m_bus.asyncCall(call, timeout);
}

void DesktopBrightness::setPlasma(int value)
{
    // Negative means no known brightness, as with the -1 that restore() leaves in m_before.
    if (value < 0) {
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(plasmaService, plasmaPath, plasmaInterface, QStringLiteral("setBrightness"));
    call << value;
    m_bus.asyncCall(call, timeout);
}

void DesktopBrightness::setGnome(int value)
{
    if (value < 0) {
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(gnomeService, gnomePath, propertiesInterface, QStringLiteral("Set"));
    // Set expects its value as a D-Bus variant; a plain int would give the call a different
    // signature.
    call << gnomeInterface << QStringLiteral("Brightness") << QVariant::fromValue(QDBusVariant(value));
    m_bus.asyncCall(call, timeout);
}
