// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <certificatefixtures.h>
#include <singleinstance.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <signal.h>
#include <unistd.h>

namespace {
// A message put together by hand, so that tests can send what encode() would not: four bytes of
// the greeting, the version, the body's length as 32 bits big-endian, then the body. The header is
// thus 9 bytes, and a body of 11 makes a message of 20.
QByteArray frame(quint8 version, const QByteArray &body)
{
    char length[4];
    qToBigEndian<quint32>(quint32(body.size()), length);
    return HandOverProtocol::greeting().left(4) + char(version) + QByteArray(length, 4) + body;
}

// The body of a request: one byte of flags, the number of paths in 16 bits, then for each path its
// length in 16 bits and its bytes. The count is given apart from the list so that it can be wrong.
// One path "/a.pdf" makes 1 + 2 + 2 + 6 = 11 bytes.
QByteArray body(quint8 flags, quint16 count, const QList<QByteArray> &paths)
{
    QByteArray result(1, char(flags));
    char number[2];
    qToBigEndian<quint16>(count, number);
    result.append(number, 2);
    for (const QByteArray &path : paths) {
        qToBigEndian<quint16>(quint16(path.size()), number);
        result.append(number, 2);
        result.append(path);
    }
    return result;
}

// With temporary set, the files are the receiver's to delete, as with --tempfile on the command
// line.
HandOver request(const QStringList &files, bool temporary = false)
{
    HandOver result;
    result.files = files;
    result.temporary = temporary;
    return result;
}
} // namespace

// Lets a HandOver be a column of a test's data table.
Q_DECLARE_METATYPE(HandOver)

