// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trustupdater.h"

#include <certificatefixtures.h>
#include <orvotrustlists.h>
#include <schemefixtures.h>
#include <trustlistfixtures.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Holds a snapshot and its signature that verify against the anchor built into the program. The
// tests cannot make such a pair themselves, so the failing cases are altered copies of it.
const QString sampleDir = QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/trust-sources/vci");

// A missing file and an empty one both give an empty array. Callers that need the content check
// for that, as initTestCase() does, or compare with bytes that are not empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the test server does for a path.
struct Route
{
    // What is sent after the headers, or the target address for Redirect. Missing and Silent
    // ignore it.
    QByteArray body;
    enum Mode
    {
        Whole,
        CutShort, ///< states the full length, sends half and closes
        NoLength, ///< no Content-Length: the body ends when the connection does
        Silent, ///< never answers
        Redirect, ///< body is the Location
        // Whole is the default, so Route { bytes } is enough for a normal answer and only the odd
        // cases name a mode.
        Missing,
    } mode
        = Whole;
};

// HTTPS on 127.0.0.1 with a certificate of a throw-away CA.
class TestServer : public QTcpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    // Looked up for each request by the path alone, so a test can change an answer between two
    // updates while the server keeps listening.
    QHash<QByteArray, Route> routes;
    QList<QSslSocket *> silent;

protected:
    // Takes the raw connection and starts TLS on it. The socket is served entirely by the handlers
    // connected here and is never queued, so nextPendingConnection() would not return it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Certificate and key have to be in place before startServerEncryption(), which uses them
        // in the handshake.
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        // A request can arrive in several pieces, so they are collected here. The lambda holds the
        // buffer, which therefore lives as long as the connection of the signal.
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            // An empty line ends the headers. Until it has arrived the path might be incomplete,
            // so nothing is answered yet.
            if (!request->contains("\r\n\r\n")) {
                return;
            }
            // The second word of the request line: "GET /vci.json HTTP/1.1" gives "/vci.json".
            // With no second word value() returns an empty path, which has no route and is
            // answered with 404.
            const QByteArray path = request->split(' ').value(1);
            request->clear();
            answer(socket, routes.value(path, Route { QByteArray(), Route::Missing }));
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    // Sends the answer the route asks for and then closes, which the Connection header announces.
    // Silent is the exception and leaves through its own return.
    void answer(QSslSocket *socket, const Route &route)
    {
        switch (route.mode) {
        case Route::Missing:
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Route::Silent:
            silent.append(socket);
            // Returning here skips the closing below. A closed connection would be an error the
            // client sees at once, and the test for the time limit needs one that stays open
            // without a word.
            return;
        case Route::Redirect:
            socket->write("HTTP/1.1 302 Found\r\nLocation: " + route.body
                          + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Route::NoLength:
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
            socket->write(route.body);
            break;
        case Route::CutShort:
            // States more than it sends: for a body of 1000 bytes the header says 1000, and 500
            // follow before the connection closes. Only the comparison of the two reveals the
            // loss.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(route.body.size())
                          + "\r\nConnection: close\r\n\r\n");
            socket->write(route.body.left(route.body.size() / 2));
            break;
        case Route::Whole:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(route.body.size())
                          + "\r\nConnection: close\r\n\r\n");
            socket->write(route.body);
            break;
        }
        // Closes only after the data still waiting has been written, so the writes above are not
        // lost.
        socket->disconnectFromHost();
    }
};

