// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <certificatefixtures.h>
#include <screencode.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace {
// A headless compositor of the test's own, with its screenshooter allowed (--debug).
class Weston
{
public:
    // Only keeps the values; the compositor runs from start() on. The runtime directory must exist
    // by then and outlast this object, since the socket is created in it.
    Weston(const QString &runtime, const QString &socket, const QSize &size)
        : m_runtime(runtime)
        , m_socket(socket)
        , m_size(size)
    { }

    // Asks the compositor to end and kills it after five seconds. The last wait lets the process
    // be gone before its QProcess is destroyed.
    ~Weston()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }

    // Returns true once the socket exists in the runtime directory, and false if the process
    // cannot be started, ends early or takes longer than 20 seconds.
    bool start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        // The session the tests are started from must not leak in: this compositor stands alone
        // and is no client of another display.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("DISPLAY"));
        m_process.setProcessEnvironment(env);
        // Errors and normal output in one stream, so the warning below shows both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Drawn in software and without the user's configuration, so the result does not depend on
        // the machine's graphics or settings. An idle time of 0 keeps the output from going blank
        // during long waits.
        m_process.start(QStringLiteral("weston"),
                        { QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--use-pixman"),
                          QStringLiteral("--debug"), QStringLiteral("--no-config"), QStringLiteral("--idle-time=0"),
                          QStringLiteral("--socket=") + m_socket, QStringLiteral("--width=%1").arg(m_size.width()),
                          QStringLiteral("--height=%1").arg(m_size.height()) });
        if (!m_process.waitForStarted()) {
            return false;
        }
        // Its shell draws the desktop once the socket is there; a client before that waits.
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(m_runtime + QLatin1Char('/') + m_socket)) {
            // The wait is both the pause between two looks and the check for an early end: it
            // returns true only if the process finished within those 50 ms.
            if (deadline.hasExpired() || m_process.waitForFinished(50)) {
                qWarning().noquote() << "Weston did not start:" << m_process.readAll();
                return false;
            }
        }
        return true;
    }

    // The whole output as the compositor shows it.
    QImage screenshot() const
    {
        // The screenshooter chooses its file's name itself and writes to its working directory. In
        // a fresh folder the only PNG is the one wanted; the folder is removed on return, when the
        // picture is already in memory.
        QTemporaryDir folder;
        QProcess shooter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(folder.path());
        shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
        // Also true if the tool could not be started. Callers then get a null image, in which no
        // code is found.
        if (!shooter.waitForFinished(20000) || shooter.exitCode() != 0) {
            qWarning().noquote() << "weston-screenshooter failed:" << shooter.readAllStandardError();
            return {};
        }
        const QStringList shots = QDir(folder.path()).entryList({ QStringLiteral("*.png") }, QDir::Files);
        return shots.size() == 1 ? QImage(folder.filePath(shots.first())) : QImage();
    }

    QString socket() const { return m_socket; }

private:
    QString m_runtime;
    QString m_socket;
    QSize m_size;
    QProcess m_process;
};

// Where the window's own picture of its top rows shows whole on the screen; (-1, -1) where they
// are covered (by a title bar, a panel) or cut off.
QPoint shownWhole(const QImage &screen, const QImage &window, int rows)
{
    // Both pictures in the same format of 32 bits a pixel, which the casts of the scan lines to
    // QRgb below rely on.
    const QImage a = screen.convertToFormat(QImage::Format_RGB32);
    const QImage b = window.convertToFormat(QImage::Format_RGB32);
    // Equal up to 16 steps in each colour channel: 200 and 216 count as the same, 200 and 217 do
    // not.
    const auto near = [](QRgb x, QRgb y) {
        return qAbs(qRed(x) - qRed(y)) <= 16 && qAbs(qGreen(x) - qGreen(y)) <= 16 && qAbs(qBlue(x) - qBlue(y)) <= 16;
    };
    // Tries each position at which the rows fit into the screen, from the top and from the left,
    // and takes the first match. A window wider than the screen has no such position and gives
    // (-1, -1). The rows asked for must not exceed the window picture's height.
    for (int top = 0; top + rows <= a.height(); ++top) {
        for (int left = 0; left + b.width() <= a.width(); ++left) {
            int differing = 0;
            // One pixel in a hundred may differ: for 360 columns and 50 rows that is 180 of 18000.
            const int allowed = b.width() * rows / 100;
            // Leaves a position after the row in which the limit was passed, which keeps the
            // search over the whole screen affordable.
            for (int y = 0; y < rows && differing <= allowed; ++y) {
                const auto *on = reinterpret_cast<const QRgb *>(a.constScanLine(top + y)) + left;
                const auto *own = reinterpret_cast<const QRgb *>(b.constScanLine(y));
                for (int x = 0; x < b.width(); ++x) {
                    differing += near(on[x], own[x]) ? 0 : 1;
                }
            }
            if (differing <= allowed) {
                return QPoint(left, top);
            }
        }
    }
    return QPoint(-1, -1);
}
} // namespace

