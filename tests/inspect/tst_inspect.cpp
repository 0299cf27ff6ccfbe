// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <certificatefixtures.h>
#include <divocfixtures.h>
#include <documentfixtures.h>
#include <schemefixtures.h>
#include <trustlistfixtures.h>
#include <whofixtures.h>

#include <orvorecoverycertificate.h>
#include <orvotestcertificate.h>
#include <orvotrustlists.h>
#include <orvovaccinationcertificate.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// sanivo-inspect run as a user would: files in, JSON lines and messages out.
class TestInspect : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates or overwrites a file in the temporary folder shared by the whole test object, so two
    // tests using one name would replace each other's content. The QFile closes as the function
    // returns, which puts the bytes on disk before a child process is given the path. qFatal() is
    // used because QVERIFY cannot return from a function that has a result.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            qFatal("cannot write fixture");
        }
        return path;
    }

    // What one run of the program left behind. An exitCode of -1 means that no run has finished:
    // inspect() returns it after a timeout or a failed start, and schemeRun() reads it as not run
    // yet.
    struct Run
    {
        int exitCode = -1;
        QVector<QJsonObject> objects;
        QString errors;
    };

    // Runs the built program to its end and parses standard output line by line. A line that is
    // not a JSON object still adds an empty object, so stray output shows up in the size of
    // objects. Callers that must see the raw bytes pass output, which is left untouched if the run
    // does not finish.
    Run inspect(const QStringList &args, const QByteArray &input = QByteArray(), QByteArray *output = nullptr)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child can then start without a display, whatever platform the caller's environment
        // names.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-inspect"), args);
        process.write(input);
        // Closing the channel gives the child its end of input once the bytes are written; without
        // it a run that reads "-" would wait until the timeout.
        process.closeWriteChannel();
        Run run;
        // Waits up to 60 seconds. A run that hangs or never started comes back with exitCode -1
        // and no objects, so the caller's comparison of the exit code fails.
        if (!process.waitForFinished(60000)) {
            return run;
        }
        run.exitCode = process.exitCode();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        const QByteArray out = process.readAllStandardOutput();
        if (output) {
            *output = out;
        }
        const auto lines = out.split('\n');
        for (const QByteArray &line : lines) {
            // Output that ends in a newline splits into one piece too many: "a\nb\n" gives "a",
            // "b" and an empty piece, which must not count as an object.
            if (!line.isEmpty()) {
                run.objects.append(QJsonDocument::fromJson(line).object());
            }
        }
        return run;
    }

    // One run over every file of the other schemes, in the order the table gives them.
    QStringList m_schemeFiles;
    // Result kept between the rows of otherSchemes(); its exitCode stays negative until
    // schemeRun() has filled it.
    Run m_schemeRun;
    QTemporaryDir m_schemeTrust;

    // Writes the trust material and runs the program on the first call, then hands the same result
    // to the later rows. It needs m_schemeFiles complete, which holds because Qt Test calls
    // otherSchemes_data() before the first row. One shared run is also what the chunk rows need,
    // since they spread one card over two files.
    const Run &schemeRun()
    {
        if (m_schemeRun.exitCode < 0) {
            using namespace SchemeFixtures;
            QFile keys(m_schemeTrust.filePath(QStringLiteral("issuers.json")));
            QFile did(m_schemeTrust.filePath(QStringLiteral("did.json")));
            if (!keys.open(QIODevice::WriteOnly) || !did.open(QIODevice::WriteOnly)) {
                qFatal("cannot write trust material");
            }
            // Key 0 is trusted for the issuer of the test cards and key 1 only for another issuer.
            // The row that signs with key 1 relies on this split.
            keys.write('[' + shcKeySet(QStringLiteral("https://shc.sanivo.test/issuer"), { 0 }) + ','
                       + shcKeySet(QStringLiteral("https://other.sanivo.test"), { 1 }) + ']');
            did.write(nzcpDidDocument());
            if (!DivocFixtures::writeKeys(m_schemeTrust.path())) {
                qFatal("cannot write DIVOC keys");
            }
            // Both files must be closed before the child starts, or it could read them while bytes
            // still sit in the QFile buffers.
            keys.close();
            did.close();
            m_schemeRun = inspect(QStringList { QStringLiteral("--trust-dir"), m_schemeTrust.path() } + m_schemeFiles);
        }
        return m_schemeRun;
    }

