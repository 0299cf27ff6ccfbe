// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "desktopbrightness.h"
#include "screenbrightness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Stand-ins for the desktops' brightness services, on a private session bus.
class StandIn : public QObject
{
    Q_OBJECT
public:
    // Every value written through the bus, in order of arrival. The tests compare the whole list,
    // so a repeated or unwanted write fails them as surely as a missing one.
    QList<int> set;
};

// Brightness as a group of D-Bus methods: the object is exported with all its slots, so these
// three must stay slots to be callable, and the class info gives the interface they appear under.
class PlasmaBrightness : public StandIn
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.Actions.BrightnessControl")
public:
    // Below the maximum, so that raising and restoring write different numbers: 3000 goes to 7500
    // and back to 3000, which leaves 7500, 3000 in the list.
    int value = 3000;

public Q_SLOTS:
    int brightness() const { return value; }
    int brightnessMax() const { return 7500; }
    void setBrightness(int brightness)
    {
        value = brightness;
        set.append(brightness);
    }
};

// Brightness as a D-Bus property instead of methods. It is exported with its properties only, so a
// client reads and writes it through the standard properties interface, and no maximum can be
// asked for.
class GnomeScreen : public StandIn
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SettingsDaemon.Power.Screen")
    Q_PROPERTY(int Brightness READ brightness WRITE setBrightness)
public:
    int value = 40;

    int brightness() const { return value; }
    void setBrightness(int brightness)
    {
        value = brightness;
        set.append(brightness);
    }
};

// The session's screen saver, which counts who keeps the screen on.
class ScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    // Cookies handed out and not yet given back; the screen may blank only when this is empty.
    QList<uint> held;
    // Counted up before use, so the first cookie is 42. Inhibit keeps 0 for a caller that gives no
    // application name.
    uint next = 41;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        Q_UNUSED(reason)
        if (application.isEmpty())
            return 0;
        held.append(++next);
        return next;
    }
    // A cookie that is not held changes nothing, so releasing twice does no harm here.
    void UnInhibit(uint cookie) { held.removeAll(cookie); }
};

// A stand-in published on the bus for as long as it lives, and a client beside it.
struct Desktop
{
    // Service and client get a connection each, so calls between them really pass through the
    // daemon. Qt keeps connections by name and returns the existing one for a name in use, so each
    // test needs a name of its own.
    Desktop(const QString &address, const QString &name, bool gnome)
        : name(name)
        , service(QDBusConnection::connectToBus(address, name + QStringLiteral("-service")))
        , standIn(gnome ? static_cast<StandIn *>(new GnomeScreen) : new PlasmaBrightness)
        , serviceName(gnome ? QStringLiteral("org.gnome.SettingsDaemon.Power")
                            : QStringLiteral("org.kde.Solid.PowerManagement"))
        , client(QDBusConnection::connectToBus(address, name + QStringLiteral("-client")))
    {
        // The object goes up before the service name, so whoever sees the name also finds the
        // object. If the object cannot be registered, the name is not requested and the flag stays
        // false.
        registered = service.registerObject(
                         gnome ? QStringLiteral("/org/gnome/SettingsDaemon/Power")
                               : QStringLiteral("/org/kde/Solid/PowerManagement/Actions/BrightnessControl"),
                         standIn.get(), gnome ? QDBusConnection::ExportAllProperties : QDBusConnection::ExportAllSlots)
            && service.registerService(serviceName);
    }
    ~Desktop()
    {
        service.unregisterService(serviceName);
        QDBusConnection::disconnectFromBus(name + QStringLiteral("-service"));
        QDBusConnection::disconnectFromBus(name + QStringLiteral("-client"));
    }

    QString name;
    QDBusConnection service;
    std::unique_ptr<StandIn> standIn;
    QString serviceName;
    QDBusConnection client;
    bool registered = false;
};

class TestDesktopBrightness : public QObject
{
    Q_OBJECT

private:
    QProcess m_daemon;
    QString m_address;