// The real program on Wayland, as Linux phones and most desktops run it: Qt chooses the platform
// (no DISPLAY, no QT_QPA_PLATFORM), and what the compositor shows is read back from it.
class TestWayland : public QObject
{
    Q_OBJECT

private:
    // The build directory is a string literal set at compile time, joined to the rest by the
    // compiler; the programs must have been built there.
    QString program(const QString &name) const { return QStringLiteral(SANIVO_BINARY_DIR "/bin/") + name; }

    // What a program under test gets to see: the given compositor, and configuration, data and
    // cache below the test's own temporary folder, so that no run meets the user's files or those
    // of another test.
    QProcessEnvironment environment(const QTemporaryDir &home, const Weston &weston) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any of these, if inherited, could choose another platform, renderer or log output than
        // the one the tests mean to run.
        for (const char *name : { "DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "QT_LOGGING_RULES" }) {
            env.remove(QString::fromLatin1(name));
        }
        // Only the socket's name; clients look for it in XDG_RUNTIME_DIR, which therefore has to
        // be the directory the compositor was given.
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), weston.socket());
        env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("LANGUAGE"), QString());
        // The probe's reports are looked for in this folder, by report() and waitForReport().
        env.insert(QStringLiteral("SANIVO_PROBE_OUT"), home.path());
        return env;
    }

    // A file that is missing or does not parse gives an empty object. Its values read as 0, an
    // empty string or an empty array, so the callers' comparisons have to rule those out.
    QJsonObject report(const QTemporaryDir &home, const QString &name) const
    {
        QFile file(home.filePath(name + QStringLiteral(".json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }

    // Waits for the probe's report of that name, failing early if the program ended.
    bool waitForReport(const QTemporaryDir &home, const QString &name, QProcess &process) const
    {
        QDeadlineTimer deadline(40000);
        while (!QFile::exists(home.filePath(name + QStringLiteral(".json")))) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
                qWarning().noquote() << "No report" << name << process.readAllStandardError();
                return false;
            }
            // Runs the event loop, which is also how the process's state above gets to change when
            // the program ends.
            QTest::qWait(50);
        }
        // Written whole before the next step; let the frame after it reach the compositor.
        QTest::qWait(300);
        return true;
    }

    // The code on the screen, once the compositor shows one.
    QByteArray codeOnScreen(const Weston &weston, QImage *shot = nullptr) const
    {
        // Looks at least once, and checks the time only after a failed look. A slow screenshot can
        // therefore carry the search past ten seconds.
        QDeadlineTimer deadline(10000);
        do {
            const QImage image = weston.screenshot();
            const QByteArray code = Fixtures::readQrCode(image);
            if (!code.isEmpty()) {
                // The very picture the code was read from, so that checks on it and on the code
                // speak of the same moment.
                if (shot) {
                    *shot = image;
                }
                return code;
            }
            QTest::qWait(250);
        } while (!deadline.hasExpired());
        return {};
    }

    // For probes whose last step is a long wait: they are still running when the test has seen
    // enough. One that does not end within ten seconds is killed.
    void stop(QProcess &process)
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Declared before the compositor and so destroyed after it: the directory with the socket
    // remains until the process has ended.
    QTemporaryDir m_runtime;
    std::unique_ptr<Weston> m_desktop;

private Q_SLOTS:
    void initTestCase()
    {
        const QString plugin
            = QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqwayland-generic.so");
        // Skipping here skips all the tests of the class, since none can do without the
        // compositor, its screenshooter or Qt's plugin.
        if (QStandardPaths::findExecutable(QStringLiteral("weston")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("weston-screenshooter")).isEmpty()
            || !QFile::exists(plugin)) {
            QSKIP("Weston or Qt's Wayland platform is not installed (Debian packages weston and qtwayland5)");
        }
        QVERIFY(m_runtime.isValid());
        // A runtime directory has to belong to its user alone, as the XDG base directory
        // specification demands.
        QVERIFY(QFile::setPermissions(m_runtime.path(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The presentation test compares the window, the screenshot and its corners with this
        // size; change them together.
        m_desktop = std::make_unique<Weston>(m_runtime.path(), QStringLiteral("sanivo-desktop"), QSize(1024, 768));
        QVERIFY(m_desktop->start());
    }

    void codeOnTheScreenReadsBack_data()
    {
        QTest::addColumn<int>("row");
        QTest::newRow("first sample") << 0;
        QTest::newRow("last sample") << 3;
    }

    void codeOnTheScreenReadsBack()
    {
        QFETCH(int, row);
        QTemporaryDir home;
        QProcess probe;
        QProcessEnvironment env = environment(home, *m_desktop);
        // For row 0 this becomes "select:0;report:code;wait:30000". The last wait keeps the window
        // open while the screen is read.
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"), QStringLiteral("select:%1;report:code;wait:30000").arg(row));
        probe.setProcessEnvironment(env);
        probe.start(program(QStringLiteral("sanivo-probe")), { QStringLiteral("--testmode") });
        QVERIFY(waitForReport(home, QStringLiteral("code"), probe));
        // The certificate's text travels through the JSON report as Base64.
        const QByteArray selected = QByteArray::fromBase64(
            report(home, QStringLiteral("code")).value(QStringLiteral("selected")).toString().toLatin1());
        // Also rules out an empty report: without this, no selection and no code on the screen
        // would compare as equal.
        QVERIFY(selected.startsWith("HC1:"));
        QCOMPARE(codeOnScreen(*m_desktop), selected);
        stop(probe);
    }

    // The code alone on the whole output, as the compositor confirms it; leaving brings back the
    // page as it was. A headless Weston has no seat, so no window ever has the keyboard focus and
    // window shortcuts (F11, Escape) cannot reach it: the way in and out is the pointer's.
    void presentationFillsTheOutputAndLeavingBringsThePageBack_data()
    {
        QTest::addColumn<QString>("style");
        QTest::newRow("The program's own style") << QString();
        QTest::newRow("Fusion, as the other window tests run") << QStringLiteral("Fusion");
    }

    void presentationFillsTheOutputAndLeavingBringsThePageBack()
    {
        QFETCH(QString, style);
        QTemporaryDir home;
        QProcess probe;
        QProcessEnvironment env = environment(home, *m_desktop);
        if (style.isEmpty()) {
            // Removed rather than set to nothing, so the program finds no style chosen for it, not
            // even one from the test's own environment.
            env.remove(QStringLiteral("QT_QUICK_CONTROLS_STYLE"));
        } else {
            env.insert(QStringLiteral("QT_QUICK_CONTROLS_STYLE"), style);
        }
        // The double click opens the presentation, the click on it closes it. The wait of 6000 ms
        // between them is the time in which the screen has to be read. After the last report the
        // probe ends by itself.
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"),
                   QStringLiteral("select:1;report:before;doubleClick:barcode;until:presentation.active=true;"
                                  "wait:1000;report:presenting;wait:6000;click:presentation;wait:1500;report:after"));
        probe.setProcessEnvironment(env);
        // The probe's errors go straight to the test's own error output, so waitForReport() has
        // none to print here.
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(program(QStringLiteral("sanivo-probe")), { QStringLiteral("--testmode") });
        QVERIFY(waitForReport(home, QStringLiteral("presenting"), probe));
        QImage shot;
        // Has to follow the report at once, while the presentation is still open.
        const QByteArray shown = codeOnScreen(*m_desktop, &shot);
        QVERIFY(probe.waitForFinished(40000));
        QCOMPARE(probe.exitCode(), 0);

        const QJsonObject before = report(home, QStringLiteral("before"));
        const QJsonObject presenting = report(home, QStringLiteral("presenting"));
        const QJsonObject after = report(home, QStringLiteral("after"));
        QCOMPARE(shown, QByteArray::fromBase64(before.value(QStringLiteral("selected")).toString().toLatin1()));
        QCOMPARE(presenting.value(QStringLiteral("visibility")).toInt(), int(QWindow::FullScreen));
        QCOMPARE(presenting.value(QStringLiteral("windowWidth")).toInt(), 1024);
        QCOMPARE(presenting.value(QStringLiteral("windowHeight")).toInt(), 768);
        // Black on white to the corners: no panel, no title bar, no desktop around it.
        QCOMPARE(shot.size(), QSize(1024, 768));
        // The last column and row are 1023 and 767, one less than the size.
        for (const QPoint &corner : { QPoint(0, 0), QPoint(1023, 0), QPoint(0, 767), QPoint(1023, 767) }) {
            QVERIFY2(shot.pixelColor(corner) == Qt::white, qPrintable(shot.pixelColor(corner).name()));
        }

        // Compared as JSON values, with the key as the message, so a failure tells which of them
        // did not come back.
        for (const char *key : { "visibility", "windowWidth", "windowHeight", "selected" }) {
            const QString name = QString::fromLatin1(key);
            QVERIFY2(after.value(name) == before.value(name), key);
        }
        // As the state equals the one before, this also shows that the window did not start out
        // full screen.
        QVERIFY(after.value(QStringLiteral("visibility")).toInt() != int(QWindow::FullScreen));
        QCOMPARE(after.value(QStringLiteral("texts")).toArray(), before.value(QStringLiteral("texts")).toArray());
    }

    // A second start on the same session hands its file to the running window.
    void secondStartHandsItsImportOver()
    {
        QTemporaryDir home;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QString file = home.filePath(QStringLiteral("vaccination.txt"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(vaccination) == vaccination.size());
        // Closing writes out what is still buffered; the second program must find the whole file.
        out.close();

        QProcess probe;
        QProcessEnvironment env = environment(home, *m_desktop);
        // The probe reports that it is up, then waits until one certificate is listed. It is given
        // no file itself, so that certificate has to come from the second start.
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"),
                   QStringLiteral("report:up;until:certSelector.count=1;report:imported"));
        probe.setProcessEnvironment(env);
        probe.start(program(QStringLiteral("sanivo-probe")), QStringList());
        // The second start must not come earlier, or there would be no running window to hand the
        // file to.
        QVERIFY(waitForReport(home, QStringLiteral("up"), probe));

        QProcess second;
        // The same folder and the same compositor as the first, which makes both starts belong to
        // one session.
        second.setProcessEnvironment(environment(home, *m_desktop));
        second.start(program(QStringLiteral("sanivo")), { file });
        QVERIFY(second.waitForFinished(40000));
        // The second program has to end by itself and without an error; one that opened its own
        // window would run into the time limit above.
        QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
                 second.readAllStandardError().constData());
        QVERIFY(probe.waitForFinished(40000));
        QCOMPARE(probe.exitCode(), 0);
        // Both sides are left in Base64 here.
        QCOMPARE(report(home, QStringLiteral("imported")).value(QStringLiteral("selected")).toString(),
                 QString::fromLatin1(vaccination.toBase64()));
    }

    // What the compositor is told of the window, from the client's own protocol log.
    void appIdAndTitle()
    {
        QTemporaryDir home;
        QProcess probe;
        QProcessEnvironment env = environment(home, *m_desktop);
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"), QStringLiteral("report:up"));
        // Makes the Wayland client library write each request and event to standard error, which
        // is read after the program has ended.
        env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        probe.setProcessEnvironment(env);
        probe.start(program(QStringLiteral("sanivo-probe")), { QStringLiteral("--testmode") });
        QVERIFY(probe.waitForFinished(40000));
        QCOMPARE(probe.exitCode(), 0);
        const QString log = QString::fromUtf8(probe.readAllStandardError());
        const auto requests = [&log](const QString &name) {
            QStringList values;
            const QRegularExpression request(QStringLiteral("-> xdg_toplevel@\\d+\\.%1\\(\"([^\"]*)\"\\)").arg(name));
            for (auto it = request.globalMatch(log); it.hasNext();) {
                values.append(it.next().captured(1));
            }
            return values;
        };
        // Compared as a list, so the name must be sent exactly once. For the title only the first
        // one counts, and value(0) gives an empty string if there was none.
        QCOMPARE(requests(QStringLiteral("set_app_id")), QStringList { QStringLiteral("org.sanivo.Sanivo") });
        QCOMPARE(requests(QStringLiteral("set_title")).value(0), QStringLiteral("Your Certificates — Sanivo"));
    }

    // On a phone's output, under a phone shell, the window fills it and nothing runs off it. Weston
    // draws no title bars: Qt's own must not cover the tool bar.
    void phoneLayoutFillsASmallOutput()
    {
        // A second compositor beside the large one, in the same runtime directory and told apart
        // by its socket. Declared before the probe, it is destroyed after it.
        Weston phone(m_runtime.path(), QStringLiteral("sanivo-phone"), QSize(360, 720));
        QVERIFY(phone.start());
        QTemporaryDir home;
        QProcess probe;
        QProcessEnvironment env = environment(home, phone);
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("Phosh:GNOME"));
        // The report and the window's own picture share the name "code" and differ in their
        // ending, code.json and code.png.
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"), QStringLiteral("wait:1500;report:code;grab:code;wait:30000"));
        probe.setProcessEnvironment(env);
        probe.start(program(QStringLiteral("sanivo-probe")), { QStringLiteral("--testmode") });
        QVERIFY(waitForReport(home, QStringLiteral("code"), probe));
        // The picture is taken after the report, so the report's arrival does not mean that it is
        // there.
        QTRY_VERIFY(QFile::exists(home.filePath(QStringLiteral("code.png"))));
        QImage shot;
        const QByteArray code = codeOnScreen(phone, &shot);
        // Stopped before the comparisons, as a failing one leaves the function. The report and the
        // picture stay in the folder.
        stop(probe);
        QCOMPARE(code,
                 QByteArray::fromBase64(
                     report(home, QStringLiteral("code")).value(QStringLiteral("selected")).toString().toLatin1()));

        const QJsonObject shown = report(home, QStringLiteral("code"));
        const int width = shown.value(QStringLiteral("windowWidth")).toInt();
        const int height = shown.value(QStringLiteral("windowHeight")).toInt();
        // Less what the compositor's panel and the window's own title bar take.
        QVERIFY2(width > 330 && width <= 360, qPrintable(QString::number(width)));
        QVERIFY2(height > 600 && height <= 720, qPrintable(QString::number(height)));
        QCOMPARE(shown.value(QStringLiteral("visibility")).toInt(), int(QWindow::Maximized));
        // Left, top, width and height, as the sums below use them. The size is checked first
        // because each of the four is read.
        const QJsonArray menu = shown.value(QStringLiteral("menuButton")).toArray();
        QCOMPARE(menu.size(), 4);
        QVERIFY(menu.at(0).toDouble() + menu.at(2).toDouble() <= width);
        QVERIFY(menu.at(1).toDouble() >= 0);
        for (const QJsonValue &value : shown.value(QStringLiteral("textGeometry")).toArray()) {
            const QJsonObject text = value.toObject();
            // Half a pixel is allowed on either side for positions that are not whole numbers. The
            // text itself is the message, so a failure names what runs off the window.
            QVERIFY2(text.value(QStringLiteral("left")).toDouble() >= -0.5
                         && text.value(QStringLiteral("right")).toDouble() <= width + 0.5,
                     qUtf8Printable(text.value(QStringLiteral("text")).toString()));
        }
        QCOMPARE(shot.size(), QSize(360, 720));
        const QImage own(home.filePath(QStringLiteral("code.png")));
        QCOMPARE(own.size(), QSize(width, height));
        // The rows from the window's top to the menu button's lower edge, and two more: a button
        // at 6 that is 40 high gives 48.
        const int toolBar = int(menu.at(1).toDouble() + menu.at(3).toDouble()) + 2;
        // Looks for those rows of the window's own picture in the screenshot; if anything covers
        // them, no position matches and x is -1.
        const QPoint at = shownWhole(shot, own, toolBar);
        QVERIFY2(at.x() >= 0, "the tool bar is not shown whole");
        // The title bar above it, inside the output.
        QVERIFY2(at.y() > 0 && at.x() + width <= 360 && at.y() + height <= 720,
                 qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
    }
};

// The test opens no window itself, so it needs no display; the windows belong to the programs it
// starts.
QTEST_GUILESS_MAIN(TestWayland)
#include "tst_wayland.moc"