// The hand-over between starts, and the real program run as a user would run it twice.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    // A started program together with what it has written to stderr so far.
    struct Program
    {
        QProcess process;
        QByteArray errors;

        // Reading empties the process's buffer, so the output is gathered in errors. Without that,
        // a line seen by one check would be missing for the next, and polling with QTRY_VERIFY
        // could lose it.
        QByteArray log()
        {
            errors += process.readAllStandardError();
            return errors;
        }
    };

    // The binary folder is set at build time. Besides the program itself it holds the variants the
    // tests start by name.
    QString program(const QString &name = QStringLiteral("sanivo")) const
    {
        return QStringLiteral(SANIVO_BINARY_DIR "/bin/") + name;
    }

    // The store's path, from which the names of socket and lock derive. It has to match what the
    // program works out from the XDG_CONFIG_HOME that environment() sets, or the tests would look
    // for the instance in the wrong place.
    QString scope(const QTemporaryDir &home) const
    {
        return home.filePath(QStringLiteral("config")) + QStringLiteral("/sanivorc");
    }

    // Settings and data lie in the test's own folder, so a test starts with an empty store and
    // leaves the user's alone. The cache folder is the shared one.
    QProcessEnvironment environment(const QTemporaryDir &home) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_cache.path());
        env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));
        // The tests compare messages in English, so the tester's own choice of language must not
        // reach the program.
        env.insert(QStringLiteral("LANGUAGE"), QString());
        // "Raised the window" and "Took 1000 files" are looked for in the log, so the category's
        // debug output has to be on.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("sanivo.instance.debug=true"));
        return env;
    }

    // Gives the full path of the file written. A fixture that cannot be written ends the whole
    // run, as later checks would fail for a misleading reason; QVERIFY cannot be used in a
    // function that returns a value.
    QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture");
        }
        return path;
    }

    // The settings file as it is on disk, empty while there is none. Certificates stand in it as
    // Base64, so tests look for that text.
    QByteArray stored(const QTemporaryDir &home) const
    {
        QFile file(home.filePath(QStringLiteral("config/sanivorc")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // True once an instance greets on the socket: it has entered its event loop.
    bool answers(const QString &socketPath) const
    {
        // One limit for connecting and greeting together. Until the program listens, connecting
        // fails and is tried again with a new socket; a socket file left by a killed program fails
        // the same way.
        QDeadlineTimer deadline(40000);
        while (!deadline.hasExpired()) {
            QLocalSocket socket;
            socket.connectToServer(socketPath);
            if (socket.waitForConnected(1000)) {
                // The greeting comes once the event loop runs, after the window is loaded,
                // which takes a while on a busy machine.
                while (socket.bytesAvailable() < 5 && socket.state() == QLocalSocket::ConnectedState
                       && !deadline.hasExpired()) {
                    socket.waitForReadyRead(250);
                }
                // A peer that closes early or sends something else gives false at once, without
                // another try.
                return socket.read(5) == HandOverProtocol::greeting();
            }
            QTest::qWait(50);
        }
        return false;
    }

    // Starts the program that is to be the running window and returns once it answers, so that a
    // later start meets an instance that serves. An empty env stands for the usual environment.
    bool startFirst(Program &first, const QStringList &args, const QTemporaryDir &home,
                    const QProcessEnvironment &env = {})
    {
        first.process.setProcessEnvironment(env.isEmpty() ? environment(home) : env);
        first.process.start(program(), args);
        if (first.process.waitForStarted() && answers(SingleInstance::socketPath(scope(home)))) {
            return true;
        }
        // The failing QVERIFY in the test says only that this was false; the reason goes to the
        // log here.
        qWarning().noquote() << "The first start did not answer:" << first.process.errorString() << first.log();
        return false;
    }

    // Runs a later start to its end and gives its exit code (-1 when it did not end normally).
    int runSecond(const QStringList &args, const QTemporaryDir &home, const QString &workingDirectory = {},
                  QByteArray *errors = nullptr, const QProcessEnvironment &env = {})
    {
        // Blocks this thread until the program ends, without running the event loop. A test that
        // plays the window itself therefore needs runServed(). A program still running after 40
        // seconds gives -1 and is killed when process goes out of scope.
        QProcess process;
        process.setProcessEnvironment(env.isEmpty() ? environment(home) : env);
        process.setWorkingDirectory(workingDirectory);
        process.start(program(), args);
        const bool ended = process.waitForFinished(40000) && process.exitStatus() == QProcess::NormalExit;
        if (errors) {
            *errors = process.readAllStandardError();
        }
        return ended ? process.exitCode() : -1;
    }

    // Runs a later start to its end while this process goes on serving its socket.
    int runServed(const QStringList &args, const QTemporaryDir &home, QByteArray *errors)
    {
        QProcess process;
        process.setProcessEnvironment(environment(home));
        // The loop ends when the program does or after 40 seconds, whichever comes first. While it
        // runs, signals of this process's own server are delivered.
        QEventLoop loop;
        connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &loop, &QEventLoop::quit);
        QTimer::singleShot(40000, &loop, &QEventLoop::quit);
        process.start(program(), args);
        loop.exec();
        *errors = process.readAllStandardError();
        // After a timeout the process is still running, which gives -1 like a crash does.
        return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            ? process.exitCode()
            : -1;
    }

    // SIGKILL, so the program has no chance to tidy up. Waiting for the end makes sure that its
    // locks are released before the next start.
    void stop(QProcess &process)
    {
        process.kill();
        process.waitForFinished();
    }

    // One cache folder for the whole test, so that this process finds the sockets too.
    QTemporaryDir m_cache;

    // Reads the memory in use from Linux's /proc: from a line "VmRSS:   51234 kB" the part after
    // the colon is trimmed and cut at the blank, which gives 51234. -1 when the process or the
    // line is not there.
    qint64 residentKiB(qint64 pid) const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) {
            return -1;
        }
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:")) {
                return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_cache.isValid());
        // SingleInstance::socketPath() is called in this process too and must give the path the
        // started programs use, so the variable is set here as in environment(), before the first
        // test.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    }

    void protocolReadsBack_data()
    {
        QTest::addColumn<HandOver>("request");
        // A blank and a letter outside ASCII check that paths survive the way through UTF-8.
        QTest::newRow("Two temporary files")
            << request({ QStringLiteral("/tmp/a.pdf"), QStringLiteral("/home/ü/b c.txt") }, true);
        QTest::newRow("No files: only raise the window") << request({});
        QStringList most;
        for (int i = 0; i < HandOverProtocol::maxFiles; ++i) {
            // Exactly at the limit: one slash, the filling of maxPathBytes - 5, and four digits.
            // The digits keep the paths apart, so a swapped or repeated one would show.
            most.append(QLatin1Char('/') + QString(HandOverProtocol::maxPathBytes - 5, QLatin1Char('x'))
                        + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')));
        }
        QTest::newRow("1,000 paths of 4 KiB each") << request(most);
    }

    void protocolReadsBack()
    {
        QFETCH(HandOver, request);
        const QByteArray encoded = HandOverProtocol::encode(request);
        // Split anywhere, a request waits for its last byte; two in a row come out one by one.
        for (const int cut : { 1, 4, 9, int(encoded.size()) - 1 }) {
            // The cuts fall after the first byte, before the version, at the end of the 9-byte
            // header and before the last byte. An incomplete request must leave the buffer as it
            // was, since the rest is appended to it.
            QByteArray buffer = encoded.left(cut);
            QCOMPARE(HandOverProtocol::take(buffer, nullptr, nullptr), HandOverProtocol::Status::Incomplete);
            // The rest of the first request and a whole second one, as when both arrive in one
            // read.
            buffer += encoded.mid(cut) + encoded;
            for (int i = 0; i < 2; ++i) {
                HandOver taken;
                QString why;
                QCOMPARE(HandOverProtocol::take(buffer, &taken, &why), HandOverProtocol::Status::Complete);
                QCOMPARE(taken.files, request.files);
                QCOMPARE(taken.temporary, request.temporary);
            }
            // take() removes exactly the bytes of the request it gives back, so nothing is left
            // after two.
            QVERIFY(buffer.isEmpty());
        }
    }

    void protocolRefuses_data()
    {
        QTest::addColumn<QByteArray>("message");
        // A valid body; several rows below spoil one thing about it.
        const QByteArray one = body(0, 1, { "/a.pdf" });
        QTest::newRow("Not a hand-over message") << QByteArrayLiteral("GET / HTTP/1.1\r\n\r\n");
        // One wrong byte is enough: it must be refused at once, not held as the start of something
        // incomplete.
        QTest::newRow("Not a hand-over message, first byte") << QByteArrayLiteral("G");
        QTest::newRow("An unknown version") << frame(2, one);
        // Version and length without a body: the announced 2,147,483,647 bytes must be refused
        // from the header alone, before anything is gathered for them.
        QTest::newRow("A length over the limit, before any body")
            << frame(1, one).left(5) + QByteArray::fromHex("7fffffff");
        // Flags and count need three bytes; this body has one.
        QTest::newRow("A body shorter than its own header") << frame(1, QByteArray(1, '\0'));
        QTest::newRow("Unknown flags") << frame(1, body(0x02, 0, {}));
        QStringList tooMany;
        // Runs up to and including maxFiles, so there is one path too many. encode() writes it
        // regardless; refusing is up to take().
        for (int i = 0; i <= HandOverProtocol::maxFiles; ++i) {
            tooMany.append(QStringLiteral("/a"));
        }
        QTest::newRow("1,001 paths") << HandOverProtocol::encode(request(tooMany));
        // The slash makes it 4,097 bytes, one over the limit.
        QTest::newRow("A path over 4 KiB")
            << HandOverProtocol::encode(request({ QLatin1Char('/') + QString(4096, QLatin1Char('a')) }));
        QTest::newRow("An empty path") << frame(1, body(0, 1, { QByteArray() }));
        QTest::newRow("A relative path") << HandOverProtocol::encode(request({ QStringLiteral("certificate.txt") }));
        QTest::newRow("A URL in place of a path")
            << HandOverProtocol::encode(request({ QStringLiteral("https://example.org/certificate.pdf") }));
        // The length is given because the array would otherwise end at the NUL byte.
        QTest::newRow("A path with a NUL byte") << frame(1, body(0, 1, { QByteArray("/a\0b", 4) }));
        // The bytes FF and FE do not occur in UTF-8.
        QTest::newRow("A path that is not UTF-8") << frame(1, body(0, 1, { "/\xff\xfe" }));
        QTest::newRow("More paths counted than given") << frame(1, body(0, 2, { "/a.pdf" }));
        // frame() writes the length of the shortened body, so the message itself is complete. It
        // is the path that announces 6 bytes where 5 are left.
        QTest::newRow("A path cut short") << frame(1, one.left(one.size() - 1));
        QTest::newRow("Bytes after the last path") << frame(1, one + "x");
    }

    void protocolRefuses()
    {
        QFETCH(QByteArray, message);
        QString why;
        // Malformed, not Incomplete: for a message that can no longer become valid, waiting would
        // have no end. The reason must be given as well.
        QCOMPARE(HandOverProtocol::take(message, nullptr, &why), HandOverProtocol::Status::Malformed);
        QVERIFY(!why.isEmpty());
    }

    // The fault this all is for: a second start must not leave two lists of one file.
    void runningWindowKeepsWhatLaterStartsBring()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray test = Fixtures::test({});
        const QString first = writeFile(files, QStringLiteral("vaccination.txt"), vaccination);
        const QString second = writeFile(files, QStringLiteral("test.txt"), test);

        Program running;
        QVERIFY(startFirst(running, {}, home));
        // A path relative to where the later start runs.
        QCOMPARE(runSecond({ QStringLiteral("vaccination.txt") }, home, files.path()), 0);
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        // The same certificate again, this time by its full path. It must not be stored twice,
        // which the count below checks.
        QCOMPARE(runSecond({ first }, home), 0);
        QCOMPARE(runSecond({ second }, home), 0);
        QTRY_VERIFY(stored(home).contains(test.toBase64()));
        // Counted after the third start's certificate is in: imports are taken in order, so the
        // repeated one has been dealt with by now.
        QCOMPARE(stored(home).count(vaccination.toBase64()), 1);
        // Handed over without --tempfile, the file stays the user's.
        QVERIFY(QFile::exists(first));
        QCOMPARE(running.process.state(), QProcess::Running);
        stop(running.process);
    }

    void temporaryAndFailingFiles()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray recovery = Fixtures::recovery({});
        const QString certificate = writeFile(files, QStringLiteral("recovery.txt"), recovery);
        const QString nonsense = writeFile(files, QStringLiteral("nonsense.txt"), "Not a certificate\n");

        Program running;
        QVERIFY(startFirst(running, {}, home));
        // Exit code 0 although one file holds no certificate: the start answers for handing over,
        // the running window for importing.
        QCOMPARE(runSecond({ QStringLiteral("--tempfile"), certificate, nonsense }, home), 0);
        // Temporary files go whether or not their import worked.
        QTRY_VERIFY(!QFile::exists(certificate) && !QFile::exists(nonsense));
        // Checked without waiting: by the time the file is gone, its certificate must be in the
        // store, or a crash in between would lose it.
        QVERIFY(stored(home).contains(recovery.toBase64()));
        // The failure is reported by the running window, as for a file it opened itself.
        QTRY_VERIFY(running.log().contains("Raised the window"));
        QStringList failures;
        for (const QByteArray &line : running.log().split('\n')) {
            if (line.startsWith("Failed to import")) {
                failures.append(QString::fromUtf8(line));
            }
        }
        // The whole list is compared, so the bad file has to be reported once and the good one not
        // at all.
        QCOMPARE(failures,
                 QStringList { QStringLiteral("Failed to import \"No certificate found in ") + nonsense
                               + QLatin1Char('"') });
        stop(running.process);
    }

    // What the user sees of it: the first window's banner and selector, read by its probe build.
    void handedOverFilesReachTheRunningWindow()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QString certificate = writeFile(files, QStringLiteral("vaccination.txt"), vaccination);
        const QString nonsense = writeFile(files, QStringLiteral("nonsense.txt"), "Not a certificate\n");
        // Gives an empty object while the file is missing or half written, as neither parses. The
        // checks below can therefore poll it.
        const auto report = [&home](const QString &name) {
            QFile file(home.filePath(name + QStringLiteral(".json")));
            return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
        };

        QProcessEnvironment env = environment(home);
        env.insert(QStringLiteral("SANIVO_PROBE_OUT"), home.path());
        // The two until: steps tie the probe to this test: it reports the empty window, holds
        // until the failed import shows, reports, holds until a certificate is in the selector,
        // and reports again. Then it quits by itself.
        env.insert(QStringLiteral("SANIVO_PROBE_STEPS"),
                   QStringLiteral("report:empty;until:errorMessage.visible=true;report:failed;"
                                  "until:certSelector.count=1;report:imported"));
        Program running;
        running.process.setProcessEnvironment(env);
        running.process.start(program(QStringLiteral("sanivo-probe")), QStringList());
        QVERIFY(running.process.waitForStarted() && answers(SingleInstance::socketPath(scope(home))));
        // No file is handed over before the first report is there, as that report is to show the
        // window without the banner.
        QTRY_VERIFY_WITH_TIMEOUT(!report(QStringLiteral("empty")).isEmpty(), 40000);

        const QString banner = QStringLiteral("Certificate could not be imported: No certificate found in ") + nonsense;
        QVERIFY(!report(QStringLiteral("empty")).value(QStringLiteral("texts")).toArray().contains(banner));
        QCOMPARE(runSecond({ nonsense }, home), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!report(QStringLiteral("failed")).isEmpty(), 40000);
        const QJsonObject failed = report(QStringLiteral("failed"));
        QVERIFY2(failed.value(QStringLiteral("texts")).toArray().contains(banner),
                 QJsonDocument(failed).toJson().constData());
        // The failed import has selected nothing.
        QCOMPARE(failed.value(QStringLiteral("selected")).toString(), QString());

        QCOMPARE(runSecond({ certificate }, home), 0);
        QVERIFY(running.process.waitForFinished(40000));
        // The probe ends with 0 only if no step failed, so a hold that timed out shows up here.
        QVERIFY2(running.process.exitCode() == 0, running.log().constData());
        const QJsonObject imported = report(QStringLiteral("imported"));
        QCOMPARE(imported.value(QStringLiteral("selected")).toString(), QString::fromLatin1(vaccination.toBase64()));
        QCOMPARE(imported.value(QStringLiteral("currentIndex")).toInt(), 0);
        // The successful import must not wipe the message about the file that failed before it.
        QVERIFY2(imported.value(QStringLiteral("texts")).toArray().contains(banner),
                 QJsonDocument(imported).toJson().constData());
    }

    void startWithoutFilesRaisesTheRunningWindow()
    {
        QTemporaryDir home;
        Program running;
        QVERIFY(startFirst(running, {}, home));
        // Nothing to hand over is no error: an empty request asks for the window alone.
        QCOMPARE(runSecond({}, home), 0);
        QTRY_VERIFY(running.log().contains("Raised the window"));
        QCOMPARE(running.process.state(), QProcess::Running);
        // Raising the window must not write a settings file.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("config/sanivorc"))));
        stop(running.process);
    }

    void twoStartsAtOnceGiveOneInstance()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray recovery = Fixtures::recovery({});
        QProcess a;
        QProcess b;
        a.setProcessEnvironment(environment(home));
        b.setProcessEnvironment(environment(home));
        // Neither start waits for the other, so either may become the instance. The checks below
        // take whichever ended as the later one.
        a.start(program(), { writeFile(files, QStringLiteral("a.txt"), vaccination) });
        b.start(program(), { writeFile(files, QStringLiteral("b.txt"), recovery) });
        QTRY_VERIFY_WITH_TIMEOUT(a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning, 20000);
        QProcess &ended = a.state() == QProcess::NotRunning ? a : b;
        // Compares addresses to pick the other of the two.
        QProcess &running = &ended == &a ? b : a;
        QCOMPARE(ended.exitStatus(), QProcess::NormalExit);
        // The one that lost has to hand its file to the winner and end with success; its stderr is
        // shown if it did not.
        QVERIFY2(ended.exitCode() == 0, ended.readAllStandardError().constData());
        // Both certificates in one store: neither start has overwritten what the other brought.
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()) && stored(home).contains(recovery.toBase64()));
        QCOMPARE(running.state(), QProcess::Running);
        stop(running);
    }

    void staleLockAndSocketAreTakenOver()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray test = Fixtures::test({});
        const QString socket = SingleInstance::socketPath(scope(home));
        const QString lock = scope(home) + QStringLiteral(".lock");

        Program killed;
        QVERIFY(startFirst(killed, {}, home));
        // In Qt's permission bits 0x0077 covers group and others, so none of them may have access
        // to the socket.
        QCOMPARE(QFile::permissions(socket) & 0x0077, QFileDevice::Permissions());
        stop(killed.process); // SIGKILL: both stay behind
        QVERIFY(QFile::exists(socket));
        QVERIFY(QFile::exists(lock));

        Program next;
        // startFirst() waits for a greeting on the same socket path. The new program must thus
        // have taken the lock and put its own socket in place of the dead one.
        QVERIFY(startFirst(next, { writeFile(files, QStringLiteral("vaccination.txt"), vaccination) }, home));
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        // A third start has to reach the new instance, not trip over what the killed one left.
        QCOMPARE(runSecond({ writeFile(files, QStringLiteral("test.txt"), test) }, home), 0);
        QTRY_VERIFY(stored(home).contains(test.toBase64()));
        stop(next.process);
    }

    void malformedMessageLeavesTheInstanceRunning_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("Garbage") << QByteArrayLiteral("GET / HTTP/1.1\r\n\r\n");
        QTest::newRow("An unknown version") << frame(9, body(0, 0, {}));
        // The first five bytes, magic and version, are right; the length that follows is the
        // largest 32 bits can hold.
        QTest::newRow("A length over the limit") << frame(1, {}).left(5) + QByteArray::fromHex("ffffffff");
        QTest::newRow("A relative path") << HandOverProtocol::encode(request({ QStringLiteral("vaccination.txt") }));
    }

    // Sends the message straight to the socket, past the program's own client. The instance must
    // close the connection, say so in its log, and go on serving.
    void malformedMessageLeavesTheInstanceRunning()
    {
        QFETCH(QByteArray, message);
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        Program running;
        QVERIFY(startFirst(running, {}, home));

        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(scope(home)));
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message);
        QVERIFY(socket.waitForDisconnected(5000));
        QTRY_VERIFY(running.log().contains("Dropped a malformed message"));

        // An ordinary start afterwards shows that the bad message spoiled nothing for the next
        // connection.
        QCOMPARE(runSecond({ writeFile(files, QStringLiteral("vaccination.txt"), vaccination) }, home), 0);
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        QCOMPARE(running.process.state(), QProcess::Running);
        stop(running.process);
    }

    void hungInstanceMakesLaterStartsFail()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QString certificate = writeFile(files, QStringLiteral("vaccination.txt"), vaccination);
        Program running;
        QVERIFY(startFirst(running, {}, home));

        ::kill(pid_t(running.process.processId()), SIGSTOP);
        QByteArray errors;
        // The kernel still accepts connections for a stopped process, so connecting succeeds and
        // just the greeting stays out. The start has to give up by its deadline with exit code 1.
        QCOMPARE(runSecond({ QStringLiteral("--tempfile"), certificate }, home, {}, &errors), 1);
        QVERIFY2(errors.contains("Sanivo is already running but does not answer."), errors.constData());
        ::kill(pid_t(running.process.processId()), SIGCONT);

        // Woken up, the running instance gets nothing of that start.
        QCOMPARE(runSecond({}, home), 0);
        // Once this later request is logged, one left by the start that gave up would have been
        // seen too, which gives the checks below their meaning.
        QTRY_VERIFY(running.log().contains("Raised the window"));
        QVERIFY(!running.log().contains("Took 1 files"));
        // Even with --tempfile the file stays, since nobody has taken it.
        QVERIFY(QFile::exists(certificate));
        QVERIFY(!stored(home).contains(vaccination.toBase64()));
        stop(running.process);
    }

    void slowWindowIsWaitedForStepByStep_data()
    {
        // The delay before the answer to each request in turn, where -1 means no answer. 1,500
        // files go out as one request of 1,000 and one of 500, so two entries are enough.
        QTest::addColumn<QList<int>>("answerAfterMs");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("taken");
        QTest::addColumn<QByteArray>("message");
        // Longer than the deadline of 3 s in all, shorter at each step.
        QTest::newRow("Slow at each step, answering") << QList<int> { 2000, 2000 } << 0 << 1500 << QByteArray();
        // Files already taken cannot be taken back, so a half done hand-over ends with 0 and names
        // the numbers on stderr.
        QTest::newRow("Silent after the first 1,000 files")
            << QList<int> { 0, -1 } << 0 << 1000
            << QByteArrayLiteral(
                   "Sanivo took 1000 of 1500 files, then stopped answering; the others were not imported.");
        // With nothing taken at all, the start has failed.
        QTest::newRow("Silent from the first request")
            << QList<int> { -1 } << 1 << 0 << QByteArrayLiteral("Sanivo is already running but does not answer.");
    }

    // A window that stores a long list answers late; what it took is reported as taken.
    void slowWindowIsWaitedForStepByStep()
    {
        QFETCH(QList<int>, answerAfterMs);
        QFETCH(int, exitCode);
        QFETCH(int, taken);
        QFETCH(QByteArray, message);
        QTemporaryDir home;
        QStringList paths;
        // These files do not exist and need not: the paths alone are passed on and compared.
        for (int i = 0; i < 1500; ++i) {
            paths.append(QStringLiteral("/nowhere/copy-%1.txt").arg(i));
        }

        // Stands in for the running window, answering each request when the table says.
        QLocalServer window;
        const QString path = SingleInstance::socketPath(scope(home));
        // listen() fails where a socket file is left from before.
        QLocalServer::removeServer(path);
        QVERIFY(window.listen(path));
        QStringList received;
        int requests = 0;
        QByteArray buffer;
        QLocalSocket *peer = nullptr;
        connect(&window, &QLocalServer::newConnection, this, [&] {
            peer = window.nextPendingConnection();
            // The greeting comes first, as from the real window; without it a start takes the
            // instance for hung.
            peer->write(HandOverProtocol::greeting());
            connect(peer, &QLocalSocket::readyRead, this, [&] {
                buffer += peer->readAll();
                HandOver request;
                // One read may bring part of a request or more than one, so the buffer is emptied
                // request by request.
                while (HandOverProtocol::take(buffer, &request, nullptr) == HandOverProtocol::Status::Complete) {
                    // A request beyond the end of the table gets -1 as well and stays unanswered.
                    const int delay = answerAfterMs.value(requests++, -1);
                    if (delay >= 0) {
                        // The request is copied, as the loop reuses the variable before the timer
                        // fires. With peer as context the answer is dropped if the connection has
                        // gone.
                        QTimer::singleShot(delay, peer, [&, request] {
                            received += request.files;
                            // A single zero byte tells the start that the request was taken.
                            peer->write(QByteArray(1, '\0'));
                        });
                    }
                }
            });
        });

        QByteArray errors;
        // The server above lives in this process's event loop, which runSecond() would block.
        QCOMPARE(runServed(QStringList { QStringLiteral("--tempfile") } + paths, home, &errors), exitCode);
        // What was answered is the beginning of the list, in its order and without gaps.
        QCOMPARE(received, paths.mid(0, taken));
        if (message.isEmpty()) {
            // After a slow but complete hand-over there is nothing to report.
            QVERIFY2(!errors.contains("Sanivo"), errors.constData());
        } else {
            QVERIFY2(errors.contains(message), errors.constData());
        }
    }

    // A start that stopped waiting keeps its files: the window must not take them after all.
    void requestOfAStartThatGaveUpIsLeftAlone()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray test = Fixtures::test({});
        const QString abandoned = writeFile(files, QStringLiteral("vaccination.txt"), vaccination);
        Program running;
        QVERIFY(startFirst(running, {}, home));

        QLocalSocket socket;
        socket.connectToServer(SingleInstance::socketPath(scope(home)));
        QVERIFY(socket.waitForConnected(5000));
        // Five bytes are the whole greeting: the instance has accepted the connection and is ready
        // for a request.
        while (socket.bytesAvailable() < 5) {
            QVERIFY(socket.waitForReadyRead(5000));
        }
        // A complete and valid request for a temporary file. Had the instance acted on it, the
        // certificate would be stored and the file deleted.
        socket.write(HandOverProtocol::encode(request({ abandoned }, true)));
        QVERIFY(socket.waitForBytesWritten(5000));
        // Hangs up without reading the answer, as a start does whose deadline has passed.
        socket.disconnectFromServer();

        // Imports are taken in order: once the next start's file is in, the first would be too.
        QCOMPARE(runSecond({ writeFile(files, QStringLiteral("test.txt"), test) }, home), 0);
        QTRY_VERIFY(stored(home).contains(test.toBase64()));
        QVERIFY(QFile::exists(abandoned));
        QVERIFY(!stored(home).contains(vaccination.toBase64()));
        stop(running.process);
    }

    void testModeRunsOnItsOwn()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray recovery = Fixtures::recovery({});
        Program running;
        QVERIFY(startFirst(running, {}, home));

        QProcess alone;
        alone.setProcessEnvironment(environment(home));
        // A build that lists its rows on stderr and ends by itself. It runs in the same home as
        // the open window, so without test mode it would hand its file over instead.
        alone.start(program(QStringLiteral("sanivo-quits")),
                    { QStringLiteral("--testmode"), writeFile(files, QStringLiteral("recovery.txt"), recovery) });
        QVERIFY(alone.waitForFinished(20000));
        QCOMPARE(alone.exitCode(), 0);
        // Its own window: the four samples and the file.
        QCOMPARE(alone.readAllStandardError().count("qml: row: "), 5);
        // Neither program has written the store: the window was given nothing, and test mode keeps
        // its certificates to itself.
        QVERIFY(!QFile::exists(home.filePath(QStringLiteral("config/sanivorc"))));
        stop(running.process);
    }

    void withoutRuntimeFolderAPrivateOneOfOurs_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("XDG_RUNTIME_DIR unset") << true;
        QTest::newRow("XDG_RUNTIME_DIR open to others") << false;
    }

    // Another user's folder where the temporary one would be: the socket is in our cache folder.
    void withoutRuntimeFolderAPrivateOneOfOurs()
    {
        QFETCH(bool, unset);
        QTemporaryDir home;
        QTemporaryDir temp;
        QTemporaryDir files;
        QProcessEnvironment env = environment(home);
        // Points the program's temporary folder at one where the name it might use is already
        // taken.
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        if (unset) {
            env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        } else {
            const QString open = home.filePath(QStringLiteral("runtime"));
            QVERIFY(QDir().mkdir(open));
            // Others may read and enter this folder, so it is not private and must not be used for
            // the socket.
            QVERIFY(QFile::setPermissions(open,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther));
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), open);
        }
        // The name carries the user's number, as the program's own folder would. It is open to
        // everybody, which stands in for a folder somebody else has made.
        const QString hostile = temp.filePath(QStringLiteral("sanivo-%1").arg(::getuid()));
        QVERIFY(QDir().mkdir(hostile));
        QVERIFY(QFile::setPermissions(hostile, QFileDevice::Permissions(0x7777)));
        const QString folder = m_cache.filePath(QStringLiteral("sanivo-instance"));
        const QByteArray vaccination = Fixtures::vaccination({});

        Program running;
        QVERIFY(startFirst(running, {}, home, env));
        // The folder used instead must give group and others no access.
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
        // Nothing was put into the open folder, not even for a moment that left a trace.
        QVERIFY(QDir(hostile).isEmpty());
        QCOMPARE(
            runSecond({ writeFile(files, QStringLiteral("vaccination.txt"), vaccination) }, home, {}, nullptr, env), 0);
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        stop(running.process);
    }

    // Two windows that cannot find each other (here: other cache folders, no runtime folder) still
    // never both write one store: the later start fails openly and writes nothing.
    void unreachableInstanceStillKeepsTheStore()
    {
        QTemporaryDir home;
        QTemporaryDir otherCache;
        QTemporaryDir files;
        QProcessEnvironment env = environment(home);
        // Without a runtime folder the socket's place depends on the cache folder, which differs
        // below. The store, and with it the lock, stays the same.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray test = Fixtures::test({});

        Program running;
        QVERIFY(startFirst(running, { writeFile(files, QStringLiteral("a.txt"), vaccination) }, home, env));
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        // The running program has its own copy of the environment; this changes it for the next
        // start alone.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), otherCache.path());
        const QString certificate = writeFile(files, QStringLiteral("test.txt"), test);
        QByteArray errors;
        // The later start finds the lock taken and no socket to talk to. It has to fail like one
        // facing a hung window, since going on would mean two writers.
        QCOMPARE(runSecond({ QStringLiteral("--tempfile"), certificate }, home, {}, &errors, env), 1);
        QVERIFY2(errors.contains("Sanivo is already running but does not answer."), errors.constData());
        // Not imported, so the temporary file must still be there.
        QVERIFY(QFile::exists(certificate));
        QVERIFY(!stored(home).contains(test.toBase64()));
        QVERIFY(stored(home).contains(vaccination.toBase64()));
        QCOMPARE(running.process.state(), QProcess::Running);
        stop(running.process);
    }

    // Where the file system has no flock(), a lock file stands in: still one window per store,
    // and one left by a killed window is taken over.
    void withoutFlockOneWindowStillKeepsTheStore()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        QProcessEnvironment env = environment(home);
        // Loads a library whose flock() fails with ENOLCK, so the program has to turn to its lock
        // file.
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(SANIVO_NOFLOCK));
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray test = Fixtures::test({});
        const QByteArray recovery = Fixtures::recovery({});

        Program killed;
        QVERIFY(startFirst(killed, { writeFile(files, QStringLiteral("a.txt"), vaccination) }, home, env));
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        QByteArray errors;
        QCOMPARE(runSecond({ writeFile(files, QStringLiteral("b.txt"), test) }, home, {}, &errors, env), 0);
        QTRY_VERIFY(stored(home).contains(test.toBase64()));
        // Locking must have worked by the other way; going on without a lock would have left this
        // message.
        QVERIFY2(!killed.log().contains("Cannot take the store's lock"), killed.log().constData());
        stop(killed.process);
        // The file outlives the killed program. The next start has to notice that its owner is
        // dead, or the store would stay locked for good.
        QVERIFY(QFile::exists(scope(home) + QStringLiteral(".lock.pid")));

        Program next;
        QVERIFY(startFirst(next, { writeFile(files, QStringLiteral("c.txt"), recovery) }, home, env));
        QTRY_VERIFY(stored(home).contains(recovery.toBase64()));
        // Taking over keeps what the killed window had stored, without doubling it.
        QCOMPARE(stored(home).count(vaccination.toBase64()), 1);
        QVERIFY(stored(home).contains(test.toBase64()));
        stop(next.process);
    }

    // More than one request's worth: each is answered before its files are imported.
    void manyFilesAreAllHandedOver()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        const QByteArray vaccination = Fixtures::vaccination({});
        const QByteArray last = Fixtures::test({});
        QStringList paths;
        // 1,499 copies of one certificate and a different one at the end: its arrival in the store
        // shows that the rest have had their turn.
        for (int i = 0; i < 1499; ++i) {
            paths.append(writeFile(files, QStringLiteral("copy-%1.txt").arg(i), vaccination));
        }
        paths.append(writeFile(files, QStringLiteral("last.txt"), last));

        Program running;
        QVERIFY(startFirst(running, {}, home));
        QByteArray errors;
        QVERIFY2(runSecond(QStringList { QStringLiteral("--tempfile") } + paths, home, {}, &errors) == 0,
                 errors.constData());
        QTRY_VERIFY_WITH_TIMEOUT(stored(home).contains(last.toBase64()), 60000);
        QVERIFY(stored(home).contains(vaccination.toBase64()));
        // With --tempfile the instance deletes the files, and none of the 1,500 may be left over.
        QTRY_VERIFY(QDir(files.path()).isEmpty());
        // 1,000 is the limit of a request, so the list arrives as 1,000 and 500.
        QVERIFY(running.log().contains("Took 1000 files") && running.log().contains("Took 500 files"));
        stop(running.process);
    }

    // Starts that send half a large request and stop: what the instance holds stays bounded,
    // and once they are gone a start is taken as usual.
    void halfSentRequestsStayBounded()
    {
        QTemporaryDir home;
        QTemporaryDir files;
        Program running;
        QVERIFY(startFirst(running, {}, home));
        const qint64 before = residentKiB(running.process.processId());
        QVERIFY(before > 0);

        char length[4];
        // Announces 4,000,000 bytes, below what 1,000 paths of 4 KiB need and so a length that is
        // accepted, but sends just 3,145,728. The instance has to hold them and wait for the rest.
        qToBigEndian<quint32>(4000000, length);
        const QByteArray header = HandOverProtocol::greeting() + QByteArray(length, 4);
        const QByteArray part = QByteArray(3 * 1024 * 1024, 'x');
        std::vector<std::unique_ptr<QLocalSocket>> sockets;
        int refused = 0;
        // Thirty times 3 MiB would be 90 MiB if the instance kept them all, well above the 64 MiB
        // checked below.
        for (int i = 0; i < 30; ++i) {
            auto socket = std::make_unique<QLocalSocket>();
            socket->connectToServer(SingleInstance::socketPath(scope(home)));
            QVERIFY(socket->waitForConnected(5000));
            socket->write(header + part);
            socket->waitForBytesWritten(200);
            // An accepted connection is greeted, so it has something to read. One that has nothing
            // to read and is no longer connected was turned away.
            if (!socket->waitForReadyRead(2000) && socket->state() != QLocalSocket::ConnectedState) {
                ++refused;
            }
            sockets.push_back(std::move(socket));
        }
        // Lets the instance finish reading before its memory is measured.
        QTest::qWait(500);
        const qint64 during = residentKiB(running.process.processId());
        QVERIFY2(during - before < 64 * 1024, qPrintable(QStringLiteral("%1 KiB more").arg(during - before)));
        // At most maxConnections may be held at a time, so the others of the thirty have to be
        // refused.
        QVERIFY2(refused >= 30 - HandOverProtocol::maxConnections, qPrintable(QString::number(refused)));
        QTRY_VERIFY(running.log().contains("Refused a connection: busy"));

        // Closes the connections, which must free their places and what was held for them.
        sockets.clear();
        const QByteArray vaccination = Fixtures::vaccination({});
        // Tried again until it works: the instance may need a moment to notice the closed
        // connections, and a start that comes before that is refused as busy. Each try writes the
        // same file anew.
        QTRY_COMPARE_WITH_TIMEOUT(runSecond({ writeFile(files, QStringLiteral("vaccination.txt"), vaccination) }, home),
                                  0, 20000);
        QTRY_VERIFY(stored(home).contains(vaccination.toBase64()));
        QCOMPARE(running.process.state(), QProcess::Running);
        stop(running.process);
    }
};

// This process needs no display of its own; the windows belong to the programs it starts.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