    // Waits until the client has had the given number of answers.
    static bool settle(QSignalSpy &settled, int answers)
    {
        return QTest::qWaitFor([&] { return settled.count() >= answers; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
        // Without forking the daemon stays this process's child and can be stopped at the end. It
        // prints its address to standard output, and that line also tells that it is ready.
        m_daemon.start(
            daemon, { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
        QVERIFY(m_daemon.waitForReadyRead(10000));
        m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
    }

    void cleanupTestCase()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished();
        }
    }

    // The second column is the complete list of writes expected: first the raised value, then the
    // original one.
    void raisesAndRestores_data()
    {
        QTest::addColumn<bool>("gnome");
        QTest::addColumn<QList<int>>("set");
        QTest::newRow("Plasma: to its maximum, then back") << false << QList<int> { 7500, 3000 };
        QTest::newRow("GNOME: to 100 %, then back") << true << QList<int> { 100, 40 };
    }

    void raisesAndRestores()
    {
        QFETCH(bool, gnome);
        QFETCH(QList<int>, set);
        // The first five characters of the row's name, "Plasm" or "GNOME", keep the connections of
        // the two rows apart.
        Desktop desktop(m_address, QString::fromLatin1(QTest::currentDataTag()).left(5), gnome);
        QVERIFY(desktop.registered);
        DesktopBrightness brightness(desktop.client);
        QSignalSpy settled(&brightness, &DesktopBrightness::settled);
        brightness.raise();
        // The state changes at once, before the test has waited for any answer.
        QVERIFY(brightness.isRaised());
        QVERIFY(settle(settled, 2));
        // Only the first expected write, such as 7500 alone: the old value must not be written
        // back before restore is called.
        QTRY_COMPARE(desktop.standIn->set, set.mid(0, 1));
        brightness.restore();
        QTRY_COMPARE(desktop.standIn->set, set);
    }

    // A restore before the desktop answered leaves the brightness as it was.
    void restoreBeforeTheAnswer()
    {
        Desktop desktop(m_address, QStringLiteral("early"), false);
        QVERIFY(desktop.registered);
        DesktopBrightness brightness(desktop.client);
        QSignalSpy settled(&brightness, &DesktopBrightness::settled);
        brightness.raise();
        brightness.restore();
        QVERIFY(settle(settled, 1));
        // A mistaken write could still be on its way after the signal, so it gets a little time to
        // arrive.
        QTest::qWait(100);
        QVERIFY(desktop.standIn->set.isEmpty());
    }

    // The screen stays on while presenting, and may blank again afterwards; also when the
    // presentation ended before the answer came.
    void keepsTheScreenOn_data()
    {
        QTest::addColumn<bool>("restoreAtOnce");
        QTest::newRow("held while raised") << false;
        QTest::newRow("restored before the answer") << true;
    }

    void keepsTheScreenOn()
    {
        QFETCH(bool, restoreAtOnce);
        const QString name = restoreAtOnce ? QStringLiteral("saver-early") : QStringLiteral("saver");
        QDBusConnection service = QDBusConnection::connectToBus(m_address, name + QStringLiteral("-service"));
        ScreenSaver saver;
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        {
            // Lives in a block of its own, so that it is gone before the service and both
            // connections are closed.
            DesktopBrightness brightness(QDBusConnection::connectToBus(m_address, name + QStringLiteral("-client")));
            QSignalSpy settled(&brightness, &DesktopBrightness::settled);
            brightness.raise();
            if (restoreAtOnce) {
                // One answer is enough here, so the restore may overtake the other one.
                QVERIFY(settle(settled, 1));
                brightness.restore();
            } else {
                QVERIFY(settle(settled, 2));
                QCOMPARE(saver.held.size(), 1);
                brightness.restore();
            }
            QTRY_VERIFY(saver.held.isEmpty());
            // The list may be empty only because the request to hold the screen has not arrived
            // yet. Looking again later catches a cookie that was taken after the restore and kept.
            QTest::qWait(100);
            QVERIFY(saver.held.isEmpty());
        }
        service.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection::disconnectFromBus(name + QStringLiteral("-service"));
        QDBusConnection::disconnectFromBus(name + QStringLiteral("-client"));
    }

    void noServiceNoBus()
    {
        DesktopBrightness brightness(QDBusConnection::connectToBus(m_address, QStringLiteral("lonely-client")));
        QSignalSpy settled(&brightness, &DesktopBrightness::settled);
        brightness.raise();
        // The signal has to come for a failed call too, or whoever waits for it would wait in
        // vain.
        QVERIFY(settle(settled, 1));
        brightness.restore();
        QVERIFY(!brightness.isRaised());
        QDBusConnection::disconnectFromBus(QStringLiteral("lonely-client"));

        // No bus at all: nothing to ask, nothing said.
        DesktopBrightness none(QDBusConnection(QStringLiteral("not-connected")));
        none.raise();
        QVERIFY(none.isRaised());
        none.restore();
    }

    // The window's side loads the module when first raised and goes through it to the desktop;
    // without the module it only keeps its state.
    void throughTheModule()
    {
        Desktop desktop(m_address, QStringLiteral("module"), false);
        QVERIFY(desktop.registered);
        // ScreenBrightness is handed no connection, so the environment is what leads it to the
        // private daemon. This has to be set before the first raise, which loads the module.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        // Checked first so that a module that was not built is reported by its path, not as a
        // brightness that never changed.
        QVERIFY2(QFile::exists(ScreenBrightness::defaultModulePath()),
                 qPrintable(ScreenBrightness::defaultModulePath()));
        ScreenBrightness brightness;
        QSignalSpy raised(&brightness, &ScreenBrightness::raisedChanged);
        brightness.raise();
        QVERIFY(brightness.isRaised());
        QTRY_COMPARE(desktop.standIn->set, QList<int> { 7500 });
        brightness.restore();
        QVERIFY(!brightness.isRaised());
        QTRY_COMPARE(desktop.standIn->set, (QList<int> { 7500, 3000 }));
        // One change for the raise and one for the restore.
        QCOMPARE(raised.count(), 2);

        ScreenBrightness without(QStringLiteral("/nonexistent/libsanivobrightness.so"));
        without.raise();
        QVERIFY(without.isRaised());
        without.restore();
        QVERIFY(!without.isRaised());
    }
};

// A core application is enough: the event loop is needed for D-Bus and the daemon's process, but
// no window is opened.
QTEST_GUILESS_MAIN(TestDesktopBrightness)

#include "tst_screenbrightness.moc"