private Q_SLOTS:
    // Fills a folder with one file of each sort and checks the listing by position. The letters a
    // to f put the names in the order that the arrays of expected values follow, so a file added
    // here needs an entry at the same place in each array.
    void listTrustGivesOneLinePerTrustFile()
    {
        using namespace TrustListFixtures;
        QTemporaryDir trust;
        QTemporaryDir emptyHome;
        auto write = [&](const QString &name, const QByteArray &content) {
            QFile file(trust.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        const QByteArray signer = Fixtures::signerCertificateDer();
        const QByteArray list = euTrustList({ signer });
        // The same certificate is entered twice, once under the kid the fixture gives it and once
        // under the bytes 01 to 08. Both entries count as signers, and the second is the one
        // expected in kidMismatches.
        write(QStringLiteral("a-did.json"),
              whoDid({ WhoEntry { signer }, WhoEntry { signer, QByteArray::fromHex("0102030405060708") } }));
        write(QStringLiteral("b-trustlist"), list);
        // The signature is made over the very bytes written to b-trustlist, so the two files
        // belong together and the listing can name this one as the list's signatureFile.
        write(QStringLiteral("c-trustlistsig"), euTrustListSignature(list));
        // JSON cut off in the middle of an array: the program must name the file on standard error
        // and list it as unrecognised, yet still exit with 0.
        write(QStringLiteral("d-broken.json"), "{\"certificates\": [");
        write(QStringLiteral("e-anchor.pem"), listSignerPem(0));
        // A different certificate, made for PS256, under the kid of the signer used above. This
        // provokes the conflicts checked further down.
        write(QStringLiteral("f-other.json"),
              "{\"certificates\":[{\"kid\":\"" + Fixtures::signerKid().toBase64() + "\",\"rawData\":\""
                  + Fixtures::signerCertificateDer(Fixtures::Algorithm::PS256).toBase64() + "\"}]}");

        // Started by hand instead of through inspect(), because this run needs an environment of
        // its own.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the data folders at an empty directory and at a path that is never created, so
        // that trust files installed for the user or the system cannot add to the six expected
        // lines.
        env.insert(QStringLiteral("XDG_DATA_HOME"), emptyHome.path());
        env.insert(QStringLiteral("XDG_DATA_DIRS"), emptyHome.filePath(QStringLiteral("none")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-inspect"),
                      { QStringLiteral("--list-trust"), QStringLiteral("--no-default-trust"),
                        QStringLiteral("--trust-dir"), trust.path() });
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(QString::fromUtf8(process.readAllStandardError())
                    .contains(trust.filePath(QStringLiteral("d-broken.json"))));
        QVector<QJsonObject> lines;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty()) {
                lines.append(QJsonDocument::fromJson(line).object());
            }
        }
        // Must come before the loop: a failed QCOMPARE leaves the test, so the indexes 0 to 5
        // below are known to exist.
        QCOMPARE(lines.size(), 6);
        const QString kinds[]
            = { QStringLiteral("who-did"),      QStringLiteral("eu-trustlist"), QStringLiteral("eu-trustlistsig"),
                QStringLiteral("unrecognised"), QStringLiteral("certificate"),  QStringLiteral("certificate-list") };
        // The DID document counts its two entries, the lists and the single certificate count one
        // each, and the detached signature and the broken file give none.
        const int signers[] = { 2, 1, 0, 0, 1, 1 };
        // A folder named on the command line is the caller's choice: unverified files there are used.
        const QString verification[]
            = { QStringLiteral("unverified"), QStringLiteral("verified"),  QStringLiteral("verified"), QString(),
                QStringLiteral("unverified"), QStringLiteral("unverified") };
        const bool used[] = { true, true, true, false, true, true };
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(lines[i].value(QLatin1String("kind")).toString(), kinds[i]);
            QCOMPARE(lines[i].value(QLatin1String("signers")).toInt(), signers[i]);
            QCOMPARE(lines[i].value(QLatin1String("used")).toBool(), used[i]);
            // A missing member reads as a null string, which compares equal to an empty one, so
            // the unrecognised file passes whether it has an empty verification or none.
            QCOMPARE(lines[i].value(QLatin1String("verification")).toString(), verification[i]);
            QVERIFY(lines[i].value(QLatin1String("path")).toString().startsWith(trust.path()));
            QVERIFY(!lines[i].value(QLatin1String("reason")).toString().isEmpty());
        }
        QCOMPARE(lines[1].value(QLatin1String("signatureFile")).toString(),
                 trust.filePath(QStringLiteral("c-trustlistsig")));
        // The other certificate under the signer's kid is named by both files that give the signer.
        QCOMPARE(lines[5].value(QLatin1String("conflicts")).toArray().size(), 2);
        // A conflict text ends with the path of the opposing file in parentheses; here the EU list
        // has to point at f-other.json.
        QVERIFY(
            lines[1]
                .value(QLatin1String("conflicts"))
                .toArray()
                .first()
                .toString()
                .endsWith(QStringLiteral("(") + trust.filePath(QStringLiteral("f-other.json")) + QStringLiteral(")")));
        // "AQIDBAUGBwg=" is the Base64 form of the bytes 01 to 08, the kid given to the second
        // entry of the DID document.
        QCOMPARE(lines[0].value(QLatin1String("kidMismatches")).toArray(),
                 QJsonArray { QStringLiteral("AQIDBAUGBwg=") });
        QCOMPARE(lines[0].value(QLatin1String("date")).toString(), QStringLiteral("2026-08-22T18:00:16Z"));
        QCOMPARE(lines[3].value(QLatin1String("reason")).toString(), QStringLiteral("damaged or not a trust file"));
        for (const QJsonObject &line : qAsConst(lines)) {
            // Comparing with QJsonValue(1) checks the type as well: the text "1" or a missing
            // member would fail.
            QCOMPARE(line.value(QLatin1String("schema")), QJsonValue(1));
        }
    }

    // What ships with the program is read beside it in the build tree, and left out when asked. The EU list and the
    // issuer directory verify against the anchors the library ships; the registry's keys are used as installed.
    void shippedTrustIsListedUnlessLeftOut()
    {
        // This run keeps the caller's data folders, so trust files of the user may be listed too.
        // The checks therefore look only at lines marked builtIn and find them by file name, not
        // by position.
        Run run = inspect({ QStringLiteral("--list-trust") });
        QCOMPARE(run.exitCode, 0);
        QHash<QString, QJsonObject> shipped;
        for (const QJsonObject &line : qAsConst(run.objects)) {
            if (line.value(QLatin1String("builtIn")).toBool()) {
                QVERIFY(line.value(QLatin1String("path"))
                            .toString()
                            .startsWith(QStringLiteral(SANIVO_BINARY_DIR "/share/sanivo/trust/")));
                QVERIFY(line.value(QLatin1String("used")).toBool());
                shipped.insert(QFileInfo(line.value(QLatin1String("path")).toString()).fileName(), line);
            }
        }
        // A file or key that was not listed yields an undefined value, which reads as 0 or an
        // empty string, so a missing shipped file fails the comparisons below instead of crashing
        // the test.
        auto value = [&](const char *file, const char *key) {
            return shipped.value(QLatin1String(file)).value(QLatin1String(key));
        };
        // This count and the one for vci_snapshot.json are exact and belong to the files as
        // shipped: replacing either list means adjusting its number here. The ICAO file only has
        // to exceed a lower bound.
        QCOMPARE(value("trustlist", "signers").toInt(), 791);
        QCOMPARE(value("trustlist", "verification").toString(), QStringLiteral("verified"));
        QCOMPARE(QFileInfo(value("trustlist", "signatureFile").toString()).fileName(), QStringLiteral("trustlistsig"));
        QCOMPARE(value("vci_snapshot.json", "signers").toInt(), 961);
        QCOMPARE(value("vci_snapshot.json", "verification").toString(), QStringLiteral("verified"));
        // The link is checked from both ends: the EU list names its signature through
        // signatureFile, while here the signature names its list through signedList.
        QCOMPARE(QFileInfo(value("vci_snapshot.sig", "signedList").toString()).fileName(),
                 QStringLiteral("vci_snapshot.json"));
        QVERIFY(value("icao-signers.pem", "signers").toInt() > 200);
        QCOMPARE(value("did:india.pem", "verification").toString(), QStringLiteral("unverified"));

        // With the defaults left out and no --trust-dir given, no trust source remains, so the
        // listing is empty and still counts as success.
        run = inspect({ QStringLiteral("--list-trust"), QStringLiteral("--no-default-trust") });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 0);
    }

    // Sends the update to a local port where nothing listens, then checks the exit code, the full
    // message and that nothing was stored. The test needs no network and does not depend on the
    // real servers.
    void updateTrustSaysWhyNothingChanged()
    {
        QTemporaryDir home;
        // Listening without a port number lets the system pick a free one. Closing the server
        // again leaves a known port that refuses connections, so the download fails at once
        // instead of running into a timeout.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QString base = QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort());
        closed.close();
        QDir().mkpath(home.filePath(QStringLiteral("config/sanivo")));
        QFile conf(home.filePath(QStringLiteral("config/sanivo/sanivo.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[TrustUpdate]\nvciUrl=%1vci.json\nvciSignatureUrl=%1vci.sig\nwhoUrl=%1did.json\n")
                       .arg(base)
                       .toUtf8());
        // Closed before the child starts so that the settings are complete on disk when it reads
        // them.
        conf.close();
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Both folders are moved into the temporary home: the child finds the settings written
        // above, and neither the configuration nor the stored trust lists of whoever runs the
        // tests are touched.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-inspect"), { QStringLiteral("--update-trust") });
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 1);
        // The whole text is compared, with one entry for each address set above, joined by a
        // semicolon; trimmed() only drops the white space around it. A change to the program's
        // wording has to be repeated here.
        QCOMPARE(QString::fromUtf8(process.readAllStandardError()).trimmed(),
                 QStringLiteral("Trust lists not updated: SMART Health Card issuer directory: the server cannot be "
                                "reached (no network?); WHO GDHCN trust list: the server cannot be reached (no "
                                "network?)"));
        // A failed update must not leave even an empty updates folder behind.
        QVERIFY(!QFileInfo::exists(home.filePath(QStringLiteral("data/sanivo/trust/updates"))));
    }

    // Checks the members of an output line and the values of a vaccination: dates as ISO text,
    // numbers as JSON numbers, enumerations by the names of their values.
    void describesEveryProperty()
    {
        const QByteArray payload = Fixtures::vaccination({});
        // The newline belongs to the file, not to the certificate: rawData is compared below with
        // the payload without it.
        const QString file = writeFile(QStringLiteral("vaccination.txt"), payload + '\n');
        const Run run = inspect({ file });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        const QJsonObject object = run.objects.first();
        QCOMPARE(object.value(QLatin1String("schema")), QJsonValue(1));
        QCOMPARE(object.value(QLatin1String("source")).toString(), file);
        QCOMPARE(object.value(QLatin1String("type")).toString(), QStringLiteral("vaccination"));
        QCOMPARE(object.value(QLatin1String("relevantUntil")).toString(), QStringLiteral("2022-06-01T10:00:00Z"));

        const QJsonObject p = object.value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("name")).toString(), QStringLiteral("Erika Mustermann"));
        QCOMPARE(p.value(QLatin1String("dateOfBirth")).toString(), QStringLiteral("1964-08-12"));
        QCOMPARE(p.value(QLatin1String("dose")).toInt(), 2);
        QCOMPARE(p.value(QLatin1String("totalDoses")).toInt(), 2);
        QCOMPARE(p.value(QLatin1String("date")).toString(), QStringLiteral("2021-05-29"));
        QCOMPARE(p.value(QLatin1String("vaccine")).toString(), QStringLiteral("Comirnaty"));
        QCOMPARE(p.value(QLatin1String("vaccineUrl")).toString(),
                 QStringLiteral("https://ec.europa.eu/health/documents/community-register/html/h1528.htm"));
        QCOMPARE(p.value(QLatin1String("type")).toString(), QStringLiteral("Vaccination"));
        // No trust directory is named in this run, so the signature can be neither confirmed nor
        // refuted. trustDirectoryValidatesTheSignature() covers the case where the signer is
        // known.
        QCOMPARE(p.value(QLatin1String("signatureState")).toString(), QStringLiteral("UnknownSignature"));
        QCOMPARE(p.value(QLatin1String("certificateIssueDate")).toString(), QStringLiteral("2021-06-01T10:00:00Z"));
        QCOMPARE(QByteArray::fromBase64(p.value(QLatin1String("rawData")).toString().toLatin1()), payload);
    }

    void trustDirectoryValidatesTheSignature()
    {
        QTemporaryDir trust;
        // Puts the certificate of the test signer into the folder passed as --trust-dir, which is
        // what turns the state from UnknownSignature into ValidSignature.
        QVERIFY(Fixtures::writeSignerCertificate(trust.path()));
        const QString file = writeFile(QStringLiteral("recovery.txt"), Fixtures::recovery({}));
        const Run run = inspect({ QStringLiteral("--trust-dir"), trust.path(), file });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        const QJsonObject p = run.objects.first().value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("signatureState")).toString(), QStringLiteral("ValidSignature"));
        QCOMPARE(p.value(QLatin1String("validUntil")).toString(), QStringLiteral("2021-10-28"));
        QCOMPARE(p.value(QLatin1String("country")).toString(), QStringLiteral("DE"));
    }

    // Reads two schemes in one run. The folder holds a trust file for each: the signer's
    // certificate and the CSCA certificate. The results are addressed by index, which relies on
    // the output following the order of the arguments.
    void whoAndIcaoCodesCarryTheirFields()
    {
        QTemporaryDir trust;
        QVERIFY(Fixtures::writeSignerCertificate(trust.path()));
        QVERIFY(WhoFixtures::writeCscaCertificate(trust.path()));
        WhoFixtures::IcvpSpec spec;
        spec.validUntil = QStringLiteral("2034-01-20");
        // The sub-claim with key 5 has to come back as the vhlLink property.
        spec.otherSubClaims.insert(5, QStringLiteral("vhlink:/abc"));
        const QString icvp = writeFile(QStringLiteral("icvp.txt"), WhoFixtures::icvp(spec));
        const QByteArray sealed = WhoFixtures::icao();
        const QString icao = writeFile(QStringLiteral("icao.json"), sealed);
        const Run run = inspect({ QStringLiteral("--trust-dir"), trust.path(), icvp, icao });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 2);
        const QJsonObject yellowFever = run.objects.at(0).value(QLatin1String("properties")).toObject();
        QCOMPARE(yellowFever.value(QLatin1String("signatureState")).toString(), QStringLiteral("ValidSignature"));
        QCOMPARE(yellowFever.value(QLatin1String("doseText")).toString(), QStringLiteral("Primary"));
        QCOMPARE(yellowFever.value(QLatin1String("batch")).toString(), QStringLiteral("YF-2024-17"));
        QCOMPARE(yellowFever.value(QLatin1String("nationality")).toString(), QStringLiteral("CL"));
        // The spec sets no validFrom here, and the comparison accepts an absent member as well as
        // an empty one.
        QCOMPARE(yellowFever.value(QLatin1String("validFrom")).toString(), QString());
        QCOMPARE(yellowFever.value(QLatin1String("validUntil")).toString(), QStringLiteral("2034-01-20"));
        QCOMPARE(yellowFever.value(QLatin1String("vhlLink")).toString(), QStringLiteral("vhlink:/abc"));
        const QJsonObject seal = run.objects.at(1).value(QLatin1String("properties")).toObject();
        QCOMPARE(seal.value(QLatin1String("signatureState")).toString(), QStringLiteral("ValidSignature"));
        QCOMPARE(seal.value(QLatin1String("dose")).toInt(), 3);
        // The seal is JSON itself, so rawData has to carry the file's bytes as Base64 rather than
        // as a nested object.
        QCOMPARE(seal.value(QLatin1String("rawData")).toString(), QString::fromLatin1(sealed.toBase64()));
    }

    // Builds the test rows and, as a side effect, the list of files for the shared run. The order
    // matters: the row for chunk 1 is only right after the row for chunk 2, and both must be read
    // by the same process.
    void otherSchemes_data()
    {
        using namespace SchemeFixtures;
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QJsonObject>("properties");
        m_schemeFiles.clear();
        // Writes the content to a file named after the row, so "SHC lab result" becomes
        // SHC-lab-result.txt. Row names must stay distinct, or a later row would overwrite an
        // earlier file and both would look for the same source. An empty type means that no
        // certificate may be found; properties holds only the values to check.
        auto row = [&](const char *name, const QByteArray &content, const char *type, const QJsonObject &properties) {
            const QString file = writeFile(QString::fromLatin1(name).replace(QLatin1Char(' '), QLatin1Char('-'))
                                               + QStringLiteral(".txt"),
                                           content);
            m_schemeFiles.append(file);
            QTest::newRow(name) << file << QString::fromLatin1(type) << properties;
        };
        const QString valid = QStringLiteral("ValidSignature");
        const QString invalid = QStringLiteral("InvalidSignature");
        const QString unknown = QStringLiteral("UnknownSignature");
        auto props = [](std::initializer_list<QPair<QString, QJsonValue>> list) {
            QJsonObject o;
            for (const auto &p : list) {
                o.insert(p.first, p.second);
            }
            return o;
        };
        const QString sig = QStringLiteral("signatureState");

        ShcSpec spec;
        row("SHC card of two doses", shc(spec), "vaccination",
            props({ { sig, valid },
                    { QStringLiteral("name"), QStringLiteral("Jane Q. Public") },
                    { QStringLiteral("dose"), 2 },
                    { QStringLiteral("totalDoses"), 0 },
                    { QStringLiteral("date"), QStringLiteral("2021-01-29") },
                    { QStringLiteral("certificateIssuer"), QStringLiteral("shc.sanivo.test") },
                    { QStringLiteral("certificateIssueDate"), QStringLiteral("2021-06-01T00:00:00Z") } }));
        // The card above counts as dose 2, so with one more entry dose 3 is expected, along with
        // the manufacturer of the added dose. The encoded card is kept because two malformed rows
        // below are cut from it.
        spec.doses.append({ QStringLiteral("207"), QStringLiteral("2021-11-20") });
        const QByteArray threeDoses = shcJws(spec);
        row("SHC card of three doses", shcFromJws(threeDoses), "vaccination",
            props({ { sig, valid },
                    { QStringLiteral("dose"), 3 },
                    { QStringLiteral("manufacturer"), QStringLiteral("Moderna") } }));
        // The spec is set back to its defaults before a new case, so that a change made for one
        // row does not leak into the next.
        spec = {};
        spec.lab = true;
        row("SHC lab result", shc(spec), "test",
            props({ { sig, valid },
                    { QStringLiteral("result"), QStringLiteral("Negative") },
                    { QStringLiteral("sampleTime"), QStringLiteral("2021-06-01T08:00:00Z") },
                    { QStringLiteral("testCenter"), QStringLiteral("ABC General Hospital") } }));
        spec = {};
        // One of the two default doses is marked as an error and must not be counted, which leaves
        // dose 1.
        spec.doses[0].status = QStringLiteral("entered-in-error");
        row("SHC dose entered in error", shc(spec), "vaccination", props({ { QStringLiteral("dose"), 1 } }));
        spec = {};
        // A name of its own keeps this card apart from the first row's. The rows share one run,
        // and a certificate that was already met is not listed a second time.
        spec.given = QStringList { QStringLiteral("Chunky") };
        const QByteArray chunked = shcJws(spec);
        // The three chunks stand on separate lines of one file and must be joined. rawData is then
        // expected as if the card had come in a single code.
        row("SHC chunks as text lines", shcChunks(chunked, 3).join('\n'), "vaccination",
            props({ { sig, valid },
                    { QStringLiteral("rawData"), QString::fromLatin1(shcFromJws(chunked).toBase64()) } }));
        spec.given = QStringList { QStringLiteral("Separate") };
        // One card split over two files. The file with chunk 2 is read first and is reported as
        // holding no certificate; chunk 1 completes the card, which is then listed under the
        // second file.
        const QList<QByteArray> separate = shcChunks(shcJws(spec), 2);
        row("SHC chunk 2 imported first", separate[1], "", {});
        row("SHC chunk 1 imported next", separate[0], "vaccination",
            props({ { QStringLiteral("name"), QStringLiteral("Separate Public") } }));
        spec.given = QStringList { QStringLiteral("Missing") };
        // Only chunks 1 and 3 are written. The card has a name of its own, so no chunk from
        // another row can fill the gap.
        const QList<QByteArray> missing = shcChunks(shcJws(spec), 3);
        row("SHC chunk missing", missing[0] + '\n' + missing[2], "", {});
        spec = {};
        // A known key with a signature that does not match gives InvalidSignature. The two cases
        // after it lack a usable key and give UnknownSignature instead; the card is still listed
        // in all three.
        spec.alterSignature = true;
        row("SHC signature altered", shc(spec), "vaccination", props({ { sig, invalid } }));
        spec = {};
        // The trust folder holds only keys 0 and 1 for this scheme, so nothing is found under the
        // kid of key 4.
        spec.kid = shcKid(4);
        row("SHC kid unknown", shc(spec), "vaccination", props({ { sig, unknown } }));
        spec = {};
        spec.key = 1;
        row("SHC key trusted under another issuer", shc(spec), "vaccination", props({ { sig, unknown } }));
        // The digits are read in pairs, so one extra digit leaves half a pair and the whole card
        // is rejected.
        row("SHC odd digit count", shcFromJws(threeDoses) + "1", "", {});
        // A pair is the character code minus 45, so the highest, "z" with code 122, gives 77, and
        // 78 stands for no character of the encoding. mid(7) cuts off the five characters of
        // "shc:/" and the first pair, which "78" replaces.
        row("SHC pair above 77", "shc:/78" + shcFromJws(threeDoses).mid(7), "", {});
        // 4 << 20 is 4194304 spaces, which deflate to a few kilobytes: a small code that unpacks
        // to 4 MiB. The program has to report no certificate and carry on with the next files.
        row("SHC deflate bomb", shcFromJws(shcJwsFromJson(QByteArray(4 << 20, ' '))), "", {});

        NzcpSpec pass;
        row("NZCP pass", nzcp(pass), "vaccination",
            props(
                { { sig, valid },
                  { QStringLiteral("name"), QStringLiteral("Jack Sparrow") },
                  { QStringLiteral("country"), QStringLiteral("NZ") },
                  { QStringLiteral("certificateId"), QStringLiteral("urn:uuid:60a4f54d-4e30-4332-be33-ad78b1eafa4b") },
                  { QStringLiteral("certificateExpiryDate"), QStringLiteral("2031-11-02T20:05:30Z") } }));
        // The same split as for the health cards: an altered signature is invalid, while an
        // unknown kid or an issuer without a trusted document leaves the signature unknown.
        pass.alterSignature = true;
        row("NZCP signature altered", nzcp(pass), "vaccination", props({ { sig, invalid } }));
        pass = {};
        pass.kid = QStringLiteral("key-7");
        row("NZCP kid unknown", nzcp(pass), "vaccination", props({ { sig, unknown } }));
        pass = {};
        pass.iss = QStringLiteral("did:web:untrusted.sanivo.test");
        row("NZCP issuer not trusted", nzcp(pass), "vaccination", props({ { sig, unknown } }));
        pass = {};
        pass.givenName = QStringLiteral("Expired");
        // An expiry in the past does not affect the signature: the pass stays ValidSignature and
        // only vaccinationState changes.
        pass.exp = QDateTime(QDate(2021, 12, 1), QTime(0, 0), Qt::UTC);
        row("NZCP expired", nzcp(pass), "vaccination",
            props({ { sig, valid }, { QStringLiteral("vaccinationState"), QStringLiteral("VaccinationExpired") } }));
        pass = {};
        pass.givenName = QStringLiteral("Early");
        // The start must lie in the future when the test runs, so the row holds until 2040. The
        // expiry is moved along to stay after it.
        pass.nbf = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC);
        pass.exp = QDateTime(QDate(2041, 1, 1), QTime(0, 0), Qt::UTC);
        row("NZCP not yet valid", nzcp(pass), "vaccination",
            props({ { sig, valid }, { QStringLiteral("vaccinationState"), QStringLiteral("VaccinationTooRecent") } }));
        pass = {};
        // The unprotected header is not covered by the signature, so a kid found only there must
        // not be used. The row expects InvalidSignature, not the unknown state of an unfamiliar
        // kid.
        pass.kidUnprotected = true;
        row("NZCP kid in the unprotected header", nzcp(pass), "vaccination", props({ { sig, invalid } }));
        pass = {};
        pass.version = 2;
        row("NZCP version 2", nzcp(pass), "", {});
        // Base32 uses the letters A to Z and the digits 2 to 7, so "1" cannot be decoded.
        row("NZCP bad Base32", nzcp({}).replace('A', '1'), "", {});

        using DivocFixtures::Key;
        const QJsonObject divoc = DivocFixtures::sign(DivocFixtures::vaccinationCredential());
        row("DIVOC vaccination", DivocFixtures::qrText(divoc), "vaccination",
            props({ { sig, valid },
                    { QStringLiteral("name"), QStringLiteral("Bhaya Mitra") },
                    { QStringLiteral("dateOfBirth"), QStringLiteral("1994-02-13") },
                    { QStringLiteral("dose"), 2 },
                    { QStringLiteral("vaccine"), QStringLiteral("COVISHIELD") },
                    { QStringLiteral("batch"), QStringLiteral("MB3428BX") },
                    { QStringLiteral("nationality"), QStringLiteral("Indian") },
                    { QStringLiteral("country"), QStringLiteral("IN") },
                    { QStringLiteral("certificateIssuer"), QStringLiteral("https://cowin.gov.in/") } }));
        // Signed with the Ed25519 key instead of the default one, so that both kinds of key
        // written by writeKeys() are used.
        row("DIVOC test", DivocFixtures::qrText(DivocFixtures::sign(DivocFixtures::testCredential(), Key::Ed25519)),
            "test",
            props({ { sig, valid },
                    { QStringLiteral("result"), QStringLiteral("Negative") },
                    { QStringLiteral("testCenter"), QStringLiteral("City Lab") },
                    { QStringLiteral("sampleTime"), QStringLiteral("2021-09-16T08:00:00Z") } }));
        QJsonObject tampered = divoc;
        // Changed after signing and not signed again, so the signature no longer matches the
        // content.
        tampered.insert(QStringLiteral("issuanceDate"), QStringLiteral("2021-08-28T10:57:57.237Z"));
        row("DIVOC tampered", DivocFixtures::qrText(tampered), "vaccination", props({ { sig, invalid } }));
        QJsonObject subject = DivocFixtures::vaccinationCredential();
        // The nested object is a copy, so it has to be put back into the credential after the
        // change.
        QJsonObject holder = subject.value(QLatin1String("credentialSubject")).toObject();
        holder.insert(QStringLiteral("id"), QStringLiteral("19882120590"));
        subject.insert(QStringLiteral("credentialSubject"), holder);
        // Signed after the id was set, so nothing was tampered with. A bare number is no absolute
        // IRI, though, and such a node is dropped when JSON-LD is turned into the statements that
        // get signed. The holder's data is shown but not vouched for, hence unknown rather than
        // valid.
        row("DIVOC holder outside the signature", DivocFixtures::qrText(DivocFixtures::sign(subject)), "vaccination",
            props({ { sig, unknown }, { QStringLiteral("name"), QStringLiteral("Bhaya Mitra") } }));
    }
    // Checks one row against the shared run. Even when a single row is selected, all the files are
    // read, because otherSchemes_data() lists them all.
    void otherSchemes()
    {
        QFETCH(QString, file);
        QFETCH(QString, type);
        QFETCH(QJsonObject, properties);
        const Run &run = schemeRun();
        // The same in each row: the shared run contains files without a certificate, and one such
        // file is enough for exit code 1.
        QCOMPARE(run.exitCode, 1);
        // Looked up by source and not by row number, since files without a certificate have no
        // object and would shift the positions.
        const auto found = std::find_if(run.objects.cbegin(), run.objects.cend(), [&](const QJsonObject &o) {
            return o.value(QLatin1String("source")).toString() == file;
        });
        if (type.isEmpty()) {
            QVERIFY(found == run.objects.cend());
            QVERIFY2(run.errors.contains(QStringLiteral("sanivo-inspect: %1: no certificate found\n").arg(file)),
                     qPrintable(run.errors));
            return;
        }
        QVERIFY2(found != run.objects.cend(), qPrintable(run.errors));
        QCOMPARE(found->value(QLatin1String("type")).toString(), type);
        const QJsonObject p = found->value(QLatin1String("properties")).toObject();
        // Only the listed properties are compared, so a row can stay short. The comparison
        // includes the JSON type, and a missing property fails.
        for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
            QCOMPARE(p.value(it.key()), it.value());
        }
    }

    // The image and the first text file carry the same certificate. It is listed once, under the
    // file read first, and the duplicate causes no message of its own.
    void documentsAndFailures()
    {
        using namespace DocumentFixtures;
        const QByteArray test = Fixtures::test({});
        const QString png
            = writeFile(QStringLiteral("test.png"), encoded(qrImage(QString::fromLatin1(test), 4), "PNG"));
        const QString again = writeFile(QStringLiteral("again.txt"), test);
        const QString nonsense = writeFile(QStringLiteral("nonsense.txt"), "nothing to see\n");

        const Run run = inspect({ png, again, nonsense });
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.objects.size(), 1); // the second file matched the first's certificate
        QCOMPARE(run.objects.first().value(QLatin1String("source")).toString(), png);
        QCOMPARE(run.objects.first().value(QLatin1String("type")).toString(), QStringLiteral("test"));
        const QJsonObject p = run.objects.first().value(QLatin1String("properties")).toObject();
        QCOMPARE(p.value(QLatin1String("result")).toString(), QStringLiteral("Negative"));
        QCOMPARE(p.value(QLatin1String("sampleTime")).toString(), QStringLiteral("2021-06-01T08:00:00Z"));
        // Each error once, and only the one.
        QCOMPARE(run.errors, QStringLiteral("sanivo-inspect: %1: no certificate found\n").arg(nonsense));

        // A file that only repeats a known certificate is no failure; the exit code 1 above came
        // from the nonsense file alone.
        QCOMPARE(inspect({ png, again }).exitCode, 0);
    }

    // For an argument that looks like an option, the hint must be the command that would read it
    // as a file, with "--" before it. In the other cases the hint points to --help.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("hint");
        const QString help = QStringLiteral("Try \"sanivo-inspect --help\"");
        QTest::newRow("No file") << QStringList() << QStringLiteral("sanivo-inspect: no FILE given\n") << help;
        QTest::newRow("Unknown option") << QStringList { QStringLiteral("--colour") }
                                        << QStringLiteral("sanivo-inspect: unknown option \"--colour\"\n")
                                        << QStringLiteral("sanivo-inspect -- --colour");
        QTest::newRow("File name like an option")
            << QStringList { QStringLiteral("-x.txt") } << QStringLiteral("sanivo-inspect: unknown option \"-x.txt\"\n")
            << QStringLiteral("sanivo-inspect -- -x.txt");
        // The message is matched as a prefix, so only the program name is fixed here and the rest
        // of the wording is left open.
        QTest::newRow("Option without its value")
            << QStringList { QStringLiteral("--trust-dir") } << QStringLiteral("sanivo-inspect: ") << help;
    }

    // Usage errors exit 2, distinct from a FILE without a certificate, and print nothing on standard output.
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QByteArray output;
        // The raw bytes are needed here: inspect() skips empty lines, so a stray newline would not
        // show in objects.
        const Run run = inspect(args, {}, &output);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(output.isEmpty());
        QFETCH(QString, message);
        QFETCH(QString, hint);
        QVERIFY2(run.errors.startsWith(message), qPrintable(run.errors));
        QVERIFY2(run.errors.contains(hint), qPrintable(run.errors));
    }

    void doubleDashEndsOptions()
    {
        const QString file = writeFile(QStringLiteral("-x.txt"), Fixtures::test({}));
        // The child inherits this directory and can open the file by its bare name, which has to
        // start with a dash. The change lasts for the tests that follow, so they must name their
        // files by full path, as writeFile() returns them.
        QDir::setCurrent(m_dir.path());
        const Run run = inspect({ QStringLiteral("--"), QStringLiteral("-x.txt") });
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 1);
        // The source is repeated as it was typed, not resolved to a full path.
        QCOMPARE(run.objects.first().value(QLatin1String("source")).toString(), QStringLiteral("-x.txt"));
    }

    void fileErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("No such file") << m_dir.filePath(QStringLiteral("missing.txt"))
                                      << QStringLiteral("No such file or directory");
        QTest::newRow("A directory") << m_dir.path() << QStringLiteral("Is a directory");
        const QString large = m_dir.filePath(QStringLiteral("large.txt"));
        // Resizing gives the file a length of 67108865 bytes, one more than 64 MiB, without
        // writing any content.
        QFile sparse(large);
        if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(64 * 1024 * 1024 + 1)) {
            qFatal("cannot write fixture");
        }
        QTest::newRow("Too large") << large << QStringLiteral("too large to hold a certificate (more than 64 MiB)");
        // Root may read a file regardless of its permission bits, so this row would fail for root
        // and is left out.
        if (::geteuid() != 0) {
            const QString locked = writeFile(QStringLiteral("locked.txt"), Fixtures::test({}));
            QFile::setPermissions(locked, QFileDevice::WriteOwner);
            QTest::newRow("No permission") << locked << QStringLiteral("Permission denied");
        }
        // An empty file can be read without error, so it gets the same message as a file with
        // other content.
        QTest::newRow("Nothing in it") << writeFile(QStringLiteral("empty.txt"), QByteArray())
                                       << QStringLiteral("no certificate found");
    }

    // One line for the FILE that fails, with its reason; the next FILE is still read.
    void fileErrors()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // Passed after the failing file, to show that the error does not end the run.
        const QString good = writeFile(QStringLiteral("good-after.txt"), Fixtures::recovery({}));
        const Run run = inspect({ file, good });
        QCOMPARE(run.exitCode, 1);
        // The whole of standard error is compared, so a second message or a missing newline would
        // fail the row.
        QCOMPARE(run.errors, QStringLiteral("sanivo-inspect: %1: %2\n").arg(file, reason));
        QCOMPARE(run.objects.size(), 1);
        QCOMPARE(run.objects.first().value(QLatin1String("source")).toString(), good);
    }

    void dashReadsStandardInput()
    {
        const QByteArray recovery = Fixtures::recovery({});
        const QString png = writeFile(
            QStringLiteral("first.png"),
            DocumentFixtures::encoded(DocumentFixtures::qrImage(QString::fromLatin1(Fixtures::test({})), 4), "PNG"));
        // Standard input takes its place in the argument order like a file, and its source is
        // given as "-".
        const Run run = inspect({ png, QStringLiteral("-") }, recovery);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 2);
        QCOMPARE(run.objects.at(1).value(QLatin1String("source")).toString(), QStringLiteral("-"));
        QCOMPARE(run.objects.at(1).value(QLatin1String("type")).toString(), QStringLiteral("recovery"));

        // One byte over the limit. The length of a pipe is not known in advance, so the limit also
        // has to hold while reading.
        const Run tooLarge = inspect({ QStringLiteral("-") }, QByteArray(64 * 1024 * 1024 + 1, 'x'));
        QCOMPARE(tooLarge.exitCode, 1);
        QCOMPARE(tooLarge.errors,
                 QStringLiteral("sanivo-inspect: -: too large to hold a certificate (more than 64 MiB)\n"));
    }

    // A FIFO and a pipe named by its path are read like files.
    void fifosAndPipesAreRead()
    {
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        // mkfifo() returns 0 on success; it also fails if the name is already taken.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString test = writeFile(QStringLiteral("into-fifo.txt"), Fixtures::test({}));
        QProcess writer;
        // The first argument after the script becomes $0 and the second $1, so this copies the
        // test file into the FIFO without building paths into the script. It runs beside the test
        // because opening a FIFO for writing blocks until a reader opens it, which is the program
        // started below.
        writer.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("cat \"$1\" > \"$0\""), fifo, test });
        QVERIFY(writer.waitForStarted());
        // A file whose reported size is 0 although reading it yields text. The program is expected
        // to say that it cannot be read, which also accounts for the exit code 1.
        const QString proc = QStringLiteral("/proc/self/status");
        const Run run = inspect({ fifo, QStringLiteral("/dev/stdin"), proc }, Fixtures::recovery({}));
        // The writer can only end once the program has opened the FIFO, so this wait has to come
        // after the run.
        QVERIFY(writer.waitForFinished());
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.objects.size(), 2);
        QCOMPARE(run.objects.at(0).value(QLatin1String("type")).toString(), QStringLiteral("test"));
        QCOMPARE(run.objects.at(0).value(QLatin1String("source")).toString(), fifo);
        QCOMPARE(run.objects.at(1).value(QLatin1String("type")).toString(), QStringLiteral("recovery"));
        QCOMPARE(run.errors, QStringLiteral("sanivo-inspect: %1: cannot be read\n").arg(proc));
    }

    // Every member the tool writes and every kind of trust file it names is explained in the manual pages.
    void manualPagesNameEveryField()
    {
        const auto page = [](const char *name) {
            QFile file(QStringLiteral(SANIVO_TEST_DATA_DIR "/../../docs/man/") + QLatin1String(name));
            if (!file.open(QIODevice::ReadOnly)) {
                qFatal("no manual page %s", name);
            }
            // Manual pages write a hyphen as "\-"; it is turned back so that names with a hyphen,
            // such as the kinds of trust file, can be found.
            return QString::fromUtf8(file.readAll()).replace(QLatin1String("\\-"), QLatin1String("-"));
        };
        const QString inspectPage = page("sanivo-inspect.1.in");
        const QString sanivoPage = page("sanivo.1.in");
        const auto described = [&](const QString &member) {
            // A member counts as described if it follows ".BR " at the start of a line or the
            // separator in such a list, so .BR schema ", " source describes both. The space or
            // line end required after the name keeps "type" from matching the start of a longer
            // word.
            const QRegularExpression entry(QStringLiteral("(^\\.BR |\", \" )%1( |$)").arg(member),
                                           QRegularExpression::MultilineOption);
            return entry.match(inspectPage).hasMatch();
        };
        QStringList members = { QStringLiteral("schema"), QStringLiteral("source"), QStringLiteral("type"),
                                QStringLiteral("relevantUntil"), QStringLiteral("properties") };
        for (const QMetaObject *meta :
             { &OrvoVaccinationCertificate::staticMetaObject, &OrvoTestCertificate::staticMetaObject,
               &OrvoRecoveryCertificate::staticMetaObject }) {
            // Starting at propertyOffset() takes only the properties the class declares itself.
            // They are read from the meta-object, so a property added to one of the three classes
            // fails this test until the manual page describes it.
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
                members.append(QString::fromLatin1(meta->property(i).name()));
            }
        }
        // Written by hand, unlike the certificate properties: a new member of the trust listing is
        // checked only after it is added here.
        const QStringList trustMembers
            = QStringLiteral(
                  "path kind signers date used reason verification signatureFile signedList conflicts issuer "
                  "signatureExpiry kidMismatches")
                  .split(QLatin1Char(' '));
        for (const QString &member : members + trustMembers) {
            QVERIFY2(described(member), qPrintable(member));
        }
        // Counts from 0 up to the value before Unrecognised, so the kinds must have consecutive
        // values with Unrecognised last. A kind placed after it would not be checked.
        for (int kind = 0; kind < OrvoTrustLists::Unrecognised; ++kind) {
            const QString name = OrvoTrustLists::kindName(OrvoTrustLists::Kind(kind));
            QVERIFY2(inspectPage.contains(name), qPrintable(name));
            QVERIFY2(sanivoPage.contains(name), qPrintable(name));
        }
    }

    // Several documents are read at once; the results keep the order of the arguments.
    void documentsInArgumentOrder()
    {
        using namespace DocumentFixtures;
        QStringList files;
        QStringList kinds;
        // The entries match those of names by position. The three payloads are different
        // certificates, so none is dropped as a duplicate of another.
        const QByteArray payloads[] = { Fixtures::recovery({}), Fixtures::test({}), Fixtures::vaccination({}) };
        const char *const names[] = { "recovery", "test", "vaccination" };
        for (int i = 0; i < 3; ++i) {
            files.append(writeFile(QStringLiteral("doc%1.pdf").arg(i),
                                   pdf({ { PdfCode { qrMatrix(payloads[i]), { 30, 60 }, 60, false } } })));
            kinds.append(QString::fromLatin1(names[i]));
        }
        const Run run = inspect(files);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.objects.size(), 3);
        // Both the source and the type are compared, so a result listed under the wrong file is
        // noticed as well.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(run.objects.at(i).value(QLatin1String("source")).toString(), files.at(i));
            QCOMPARE(run.objects.at(i).value(QLatin1String("type")).toString(), kinds.at(i));
        }
    }
};

// PDF fixtures are drawn with a font: a graphical application, without a display.
int main(int argc, char *argv[])
{
    // Must happen before QGuiApplication is created, which picks the platform from this variable.
    // A value set by the caller is kept. The setting also passes to child processes that the tests
    // start without inspect().
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    TestInspect test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inspect.moc"
