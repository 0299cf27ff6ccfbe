// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <certificatefixtures.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

// Runs the real program end to end, each time on a private configuration.
class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Tests that need a differently built variant pass its name, as with sanivo-quits and
    // sanivo-brokenroot; all others get the normal program.
    QString program(const QString &name = QStringLiteral("sanivo")) const
    {
        // The directory macro must expand to a string literal, since it is joined with "/bin/" at
        // compile time.
        return QStringLiteral(SANIVO_BINARY_DIR "/bin/") + name;
    }

    // Starts from the environment of the test run and overrides what would let user data or
    // desktop settings leak in. The result is a copy, so a test may add or remove variables before
    // handing it to its process. The paths point into home, which must outlive the process because
    // its destructor deletes the folder.
    QProcessEnvironment environment(const QTemporaryDir &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        // The program variants share one application name, so Qt's cache of
        // compiled documents could hand one variant another's root document.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
        // Lets the program start on machines without a display; withoutDisplay() takes this
        // setting out again.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        // The tests compare English text, which an inherited list of preferred languages could
        // have translated.
        env.insert(QStringLiteral("LANGUAGE"), QString());
        // Inherited rules could silence the qml messages that rowsShown() reads.
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        return env;
    }

    // Returns the full path, ready to be passed as a program argument. The file lives as long as
    // dir does. A failure ends the whole test run through qFatal(), so callers need not check the
    // result.
    QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, or a test would go on with a truncated fixture.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture");
        }
        return path;
    }

    // Reads the configuration below the XDG_CONFIG_HOME set in environment(). A missing or
    // unreadable file gives an empty array, so a search for a payload in it simply fails.
    QByteArray storedEntry(const QTemporaryDir &home) const
    {
        QFile file(home.filePath(QStringLiteral("config/sanivorc")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Starts the program and waits until it is up; the caller stops it.
    bool startRunning(QProcess &process, const QStringList &args, const QTemporaryDir &home)
    {
        // The environment is only taken into account when set before start().
        process.setProcessEnvironment(environment(home));
        process.start(program(), args);
        if (!process.waitForStarted()) {
            return false;
        }
        // Running two seconds after start means it came up and entered its event loop.
        return !process.waitForFinished(2000) && process.state() == QProcess::Running;
    }

    // Runs the program to its end; false when it did not end in time.
    bool runToEnd(QProcess &process, const QString &name, const QStringList &args, const QTemporaryDir &home)
    {
        // A program ended by a signal also gives false, but the exit code is left for the caller
        // to compare, since some tests expect one other than 0.
        process.setProcessEnvironment(environment(home));
        process.start(program(name), args);
        return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit;
    }

    // kill() sends SIGKILL, which the program cannot catch, so whatever a test finds on disk
    // afterwards was written or deleted while it was still running. Waiting for the end keeps the
    // tests from looking at files while the process still exists.
    void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished();
    }

private Q_SLOTS:
    // Each row pairs the arguments with pieces of text that must all appear somewhere in the
    // standard output, in any order.
    void standardOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("help lists our options")
            << QStringList { QStringLiteral("--help") }
            << QStringList { QStringLiteral("--testmode"),      QStringLiteral("Show with test data"),
                             QStringLiteral("--tempfile"),      QStringLiteral("Input file is a temporary file"),
                             QStringLiteral("File to import."), QStringLiteral("--author"),
                             QStringLiteral("--license") };
        QTest::newRow("version") << QStringList { QStringLiteral("--version") }
                                 << QStringList { QStringLiteral("sanivo 23.03.70") };
        QTest::newRow("author") << QStringList { QStringLiteral("--author") }
                                << QStringList { QStringLiteral("Maintainer"),
                                                 QStringLiteral("developers@sanivo.org") };
        QTest::newRow("license") << QStringList { QStringLiteral("--license") }
                                 << QStringList { QStringLiteral("GNU General Public License") };
    }

    void standardOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, expected);
        QTemporaryDir home;
        QProcess process;
        process.setProcessEnvironment(environment(home));
        process.start(program(), args);
        QVERIFY(process.waitForFinished(20000));
        // The exit code only means something after a normal exit, so this is compared first.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString &text : expected) {
            QVERIFY2(out.contains(text), qPrintable(text + QStringLiteral(" missing in: ") + out));
        }
    }

    // Over SSH or on a text console: no display at all, and no platform chosen.
    void withoutDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        QTest::newRow("help") << QStringList { QStringLiteral("--help") } << 0 << QStringLiteral("--testmode");
        QTest::newRow("version") << QStringList { QStringLiteral("--version") } << 0 << QStringLiteral("sanivo 23.");
        QTest::newRow("unknown option") << QStringList { QStringLiteral("--no-such-option") } << 1
                                        << QStringLiteral("Unknown option 'no-such-option'");
        // Test mode needs a window, so unlike the help and version rows this must end with code 1
        // and a message naming both variables.
        QTest::newRow("a real start") << QStringList { QStringLiteral("--testmode") } << 1
                                      << QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY");
    }

    void withoutDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QTemporaryDir home;
        QProcessEnvironment env = environment(home);
        // The offscreen platform from environment() has to go as well as the display variables, or
        // the program would start without needing a display.
        for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND" }) {
            env.remove(QString::fromLatin1(name));
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program(), args);
        QVERIFY(process.waitForFinished(20000));
        // The rows do not say which stream the text belongs to, so both are searched together.
        const QString out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(out));
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(out.contains(output), qPrintable(out));
    }

    // A file that cannot be opened must not keep the program from starting, which startRunning()
    // checks, and must be reported exactly once: no warning fails the final comparison just as two
    // would.
    void missingFileStartsWithOneWarning()
    {
        QTemporaryDir home;
        QProcess process;
        QVERIFY(startRunning(process, { QStringLiteral("/does/not/exist.pdf") }, home));
        stop(process);
        const QStringList lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        int warnings = 0;
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("Failed to import"))) {
                ++warnings;
                QVERIFY2(line.contains(QLatin1String("Could not open file: /does/not/exist.pdf")), qPrintable(line));
            }
        }
        QCOMPARE(warnings, 1);
    }

    // With --tempfile, both inputs must be gone, including the one that holds no certificate. The
    // valid one must have reached the configuration, so its content is not lost with the file.
    void tempfilesAreDeleted()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray payload = Fixtures::vaccination({});
        const QString certificate = writeFile(files, QStringLiteral("certificate.txt"), payload);
        const QString nonsense = writeFile(files, QStringLiteral("nonsense.txt"), "Not a certificate\n");
        QProcess process;
        QVERIFY(startRunning(process, { QStringLiteral("--tempfile"), certificate, nonsense }, home));
        stop(process);
        QVERIFY(!QFile::exists(certificate));
        QVERIFY(!QFile::exists(nonsense));
        // The configuration holds the payload in Base64, so the raw bytes are encoded before
        // searching.
        QVERIFY(storedEntry(home).contains(payload.toBase64()));
    }

    // The entry must already be on disk when the process is killed, because nothing can be saved
    // on exit. Without --tempfile the input file has to stay.
    void killedRightAfterImportKeepsIt()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray payload = Fixtures::test({});
        const QString certificate = writeFile(files, QStringLiteral("test.txt"), payload);
        QProcess process;
        QVERIFY(startRunning(process, { certificate }, home));
        stop(process); // SIGKILL: no destructor runs
        QVERIFY(storedEntry(home).contains(payload.toBase64()));
        QVERIFY(QFile::exists(certificate));
    }

    void temporaryFoldersGoOnSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGPIPE") << int(SIGPIPE);
    }

    // Test mode keeps the trust lists added in it in a temporary folder for the run.
    void temporaryFoldersGoOnSignals()
    {
        QFETCH(int, signal);
        QTemporaryDir home;
        QTemporaryDir temp;
        QProcess process;
        QProcessEnvironment env = environment(home);
        // Moves the temporary folders of the program into a private directory, so that made()
        // cannot pick up those of another running instance.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        process.setProcessEnvironment(env);
        process.start(program(), { QStringLiteral("--testmode") });
        QVERIFY(process.waitForStarted());
        // Lists the directory anew on each call, so the same check serves before and after the
        // signal.
        const auto made = [&temp] {
            return QDir(temp.path()).entryList({ QStringLiteral("sanivo-*") }, QDir::Dirs | QDir::Hidden);
        };
        // Without first seeing a folder, the final check for none would also pass if the program
        // had never made one.
        QTRY_VERIFY_WITH_TIMEOUT(!made().isEmpty(), 20000);
        // Up and in its event loop, then the signal.
        QVERIFY(!process.waitForFinished(2000));
        ::kill(pid_t(process.processId()), signal);
        // The process was still running a moment ago, so this waits for the end brought about by
        // the signal.
        QVERIFY(process.waitForFinished(20000));
        // QProcess reports CrashExit for a process ended by a signal. The program must therefore
        // still die from the signal after removing its folders, not turn it into an ordinary exit.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // Comparing lists instead of testing for emptiness prints the names of leftover folders on
        // failure.
        QCOMPARE(made(), QStringList());
    }

    // Picks the row messages out of the standard error, in the order printed. Reading empties the
    // buffer, so a second call for the same process finds nothing. QtTest does not run this as a
    // test, although it stands among the slots, because it takes a parameter and returns a value.
    QStringList rowsShown(QProcess &process) const
    {
        QStringList rows;
        const auto lines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1String("qml: row: "))) {
                // The prefix is 10 characters long, so "qml: row: Recovery (Erika Mustermann)"
                // becomes "Recovery (Erika Mustermann)".
                rows.append(line.mid(10));
            }
        }
        return rows;
    }

    // The same path is given twice in one run; comparing the whole list catches a second row as
    // well as a wrong title.
    void sameFileTwiceAddsOneRow()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray payload = Fixtures::recovery({});
        const QString certificate = writeFile(files, QStringLiteral("recovery.txt"), payload);
        QProcess process;
        QVERIFY(runToEnd(process, QStringLiteral("sanivo-quits"), { certificate, certificate }, home));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(rowsShown(process), QStringList { QStringLiteral("Recovery (Erika Mustermann)") });
        QVERIFY(storedEntry(home).contains(payload.toBase64()));
    }

    // The imported certificate must be listed together with the test data, while the configuration
    // stays untouched.
    void testModeShowsImportsWithoutStoring()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QString certificate = writeFile(files, QStringLiteral("recovery.txt"), Fixtures::recovery({}));
        QProcess process;
        QVERIFY(runToEnd(process, QStringLiteral("sanivo-quits"), { QStringLiteral("--testmode"), certificate }, home));
        QCOMPARE(process.exitCode(), 0);
        const QStringList rows = rowsShown(process);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.first(), QStringLiteral("Vaccination 2/2 (Erika Mustermann)"));
        QVERIFY(rows.contains(QStringLiteral("Recovery (Erika Mustermann)")));
        // Checks for the file itself, since storedEntry() would give the same empty result for a
        // missing file and an empty one.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("config/sanivorc"))));
    }

    // Even when the program fails to come up, a certificate given on the command line must have
    // been stored before it exits.
    void brokenRootExitsWithMinusOneAfterStoring()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray payload = Fixtures::vaccination({});
        const QString certificate = writeFile(files, QStringLiteral("certificate.txt"), payload);
        QProcess process;
        QVERIFY(runToEnd(process, QStringLiteral("sanivo-brokenroot"), { certificate }, home));
        // Unix keeps only the low eight bits of an exit code, so -1 arrives as 255.
        QCOMPARE(process.exitCode(), 255);
        QVERIFY(storedEntry(home).contains(payload.toBase64()));
    }
};

// Creates only a QCoreApplication, so the test itself needs no display; the programs it starts get
// their platform from environment().
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
