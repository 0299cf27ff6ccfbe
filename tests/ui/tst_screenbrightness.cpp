#include "screenbrightness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Stand-ins for the desktops' brightness services, on a private session bus.
class PlasmaBrightness : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.Solid.PowerManagement.Actions.BrightnessControl")
public:
    int value = 3000;
    QList<int> set;

public Q_SLOTS:
    int brightness() const { return value; }
    int brightnessMax() const { return 7500; }
    void setBrightness(int brightness)
    {
        value = brightness;
        set.append(brightness);
    }
};

class GnomeScreen : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SettingsDaemon.Power.Screen")
    Q_PROPERTY(int Brightness READ brightness WRITE setBrightness)
public:
    int value = 40;
    QList<int> set;

    int brightness() const { return value; }
    void setBrightness(int brightness)
    {
        value = brightness;
        set.append(brightness);
    }
};

class TestScreenBrightness : public QObject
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

    void plasmaRaisesAndRestores()
    {
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("plasma-service"));
        PlasmaBrightness plasma;
        QVERIFY(service.registerObject(QStringLiteral("/org/kde/Solid/PowerManagement/Actions/BrightnessControl"),
                                       &plasma, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.kde.Solid.PowerManagement")));

        ScreenBrightness brightness(QDBusConnection::connectToBus(m_address, QStringLiteral("plasma-client")));
        QSignalSpy settled(&brightness, &ScreenBrightness::settled);
        brightness.raise();
        QVERIFY(brightness.isRaised());
        QVERIFY(settle(settled, 2));
        QTRY_COMPARE(plasma.set, QList<int> { 7500 });
        brightness.restore();
        QTRY_COMPARE(plasma.set, (QList<int> { 7500, 3000 }));

        service.unregisterService(QStringLiteral("org.kde.Solid.PowerManagement"));
        QDBusConnection::disconnectFromBus(QStringLiteral("plasma-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("plasma-client"));
    }

    void gnomeRaisesAndRestores()
    {
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("gnome-service"));
        GnomeScreen gnome;
        QVERIFY(service.registerObject(QStringLiteral("/org/gnome/SettingsDaemon/Power"), &gnome,
                                       QDBusConnection::ExportAllProperties));
        QVERIFY(service.registerService(QStringLiteral("org.gnome.SettingsDaemon.Power")));

        ScreenBrightness brightness(QDBusConnection::connectToBus(m_address, QStringLiteral("gnome-client")));
        QSignalSpy settled(&brightness, &ScreenBrightness::settled);
        brightness.raise();
        QVERIFY(settle(settled, 2));
        QTRY_COMPARE(gnome.set, QList<int> { 100 });
        brightness.restore();
        QTRY_COMPARE(gnome.set, (QList<int> { 100, 40 }));

        service.unregisterService(QStringLiteral("org.gnome.SettingsDaemon.Power"));
        QDBusConnection::disconnectFromBus(QStringLiteral("gnome-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("gnome-client"));
    }

    // A restore before the desktop answered leaves the brightness as it was.
    void restoreBeforeTheAnswer()
    {
        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("early-service"));
        PlasmaBrightness plasma;
        QVERIFY(service.registerObject(QStringLiteral("/org/kde/Solid/PowerManagement/Actions/BrightnessControl"),
                                       &plasma, QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.kde.Solid.PowerManagement")));
        ScreenBrightness brightness(QDBusConnection::connectToBus(m_address, QStringLiteral("early-client")));
        QSignalSpy settled(&brightness, &ScreenBrightness::settled);
        brightness.raise();
        brightness.restore();
        QVERIFY(settle(settled, 1));
        QTest::qWait(100);
        QVERIFY(plasma.set.isEmpty());
        service.unregisterService(QStringLiteral("org.kde.Solid.PowerManagement"));
        QDBusConnection::disconnectFromBus(QStringLiteral("early-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("early-client"));
    }

    void noServiceNoBus()
    {
        ScreenBrightness brightness(QDBusConnection::connectToBus(m_address, QStringLiteral("lonely-client")));
        QSignalSpy settled(&brightness, &ScreenBrightness::settled);
        brightness.raise();
        QVERIFY(settle(settled, 1));
        brightness.restore();
        QVERIFY(!brightness.isRaised());
        QDBusConnection::disconnectFromBus(QStringLiteral("lonely-client"));

        // No bus at all: nothing to ask, nothing said.
        ScreenBrightness none(QDBusConnection(QStringLiteral("not-connected")));
        none.raise();
        QVERIFY(none.isRaised());
        none.restore();
    }
};

QTEST_GUILESS_MAIN(TestScreenBrightness)

#include "tst_screenbrightness.moc"
