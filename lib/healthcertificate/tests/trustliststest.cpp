// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvotrustlists.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "trustlistfixtures.h"
#include "truststore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Fixtures;
using namespace TrustListFixtures;
using Files = QMap<QByteArray, QByteArray>;
Q_DECLARE_METATYPE(Files)

namespace {
int signatureOf(const QByteArray &payload)
{
    const QVariant record = OrvoHealthCertificateParser::parse(payload);
    if (record.userType() == qMetaTypeId<OrvoTestCertificate>()) {
        return record.value<OrvoTestCertificate>().signatureState();
    }
    return record.value<OrvoVaccinationCertificate>().signatureState();
}

QByteArray testPayload()
{
    TestSpec spec;
    return test(spec);
}

// Writes the files; "@fifo", "@device" and "@huge" make a pipe, a link to /dev/zero and a sparse 100 MB file.
bool writeFiles(const QTemporaryDir &dir, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = dir.filePath(QString::fromLatin1(it.key()));
        if (it.value() == "@fifo") {
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
                return false;
            }
        } else if (it.value() == "@device") {
            if (!QFile::link(QStringLiteral("/dev/zero"), path)) {
                return false;
            }
        } else {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
            if (it.value() == "@huge") {
                file.resize(100 * 1024 * 1024);
            } else {
                file.write(it.value());
            }
        }
    }
    return true;
}
} // namespace

class TrustListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("signature");
        QTest::addColumn<int>("state"); // of the file named "list"
        QTest::addColumn<int>("signers");

        const QByteArray signer = signerCertificateDer();
        const QByteArray other = signerCertificateDer(Algorithm::PS256);
        const QByteArray vaccination = Fixtures::vaccination();
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int invalid = OrvoHealthCertificate::InvalidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;
        using namespace OrvoTrustLists;

        const QByteArray eu = euTrustList({ signer, other });
        QTest::newRow("eu: list and signature, list signer absent")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(eu) } } << vaccination << valid
            << int(UsedUnchecked) << 2;
        QTest::newRow("eu: list signer present and right")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(eu) }, { "signer.pem", listSignerPem(0) } }
            << vaccination << valid << int(Used) << 2;
        EuSignature forged;
        forged.key = 1;
        forged.kidOf = 0;
        QTest::newRow("eu: list signer present, signed by another key") << Files {
            { "list", eu }, { "listsig", euTrustListSignature(eu, forged) }, { "signer.pem", listSignerPem(0) }
        } << vaccination << unknown << int(SignatureInvalid) << 2;
        EuSignature expired;
        expired.validFrom = QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC);
        expired.expiry = QDateTime(QDate(2023, 7, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("eu: expired list signature still counts") << Files {
            { "list", eu }, { "listsig", euTrustListSignature(eu, expired) }, { "signer.pem", listSignerPem(0) }
        } << vaccination << valid << int(Used) << 2;
        QTest::newRow("eu: signature of another list (hash mismatch)")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(euTrustList({ other })) } } << vaccination
            << unknown << int(SignatureMismatch) << 2;
        QTest::newRow("eu: damaged signature file")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(eu).left(40) } } << vaccination << unknown
            << int(SignatureMismatch) << 2;
        QTest::newRow("eu: list alone waits")
            << Files { { "list", eu } } << vaccination << unknown << int(WaitsForSignature) << 2;
        const QByteArray wrong = euTrustList({ other });
        QTest::newRow("eu: a wrong signer under the payload's kid") << Files {
            { "list", QByteArray(wrong).replace(TrustStore::keyId(other), signerKid()) },
            { "listsig", euTrustListSignature(QByteArray(wrong).replace(TrustStore::keyId(other), signerKid())) }
        } << vaccination << invalid << int(UsedUnchecked) << 1;

        QTest::newRow("de: signature line not checkable")
            << Files { { "list", germanList({ signer }) } } << vaccination << valid << int(UsedUnchecked) << 1;
        QTest::newRow("de: signer present and right")
            << Files { { "list", germanList({ signer }) }, { "signer.pem", listSignerPem(0) } } << vaccination << valid
            << int(Used) << 1;

        QTest::newRow("se: no trust anchor") << Files { { "list", swedishList({ SwedishKey { signer } }) } }
                                             << vaccination << valid << int(UsedUnchecked) << 1;
        QTest::newRow("se: anchored and right")
            << Files { { "list", swedishList({ SwedishKey { signer } }) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << valid << int(Used) << 1;
        QTest::newRow("se: anchored, payload changed")
            << Files { { "list", swedishList({ SwedishKey { signer } }, 0, true) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("se: anchor of another list key")
            << Files { { "list", swedishList({ SwedishKey { signer } }, 1) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << valid << int(UsedUnchecked) << 1;
        const QStringList testOnly { QStringLiteral("1.3.6.1.4.1.0.1847.2021.1.1") };
        QTest::newRow("se: eku limits the signer to tests (vaccination)")
            << Files { { "list", swedishList({ SwedishKey { signer, testOnly } }) } } << vaccination << invalid
            << int(UsedUnchecked) << 1;
        QTest::newRow("se: eku limits the signer to tests (test)")
            << Files { { "list", swedishList({ SwedishKey { signer, testOnly } }) } } << testPayload() << valid
            << int(UsedUnchecked) << 1;

        QTest::newRow("who: entry with its own kid")
            << Files { { "list", whoDid({ WhoEntry { signer } }) } } << vaccination << valid << int(UsedUnchecked) << 1;
        VaccinationSpec statedKid;
        statedKid.signing.kid = QByteArray::fromHex("0102030405060708");
        QTest::newRow("who: kid that is not its certificate's, used as stated")
            << Files { { "list", whoDid({ WhoEntry { signer, statedKid.signing.kid } }) } }
            << Fixtures::vaccination(statedKid) << valid << int(UsedUnchecked) << 1;
        QTest::newRow("who: the payload's kid is not listed")
            << Files { { "list", whoDid({ WhoEntry { signer, statedKid.signing.kid } }) } } << vaccination << unknown
            << int(UsedUnchecked) << 1;

        QTest::newRow("certificates json")
            << Files { { "list", "{\"certificates\":[{\"rawData\":\"" + signer.toBase64() + "\"}]}" } } << vaccination
            << valid << int(Used) << 1;

        // Bad files beside a good one: each is skipped, the rest counts.
        const Files good { { "good.pem", signerCertificatePem() } };
        auto with = [&](const QByteArray &content) {
            Files files = good;
            files.insert("list", content);
            return files;
        };
        QTest::newRow("bad: malformed json")
            << with("{\"certificates\": [") << vaccination << valid << int(Malformed) << 0;
        QTest::newRow("bad: truncated eu list")
            << with(eu.left(eu.size() / 2)) << vaccination << valid << int(Malformed) << 0;
        QTest::newRow("bad: deeply nested")
            << with(QByteArray(100000, '[') + QByteArray(100000, ']')) << vaccination << valid << int(Malformed) << 0;
        QTest::newRow("bad: duplicate keys")
            << with("{\"certificates\":[],\"certificates\":[{\"rawData\":\"" + other.toBase64() + "\"}]}")
            << vaccination << valid << int(Malformed) << 0;
        QTest::newRow("bad: entry that does not parse")
            << Files { { "list", whoDid({ WhoEntry { "not a certificate", signerKid() } }) } } << vaccination << unknown
            << int(UsedUnchecked) << 1;
        QTest::newRow("bad: 100 MB") << with("@huge") << vaccination << valid << int(TooLarge) << 0;
        QTest::newRow("bad: fifo") << with("@fifo") << vaccination << valid << int(Unreadable) << 0;
        QTest::newRow("bad: link to a device") << with("@device") << vaccination << valid << int(Unreadable) << 0;
        QTest::newRow("a scheme's own key file beside")
            << with("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n") << vaccination << valid << int(Used)
            << 0;
        QTest::newRow("bad: garbage") << with("\x01\x02\x03 garbage") << vaccination << valid << int(Malformed) << 0;
    }

    void formats()
    {
        QFETCH(Files, files);
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, files));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QTEST(signatureOf(payload), "signature");
        const auto entries = TrustStore::instance().files();
        QCOMPARE(entries.size(), files.size());
        for (const auto &entry : entries) {
            if (entry.path == dir.filePath(QStringLiteral("list"))) {
                QTEST(int(entry.state), "state");
                QTEST(entry.signers, "signers");
            }
        }
    }

    // A signature file of another list is not used, and neither is the list beside it.
    void signatureOfAnotherListIsReported()
    {
        const QByteArray list = euTrustList({ signerCertificateDer() });
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir,
                           Files { { "trustlist", list },
                                   { "trustlistsig", euTrustListSignature(euTrustList({ listSignerDer(1) })) } }));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        const auto entries = TrustStore::instance().files();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).state, OrvoTrustLists::SignatureMismatch);
        QCOMPARE(entries.at(1).kind, OrvoTrustLists::EuTrustListSignature);
        QCOMPARE(entries.at(1).state, OrvoTrustLists::SignsNoList);
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::UnknownSignature));
    }

    void whoKidMismatchIsReported()
    {
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("did.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(
            whoDid({ WhoEntry { signerCertificateDer() },
                     WhoEntry { signerCertificateDer(Algorithm::PS256), QByteArray::fromHex("0102030405060708") } }));
        list.close();
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        const auto entries = TrustStore::instance().files();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.at(0).kind, OrvoTrustLists::WhoDidList);
        QCOMPARE(entries.at(0).issuer, QStringLiteral("XXA"));
        QCOMPARE(entries.at(0).kidMismatches, QStringList { QStringLiteral("AQIDBAUGBwg=") });
    }

    void signerNameOfValidSignatures()
    {
        TrustStore::instance().clear();
        QVERIFY(TrustStore::instance().addCertificate(signerCertificateDer()));
        const auto record
            = OrvoHealthCertificateParser::parse(Fixtures::vaccination()).value<OrvoVaccinationCertificate>();
        QCOMPARE(record.signatureState(), OrvoHealthCertificate::ValidSignature);
        QVERIFY(record.signerName().endsWith(QLatin1String(", DE")));
        VaccinationSpec unknown;
        unknown.signing.kid = QByteArray::fromHex("0011223344556677");
        QVERIFY(OrvoHealthCertificateParser::parse(Fixtures::vaccination(unknown))
                    .value<OrvoVaccinationCertificate>()
                    .signerName()
                    .isEmpty());
    }

    // A key counts only for the scheme and issuer of the file it came from.
    void keysStayWithTheirScheme_data()
    {
        using namespace SchemeFixtures;
        QTest::addColumn<QByteArray>("trust");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("signature");
        const QString did = QStringLiteral("did:web:nzcp.sanivo.test");
        const QString shcIssuer = QStringLiteral("https://shc.sanivo.test/issuer");
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;

        ShcSpec shcAsDid;
        shcAsDid.iss = did;
        shcAsDid.kid = QStringLiteral("key-1");
        NzcpSpec nzByThumbprint;
        nzByThumbprint.kid = shcKid(0);
        ShcSpec shcThumbprintAsDid;
        shcThumbprintAsDid.iss = did;

        QTest::newRow("nz did -> nz pass") << nzcpDidDocument() << nzcp() << valid;
        QTest::newRow("nz did -> smart card naming the did and its kid")
            << nzcpDidDocument() << shc(shcAsDid) << unknown;
        QTest::newRow("nz did -> smart card naming the did, thumbprint kid")
            << nzcpDidDocument() << shc(shcThumbprintAsDid) << unknown;
        QTest::newRow("smart keys -> smart card") << shcKeySet(shcIssuer) << shc() << valid;
        QTest::newRow("smart keys under the did -> nz pass") << shcKeySet(did) << nzcp(nzByThumbprint) << unknown;
        QTest::newRow("vci directory -> smart card") << vciSnapshot(shcIssuer, { jwk(0) }) << shc() << valid;
        QTest::newRow("vci directory under the did -> nz pass")
            << vciSnapshot(did, { jwk(0) }) << nzcp(nzByThumbprint) << unknown;
        QTest::newRow("vci directory -> smart card of another issuer")
            << vciSnapshot(QStringLiteral("https://other.sanivo.test"), { jwk(0) }) << shc() << unknown;
        QTest::newRow("who list -> nz pass") << whoDid({ WhoEntry { signerCertificateDer() } }) << nzcp() << unknown;
        QTest::newRow("smart keys -> eu certificate") << shcKeySet(shcIssuer) << Fixtures::vaccination() << unknown;
        QTest::newRow("nz did -> eu certificate") << nzcpDidDocument() << Fixtures::vaccination() << unknown;
    }

    void keysStayWithTheirScheme()
    {
        QFETCH(QByteArray, trust);
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("trust.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(trust);
        file.close();
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QTEST(signatureOf(payload), "signature");
    }

    void publishedSamplesAreRead_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("signers");
        QTest::newRow("who ARM") << QStringLiteral("gdhcn/trust/who-v2-ARM-did.json") << int(OrvoTrustLists::WhoDidList)
                                 << 3;
        QTest::newRow("who ARM DSC") << QStringLiteral("gdhcn/trust/who-v2-ARM-DSC-did.json")
                                     << int(OrvoTrustLists::WhoDidList) << 1;
        QTest::newRow("who XXA") << QStringLiteral("gdhcn/trust/who-v2-DDCC-XXA-did.json")
                                 << int(OrvoTrustLists::WhoDidList) << 2;
        QTest::newRow("at list") << QStringLiteral("gdhcn/trust/at-prod/trustlist") << int(OrvoTrustLists::EuTrustList)
                                 << 791;
        QTest::newRow("at signature") << QStringLiteral("gdhcn/trust/at-prod/trustlistsig")
                                      << int(OrvoTrustLists::EuTrustListSignature) << 0;
    }

    void publishedSamplesAreRead()
    {
        QFETCH(QString, file);
        QFile sample(QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/") + file);
        QVERIFY2(sample.open(QIODevice::ReadOnly), qPrintable(sample.fileName()));
        const auto entry = TrustStore::inspect(sample.readAll());
        QTEST(int(entry.kind), "kind");
        QTEST(entry.signers, "signers");
    }

    void cleanupTestCase() { TrustStore::instance().clear(); }
};

QTEST_GUILESS_MAIN(TrustListsTest)
#include "trustliststest.moc"