// Runs openssl in the given directory, so the arguments can use bare file names. False covers a
// program that cannot be started, one that takes over 30 seconds, a crash and an exit code other
// than 0.
bool run(const QStringList &arguments, const QString &directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

// Needed to pass a Route through a test data column. It has to stand at global scope, after the
// type and before the first addColumn<Route>() or QFETCH.
Q_DECLARE_METATYPE(Route)

// The trust lists fetched when asked, end to end against a local HTTPS server.
class TestTrustUpdate : public QObject
{
    Q_OBJECT

    QTemporaryDir m_keys;
    // One server for all tests. It lives in the same thread as the updater, so it only answers
    // while a test runs the event loop, as finished.wait() does.
    TestServer m_server;
    QByteArray m_snapshot;
    QByteArray m_signature;
    std::unique_ptr<QTemporaryDir> m_user;
    QTemporaryDir m_noShipped;

    // The port is known only once the server listens, since the system picks a free one. The
    // default host is the address named in the server's certificate; under another name the TLS
    // check would fail.
    QUrl url(const QByteArray &path, const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QUrl(QStringLiteral("https://%1:%2%3").arg(host).arg(m_server.serverPort()).arg(QLatin1String(path)));
    }

    // Runs one update of the SMART snapshot and the WHO list as the routes serve them.
    QString update(bool *ok = nullptr, int timeoutMs = 10000)
    {
        // A new updater for each call, so two updates in one test share nothing but the files in
        // the update folder, as two program runs would.
        TrustUpdater updater;
        updater.setSources(
            { { QStringLiteral("vci"), QStringLiteral("vci_snapshot.json"), url("/vci.json"), url("/vci.sig") },
              { QStringLiteral("who"), QStringLiteral("who-did.json"), url("/did.json"), {} } });
        updater.setTimeout(timeoutMs);
        // Made before update() starts, so a result that comes at once is not missed.
        QSignalSpy finished(&updater, &TrustUpdater::finished);
        updater.update();
        // Longer than the 10 seconds the updater allows itself by default, so its own time limit
        // strikes first. Without a result *ok is left as it was, which is why callers preset it to
        // the opposite of what they expect.
        if (!finished.wait(30000)) {
            return QStringLiteral("no result");
        }
        if (ok) {
            *ok = finished.at(0).at(0).toBool();
        }
        return updater.message();
    }

    // Asks for the update folder on every call, because init() sets another user folder for each
    // test.
    QString updated(const QString &name) const { return QDir(OrvoTrustLists::updateFolder()).filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        m_snapshot = readFile(sampleDir + QStringLiteral("/vci_snapshot.json"));
        m_signature = readFile(sampleDir + QStringLiteral("/vci_snapshot.sig"));
        // Stops the whole run with the folder's name when the samples cannot be read, instead of
        // letting every test fail with a puzzling message.
        QVERIFY2(!m_snapshot.isEmpty() && !m_signature.isEmpty(), qPrintable(sampleDir));
        // Shared by both keys. With -nodes they are written without a passphrase, so nothing
        // prompts and QSslKey can read them as they are.
        const QStringList ec { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                               QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes") };
        // The order of the three openssl calls matters: first the self-signed CA, then the
        // server's key and request, then the signing, which needs the files of both.
        QVERIFY(run(QStringList { QStringLiteral("req"), QStringLiteral("-x509") } + ec
                        + QStringList { QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                        QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=Throw-away test CA") },
                    m_keys.path()));
        QVERIFY(run(QStringList { QStringLiteral("req") } + ec
                        + QStringList { QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                        QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                        QStringLiteral("/CN=127.0.0.1") },
                    m_keys.path()));
        QFile extensions(m_keys.filePath(QStringLiteral("san.cnf")));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        // The client connects to an IP address, so the certificate has to name that address as an
        // alternative name. Signing a request with openssl x509 does not add it by itself, hence
        // the separate file for -extfile.
        extensions.write("subjectAltName=IP:127.0.0.1\n");
        extensions.close();
        QVERIFY(run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                      QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                      QStringLiteral("san.cnf"), QStringLiteral("-out"), QStringLiteral("server.pem") },
                    m_keys.path()));
        m_server.certificate = QSslCertificate(readFile(m_keys.filePath(QStringLiteral("server.pem"))));
        m_server.key = QSslKey(readFile(m_keys.filePath(QStringLiteral("server.key"))), QSsl::Ec);
        QVERIFY(!m_server.certificate.isNull());
        QVERIFY(!m_server.key.isNull());
        // Comes after certificate and key are set, so every connection finds them. No port is
        // given, so the system chooses a free one and test runs side by side do not collide.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        // The throw-away CA counts as one of the system's.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(m_keys.filePath(QStringLiteral("ca.pem"))));
        // Applies to connections made from now on, so it has to be in place before the first
        // updater connects. Without it every download would fail on the unknown issuer.
        QSslConfiguration::setDefaultConfiguration(tls);
        OrvoTrustLists::setShippedFolder(m_noShipped.path());
    }

    void init()
    {
        m_user = std::make_unique<QTemporaryDir>();
        OrvoTrustLists::setUserFolder(m_user->path());
        // Tests replace single routes. Clearing and filling them again gives each test, and each
        // data row, the three good answers to start from.
        m_server.routes.clear();
        m_server.routes.insert("/vci.json", { m_snapshot });
        m_server.routes.insert("/vci.sig", { m_signature });
        m_server.routes.insert(
            "/did.json",
            { TrustListFixtures::whoDid({ TrustListFixtures::WhoEntry { Fixtures::signerCertificateDer() } }) });
    }

    void cleanupTestCase()
    {
        OrvoTrustLists::setShippedFolder({});
        OrvoTrustLists::setUserFolder({});
    }

    void fetchesCheckedListsAndUsesThem()
    {
        bool ok = false;
        // The WHO list contributes 1 signer, as the tests in which only that list arrives show,
        // which leaves 961 for the snapshot.
        QCOMPARE(update(&ok), QStringLiteral("Trust lists updated: 962 signers"));
        QVERIFY(ok);
        QCOMPARE(readFile(updated(QStringLiteral("vci_snapshot.json"))), m_snapshot);
        QCOMPARE(readFile(updated(QStringLiteral("vci_snapshot.sig"))), m_signature);
        // The Qt permission flags are hexadecimal digits, not octal ones: 0x0070 is the group,
        // 0x0007 everyone else. The result must be empty, so only the owner has access.
        QCOMPARE(QFile(updated(QStringLiteral("vci_snapshot.json"))).permissions() & 0x0077,
                 QFileDevice::Permissions());
        // The refreshed snapshot verifies against the shipped anchor; the WHO list is used as placed.
        QHash<QString, OrvoTrustLists::Entry> builtIn;
        for (const auto &entry : OrvoTrustLists::list()) {
            if (entry.builtIn && entry.used()) {
                builtIn.insert(QFileInfo(entry.path).fileName(), entry);
            }
        }
        // The two fetched lists and one more used entry that comes without a download. Keys are
        // file names, so two entries with the same name would count once.
        QCOMPARE(builtIn.keys().size(), 3);
        QCOMPARE(builtIn.value(QStringLiteral("vci_snapshot.json")).verification(), OrvoTrustLists::Verified);
        QCOMPARE(QFileInfo(builtIn.value(QStringLiteral("vci_snapshot.json")).signatureFile).canonicalFilePath(),
                 QFileInfo(updated(QStringLiteral("vci_snapshot.sig"))).canonicalFilePath());
        // Used although nothing vouches for its publisher. The filter above has already required
        // used(), so this check pins down that both hold together.
        QCOMPARE(builtIn.value(QStringLiteral("who-did.json")).verification(), OrvoTrustLists::Unverified);

        // The same again is not newer: nothing is replaced.
        QCOMPARE(update(&ok), QStringLiteral("Trust lists are up to date."));
        QVERIFY(ok);
    }

    // A list without a time stamp of its own replaces the copy there only when it differs from it.
    void undatedListReplacedWhenChanged()
    {
        auto undated = [](const QVector<QByteArray> &signers) {
            QVector<TrustListFixtures::WhoEntry> entries;
            for (const QByteArray &der : signers) {
                entries.append(TrustListFixtures::WhoEntry { der });
            }
            QJsonObject did = QJsonDocument::fromJson(TrustListFixtures::whoDid(entries)).object();
            // The proof is the part that carries the time stamp. Without it the updater cannot
            // tell which copy is newer and has to compare the content.
            did.remove(QStringLiteral("proof"));
            return QJsonDocument(did).toJson();
        };
        // Makes the snapshot fail in every update of this test, so the messages speak of the WHO
        // list alone. This is also why they go on after the line break, with the reason for the
        // snapshot.
        m_server.routes.insert("/vci.sig", { {}, Route::Missing });
        const QByteArray first = undated({ Fixtures::signerCertificateDer() });
        m_server.routes.insert("/did.json", { first });
        QVERIFY(update().startsWith(QStringLiteral("Trust lists updated: 1 signer\n")));
        // Same bytes, so the copy stays. With one source unchanged and the other failed, nothing
        // was updated and the message starts differently.
        QVERIFY(update().startsWith(QStringLiteral("Trust lists not updated: ")));
        QCOMPARE(readFile(updated(QStringLiteral("who-did.json"))), first);

        const QByteArray second = undated({ Fixtures::signerCertificateDer(), TrustListFixtures::listSignerDer() });
        m_server.routes.insert("/did.json", { second });
        QVERIFY(update().startsWith(QStringLiteral("Trust lists updated: 2 signers\n")));
        QCOMPARE(readFile(updated(QStringLiteral("who-did.json"))), second);
    }

    void failureKeepsWhatWasThere_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<QString>("reason");

        QByteArray badSignature = m_signature;
        // Flips the lowest bit of one byte near the end. The length stays the same, so only the
        // check of the signature can notice it.
        badSignature[badSignature.size() - 5] = char(badSignature.at(badSignature.size() - 5) ^ 0x01);
        QByteArray changed = m_snapshot;
        // Changes the case of one letter in a key, so size and JSON syntax stay intact. What fails
        // is the signature over the bytes, not the parsing.
        changed.replace("\"issuerInfo\"", "\"issuerinfo\"");
        QTest::newRow("bad signature") << QByteArray("/vci.sig") << Route { badSignature } << 10000
                                       << QStringLiteral("its signature does not verify");
        QTest::newRow("snapshot changed after signing")
            << QByteArray("/vci.json") << Route { changed } << 10000 << QStringLiteral("its signature does not verify");
        QTest::newRow("cut short") << QByteArray("/vci.json") << Route { m_snapshot, Route::CutShort } << 10000
                                   << QStringLiteral("the download was cut short");
        // One byte over the limit, the smallest size that must be refused. Here the stated length
        // already gives it away; the next row leaves the length out, so the limit has to be
        // noticed while the data comes in.
        QTest::newRow("oversized, stated")
            << QByteArray("/vci.json") << Route { QByteArray(TrustUpdater::maximumSize + 1, ' ') } << 10000
            << QStringLiteral("larger than 32 MiB");
        QTest::newRow("oversized, unstated")
            << QByteArray("/vci.json") << Route { QByteArray(TrustUpdater::maximumSize + 1, ' '), Route::NoLength }
            << 10000 << QStringLiteral("larger than 32 MiB");
        // Names under .invalid never resolve. A message that names the host shows that the
        // redirect was refused, since following it would have ended in an error about reaching the
        // server.
        QTest::newRow("redirect to another host")
            << QByteArray("/vci.json") << Route { QByteArray("https://elsewhere.invalid/vci.json"), Route::Redirect }
            << 10000 << QStringLiteral("redirected to another host (elsewhere.invalid)");
        // The limit is 300 ms, and the message rounds up to whole seconds instead of saying 0.
        QTest::newRow("timeout") << QByteArray("/vci.json") << Route { {}, Route::Silent } << 300
                                 << QStringLiteral("no answer within 1 second");
        // The snapshot itself arrives complete. Without its signature it must not replace the
        // older copy.
        QTest::newRow("not found") << QByteArray("/vci.sig") << Route { {}, Route::Missing } << 10000
                                   << QStringLiteral("the server answered 404");
    }

    void failureKeepsWhatWasThere()
    {
        QFETCH(QByteArray, path);
        QFETCH(Route, route);
        QFETCH(int, timeoutMs);
        QFETCH(QString, reason);
        // An older copy that was fetched before.
        QVERIFY(QDir().mkpath(OrvoTrustLists::updateFolder()));
        const QByteArray older
            = TrustListFixtures::vciSnapshot(QStringLiteral("https://older.example"), { SchemeFixtures::jwk() });
        QFile file(updated(QStringLiteral("vci_snapshot.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(older);
        file.close();

        m_server.routes.insert(path, route);
        bool ok = true;
        const QString message = update(&ok, timeoutMs);
        QVERIFY(!ok);
        // The single signer is that of the WHO list. One source that fails is enough for ok to be
        // false, even though the other was updated.
        QCOMPARE(message,
                 QStringLiteral("Trust lists updated: 1 signer\nNot updated: SMART Health Card issuer directory: ")
                     + reason);
        QCOMPARE(readFile(updated(QStringLiteral("vci_snapshot.json"))), older);
        // The signature may have been downloaded without trouble, but it belongs to the new
        // snapshot. Stored beside the older copy it would not match.
        QVERIFY(!QFile::exists(updated(QStringLiteral("vci_snapshot.sig"))));
        // The other source is fetched all the same.
        QVERIFY(QFile::exists(updated(QStringLiteral("who-did.json"))));
    }

    // A snapshot that cannot be written leaves the signature of the copy there beside it.
    void unwritableSnapshotKeepsItsSignature()
    {
        // A folder stands where the snapshot file should go, so writing fails whatever rights the
        // user running the test has.
        QVERIFY(QDir().mkpath(updated(QStringLiteral("vci_snapshot.json"))));
        QFile old(updated(QStringLiteral("vci_snapshot.sig")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old signature");
        old.close();
        bool ok = true;
        const QString message = update(&ok);
        QVERIFY(!ok);
        QVERIFY2(message.contains(QStringLiteral("SMART Health Card issuer directory: cannot be written: ")),
                 qPrintable(message));
        // The downloads were good, so the failure comes only at the writing. Had the new signature
        // been stored first, the old one would be lost by now.
        QCOMPARE(readFile(updated(QStringLiteral("vci_snapshot.sig"))), QByteArray("old signature"));
    }

    void unreachableServerChangesNothing()
    {
        QTcpServer closed;
        // Listening and closing again yields a port that was free a moment ago, so the connection
        // is refused quickly instead of running into the time limit.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        TrustUpdater updater;
        updater.setSources({ { QStringLiteral("who"),
                               QStringLiteral("who-did.json"),
                               QUrl(QStringLiteral("https://127.0.0.1:%1/did.json").arg(port)),
                               {} } });
        QSignalSpy finished(&updater, &TrustUpdater::finished);
        updater.update();
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QCOMPARE(updater.message(),
                 QStringLiteral(
                     "Trust lists not updated: WHO GDHCN trust list: the server cannot be reached (no network?)"));
        // The folder is not made in advance: an update that brings nothing leaves no trace on
        // disk.
        QVERIFY(!QFile::exists(OrvoTrustLists::updateFolder()));
    }

    void onlyHttpsAndSettingsOverrideTheTable()
    {
        QTemporaryDir config;
        QSettings settings(config.filePath(QStringLiteral("sanivo.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("TrustUpdate/whoUrl"), QStringLiteral("http://127.0.0.1/did.json"));
        settings.setValue(QStringLiteral("TrustUpdate/timeoutMs"), 1234);
        TrustUpdater updater;
        updater.readSettings(settings);
        const auto sources = updater.sources();
        QCOMPARE(sources.size(), 2);
        // Only the key for the WHO address is set, so the first source has to keep its default. An
        // override replaces one address and not the whole table.
        QCOMPARE(sources.at(0).url, TrustUpdater::defaultSources().at(0).url);
        // Reading the settings accepts the http address as it stands. The refusal comes later, in
        // update().
        QCOMPARE(sources.at(1).url, QUrl(QStringLiteral("http://127.0.0.1/did.json")));
        // Leaves out the first source, whose default address is a real server. The test then needs
        // no network.
        updater.setSources({ sources.at(1) });
        QSignalSpy finished(&updater, &TrustUpdater::finished);
        updater.update();
        QVERIFY(finished.wait(5000));
        QCOMPARE(updater.message(),
                 QStringLiteral("Trust lists not updated: WHO GDHCN trust list: not a secure (HTTPS) address"));
    }
};

// The updater and the server need an event loop but no window, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTrustUpdate)
#include "tst_trustupdate.moc"
