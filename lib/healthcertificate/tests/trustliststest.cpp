// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "formats/base64.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvotrustlists.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "trust/truststore.h"
#include "trustlistfixtures.h"
#include "whofixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

// A signer owns its certificate: a copy would free it twice.
static_assert(!std::is_copy_constructible<TrustedSigner>::value, "TrustedSigner owns its certificate");

using namespace Fixtures;
using namespace TrustListFixtures;
using Files = QMap<QByteArray, QByteArray>;
// The alias keeps the comma of the map type out of the macro, which would otherwise see two
// arguments. Declared as a meta type, the map of file name to content can travel through a
// QVariant from a data row to QFETCH.
Q_DECLARE_METATYPE(Files)

namespace {
// A certificate that parses, but whose P-256 point is off the curve, so it has no key.
QByteArray undecodableKeyPem(const QByteArray &der)
{
    QByteArray broken = der;
    const int point = broken.indexOf(QByteArray::fromHex("03420004"));
    if (point >= 0) {
        broken[point + 4 + 63] = char(broken.at(point + 4 + 63) ^ 0x01);
    }
    return "-----BEGIN CERTIFICATE-----\n" + broken.toBase64() + "\n-----END CERTIFICATE-----\n";
}

int signatureOf(const QByteArray &payload, bool *chosen = nullptr)
{
    const QVariant record = OrvoHealthCertificateParser::parse(payload);
    if (record.userType() == qMetaTypeId<OrvoTestCertificate>()) {
        if (chosen) {
            *chosen = record.value<OrvoTestCertificate>().signerChosen();
        }
        return record.value<OrvoTestCertificate>().signatureState();
    }
    if (chosen) {
        *chosen = record.value<OrvoVaccinationCertificate>().signerChosen();
    }
    return record.value<OrvoVaccinationCertificate>().signatureState();
}

OrvoTrustLists::Entry entryOf(const QString &path)
{
    const auto entries = TrustStore::instance().files();
    for (const auto &entry : entries) {
        if (entry.path == path) {
            return entry;
        }
    }
    return {};
}

QByteArray readPublic(const QString &name)
{
    QFile file(QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives a default test certificate, needed for the row where a signer may sign tests but not
// vaccinations.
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
            // Opening a pipe for reading blocks until a writer appears, and no writer ever does
            // here. A loader that simply opened each entry would hang the test.
            if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) {
                return false;
            }
        } else if (it.value() == "@device") {
            // Reading from /dev/zero never reaches an end, so a loader that follows the link and
            // reads to the end would not come back.
            if (!QFile::link(QStringLiteral("/dev/zero"), path)) {
                return false;
            }
        } else {
            // The file object ends with this block, which flushes and closes the file before the
            // caller hands the folder to the trust store.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
            if (it.value() == "@huge") {
                // resize() sets the length to 104857600 bytes without writing data, so the row
                // stays quick and takes hardly any disk space.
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

    // The trust files beside the program count in no test here.
    QTemporaryDir m_noShippedTrust;

private Q_SLOTS:
    void initTestCase() { OrvoTrustLists::setShippedFolder(m_noShippedTrust.path()); }

    // The lists write Base64 in either alphabet, padded or not, PEM with line breaks.
    void decodesBase64AsTheListsWriteIt_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("decoded");
        const QByteArray bytes("\xfb\xff\xbf\x01", 4);
        QTest::newRow("standard, padded") << QByteArray("+/+/AQ==") << bytes;
        QTest::newRow("URL-safe, unpadded") << QByteArray("-_-_AQ") << bytes;
        QTest::newRow("both alphabets in one text") << QByteArray("+_-/AQ") << bytes;
        QTest::newRow("line breaks and blanks skipped") << QByteArray("+/+/\r\n A Q=\n") << bytes;
        QTest::newRow("padding inside skipped") << QByteArray("+/=+/AQ") << bytes;
    }
    void decodesBase64AsTheListsWriteIt()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, decoded);
        QCOMPARE(Base64::decodeAny(text), decoded);
    }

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
        QTest::newRow("eu: list signer absent, and none of those that ship signed it")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(eu) } } << vaccination << unknown
            << int(SignatureInvalid) << 2;
        QTest::newRow("eu: an anchor without a usable key")
            << Files { { "list", eu },
                       { "listsig", euTrustListSignature(eu) },
                       { "anchor.pem", undecodableKeyPem(listSignerDer(0)) } }
            << vaccination << unknown << int(SignatureInvalid) << 2;
        QTest::newRow("eu: list signer present and right")
            << Files { { "list", eu }, { "listsig", euTrustListSignature(eu) }, { "signer.pem", listSignerPem(0) } }
            << vaccination << valid << int(Used) << 2;
        EuSignature forged;
        forged.key = 1;
        forged.kidOf = 0;
        QTest::newRow("eu: list signer present, signed by another key") << Files {
            { "list", eu }, { "listsig", euTrustListSignature(eu, forged) }, { "signer.pem", listSignerPem(0) }
        } << vaccination << unknown << int(SignatureInvalid) << 2;
        EuSignature unknownKid;
        unknownKid.key = 1;
        unknownKid.kidOf = 7;
        QTest::newRow("eu: signature names an unknown kid") << Files {
            { "list", eu }, { "listsig", euTrustListSignature(eu, unknownKid) }, { "signer.pem", listSignerPem(0) }
        } << vaccination << unknown << int(SignatureInvalid) << 2;
        EuSignature noKid;
        noKid.key = 1;
        noKid.withoutKid = true;
        QTest::newRow("eu: signature names no kid") << Files { { "list", eu },
                                                               { "listsig", euTrustListSignature(eu, noKid) },
                                                               { "signer.pem", listSignerPem(0) } }
                                                    << vaccination << unknown << int(SignatureInvalid) << 2;
        EuSignature anchorByKey;
        anchorByKey.kidOf = 7;
        QTest::newRow("eu: the signer is found by its key, whatever kid the signature names") << Files {
            { "list", eu }, { "listsig", euTrustListSignature(eu, anchorByKey) }, { "signer.pem", listSignerPem(0) }
        } << vaccination << valid << int(Used) << 2;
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
            { "listsig", euTrustListSignature(QByteArray(wrong).replace(TrustStore::keyId(other), signerKid())) },
            { "signer.pem", listSignerPem(0) }
        } << vaccination << invalid << int(Used) << 1;

        QTest::newRow("de: no anchor present, used as the caller placed it")
            << Files { { "list", germanList({ signer }) } } << vaccination << valid << int(UsedUnchecked) << 1;
        QTest::newRow("de: signer present and right")
            << Files { { "list", germanList({ signer }) }, { "signer.pem", listSignerPem(0) } } << vaccination << valid
            << int(Used) << 1;
        QTest::newRow("de: an anchor without a usable key")
            << Files { { "list", germanList({ signer }) }, { "anchor.pem", undecodableKeyPem(listSignerDer(0)) } }
            << vaccination << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("de: signed by another key than the anchor present")
            << Files { { "list", germanList({ signer }, 1) }, { "signer.pem", listSignerPem(0) } } << vaccination
            << unknown << int(SignatureInvalid) << 1;
        // One list: its signature line is as long as the signature is, which is not always the same.
        const QByteArray signedGermanList = germanList({ signer });
        const QByteArray germanJson = signedGermanList.mid(signedGermanList.indexOf('\n') + 1);
        QTest::newRow("de: garbage signature line")
            << Files { { "list", "c2lnbmF0dXJl\n" + germanJson }, { "signer.pem", listSignerPem(0) } } << vaccination
            << unknown << int(SignatureInvalid) << 1;

        QTest::newRow("se: no trust anchor") << Files { { "list", swedishList({ SwedishKey { signer } }) } }
                                             << vaccination << valid << int(UsedUnchecked) << 1;
        QTest::newRow("se: anchored and right")
            << Files { { "list", swedishList({ SwedishKey { signer } }) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << valid << int(Used) << 1;
        QTest::newRow("se: anchored, payload changed")
            << Files { { "list", swedishList({ SwedishKey { signer } }, 0, true) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("se: signed by a self-made certificate, not the anchor present")
            << Files { { "list", swedishList({ SwedishKey { signer } }, 1) }, { "anchor.pem", listSignerPem(0) } }
            << vaccination << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("se: no x5c") << Files { { "list", swedishList({ SwedishKey { signer } }, 0, false, false) },
                                               { "anchor.pem", listSignerPem(0) } }
                                    << vaccination << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("se: payload changed, no anchor")
            << Files { { "list", swedishList({ SwedishKey { signer } }, 0, true) } } << vaccination << unknown
            << int(SignatureInvalid) << 1;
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
            << valid << int(UsedUnchecked) << 1;

        const QByteArray directory
            = vciSnapshot(QStringLiteral("https://shc.sanivo.test/issuer"), { SchemeFixtures::jwk(0) });
        QTest::newRow("vci: directory alone waits for its signature")
            << Files { { "list", directory } } << SchemeFixtures::shc() << unknown << int(WaitsForSignature) << 1;
        QTest::newRow("vci: signature by another key than the anchors")
            << Files { { "list", directory },
                       { "list.sig", vciSnapshotSignature(directory, 1) },
                       { "anchor.pem", listSignerPem(0) } }
            << SchemeFixtures::shc() << unknown << int(SignatureInvalid) << 1;
        QTest::newRow("vci: signature of the anchor present") << Files {
            { "list", directory }, { "list.sig", vciSnapshotSignature(directory) }, { "anchor.pem", listSignerPem(0) }
        } << SchemeFixtures::shc() << valid << int(Used) << 1;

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
            << with("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n") << vaccination << valid
            << int(UsedUnchecked) << 0;
        QTest::newRow("bad: garbage") << with("\x01\x02\x03 garbage") << vaccination << valid << int(Malformed) << 0;
    }

    void formats()
    {
        QFETCH(Files, files);
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, files));
        // Must come before the folder is added: the previous row's keys are still in the shared
        // store.
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QTEST(signatureOf(payload), "signature");
        const auto entries = TrustStore::instance().files();
        // Files that were skipped are reported too, so the report has as many entries as the
        // folder has files.
        QCOMPARE(entries.size(), files.size());
        for (const auto &entry : entries) {
            if (entry.path == dir.filePath(QStringLiteral("list"))) {
                // The cast is needed because QTEST compares with the column's exact type, which is
                // int.
                QTEST(int(entry.state), "state");
                QTEST(entry.signers, "signers");
            }
        }
    }

    // A signature file of another list is not used, and neither is the list beside it.
    void signatureOfAnotherListIsReported()
    {
        // The signature covers a different list. Both halves of the failed pair are reported: the
        // list as a mismatch, the signature as signing no list. The checks by index rely on the
        // list being reported before its signature.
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

    // The first entry states no kid of its own and must not be reported. The second states the
    // bytes 01 to 08, which are not its certificate's kid, and is reported in base64 as
    // "AQIDBAUGBwg=".
    void whoKidMismatchIsReported()
    {
        QTemporaryDir dir;
        QFile list(dir.filePath(QStringLiteral("did.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(
            whoDid({ WhoEntry { signerCertificateDer() },
                     WhoEntry { signerCertificateDer(Algorithm::PS256), QByteArray::fromHex("0102030405060708") } }));
        // Closing writes out the buffered data; the store would otherwise find an incomplete file.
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
        // Adds the certificate straight to the store, without a trust folder.
        QVERIFY(TrustStore::instance().addCertificate(signerCertificateDer()));
        const auto record
            = OrvoHealthCertificateParser::parse(Fixtures::vaccination()).value<OrvoVaccinationCertificate>();
        QCOMPARE(record.signatureState(), OrvoHealthCertificate::ValidSignature);
        QVERIFY(record.signerName().endsWith(QLatin1String(", DE")));
        // With a kid that matches no key there is no signer to name, so the name has to be empty.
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
        QTest::addColumn<Files>("trust");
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

        const auto one = [](const QByteArray &content) { return Files { { "trust.json", content } }; };
        const auto signedDirectory = [](const QByteArray &content) {
            return Files { { "trust.json", content },
                           { "trust.sig", vciSnapshotSignature(content) },
                           { "anchor.pem", listSignerPem(0) } };
        };
        QTest::newRow("nz did -> nz pass") << one(nzcpDidDocument()) << nzcp() << valid;
        QTest::newRow("nz did -> smart card naming the did and its kid")
            << one(nzcpDidDocument()) << shc(shcAsDid) << unknown;
        QTest::newRow("nz did -> smart card naming the did, thumbprint kid")
            << one(nzcpDidDocument()) << shc(shcThumbprintAsDid) << unknown;
        QTest::newRow("smart keys -> smart card") << one(shcKeySet(shcIssuer)) << shc() << valid;
        QTest::newRow("smart keys under the did -> nz pass") << one(shcKeySet(did)) << nzcp(nzByThumbprint) << unknown;
        QTest::newRow("vci directory -> smart card")
            << signedDirectory(vciSnapshot(shcIssuer, { jwk(0) })) << shc() << valid;
        QTest::newRow("vci directory under the did -> nz pass")
            << signedDirectory(vciSnapshot(did, { jwk(0) })) << nzcp(nzByThumbprint) << unknown;
        QTest::newRow("vci directory -> smart card of another issuer")
            << signedDirectory(vciSnapshot(QStringLiteral("https://other.sanivo.test"), { jwk(0) })) << shc()
            << unknown;
        QTest::newRow("who list -> nz pass")
            << one(whoDid({ WhoEntry { signerCertificateDer() } })) << nzcp() << unknown;
        QTest::newRow("smart keys -> eu certificate")
            << one(shcKeySet(shcIssuer)) << Fixtures::vaccination() << unknown;
        QTest::newRow("nz did -> eu certificate") << one(nzcpDidDocument()) << Fixtures::vaccination() << unknown;
    }

    void keysStayWithTheirScheme()
    {
        QFETCH(Files, trust);
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, trust));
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
        // A signature file is recognised as a kind of its own and brings no signers.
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

    // The publishers' own pairs verify against the anchors that ship; a changed byte is refused.
    void publishedPairsVerify_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("state");
        const QString euList = QStringLiteral("gdhcn/trust/at-prod/trustlist");
        const QString euSignature = QStringLiteral("gdhcn/trust/at-prod/trustlistsig");
        const QString vciList = QStringLiteral("trust-sources/vci/vci_snapshot.json");
        const QString vciSignature = QStringLiteral("trust-sources/vci/vci_snapshot.sig");
        QTest::newRow("EU list of the Austrian production service")
            << euList << euSignature << false << int(OrvoTrustLists::Used);
        QTest::newRow("EU list with one byte changed")
            << euList << euSignature << true << int(OrvoTrustLists::SignatureMismatch);
        QTest::newRow("SMART issuer directory snapshot")
            << vciList << vciSignature << false << int(OrvoTrustLists::Used);
        QTest::newRow("SMART issuer directory with one byte changed")
            << vciList << vciSignature << true << int(OrvoTrustLists::SignatureInvalid);
    }

    void publishedPairsVerify()
    {
        QFETCH(QString, list);
        QFETCH(QString, signature);
        QFETCH(bool, changed);
        QByteArray content = readPublic(list);
        QVERIFY2(!content.isEmpty(), qPrintable(list));
        if (changed) {
            // Inside the last certificate, or inside a string of the directory: the file still reads.
            const int at = content.startsWith('{') ? content.indexOf("\"name\"") + 10 : content.size() - 5;
            content[at] = char(content.at(at) ^ 0x01);
        }
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, Files { { "list", content }, { "list.sig", readPublic(signature) } }));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        const auto entry = entryOf(dir.filePath(QStringLiteral("list")));
        QTEST(int(entry.state), "state");
        QCOMPARE(entry.verification(), changed ? OrvoTrustLists::Refused : OrvoTrustLists::Verified);
        if (!changed) {
            QCOMPARE(entry.signatureFile, dir.filePath(QStringLiteral("list.sig")));
        }
    }

    // Files read together as one folder, apart from the store: what the fuzzer reads.
    void filesReadTogether()
    {
        TrustStore::instance().clear();
        const QByteArray list = euTrustList({ signerCertificateDer() });
        const auto entries = TrustStore::inspectTogether({ listSignerPem(0), list, euTrustListSignature(list) });
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries.at(1).state, OrvoTrustLists::Used);
        QCOMPARE(entries.at(2).state, OrvoTrustLists::Used);
        QCOMPARE(TrustStore::inspectTogether({ list, euTrustListSignature(list) }).at(0).state,
                 OrvoTrustLists::SignatureInvalid);
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::UnknownSignature));
    }

    // In the user's own folder a file without an anchor for its kind waits for the user; what it then vouches for
    // says so. A file placed there by hand is treated as one added in the window.
    void unverifiedFilesOfTheUserWaitForConfirmation()
    {
        QTemporaryDir user;
        OrvoTrustLists::setUserFolder(user.path());
        TrustStore::instance().clear();
        TrustStore::instance().reload();
        const QByteArray did = whoDid({ WhoEntry { signerCertificateDer() } });
        QVERIFY(writeFiles(user, Files { { "did.json", did } }));
        TrustStore::instance().reload();
        auto entry = entryOf(user.filePath(QStringLiteral("did.json")));
        QCOMPARE(entry.state, OrvoTrustLists::AwaitsConfirmation);
        QCOMPARE(entry.verification(), OrvoTrustLists::Unverified);
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::UnknownSignature));

        OrvoTrustLists::setConfirmed({ entry.contentHash });
        QCOMPARE(entryOf(user.filePath(QStringLiteral("did.json"))).state, OrvoTrustLists::UsedUnchecked);
        bool chosen = false;
        QCOMPARE(signatureOf(Fixtures::vaccination(), &chosen), int(OrvoHealthCertificate::ValidSignature));
        QVERIFY(chosen);

        // A list verified through a confirmed signer certificate vouches in its own right.
        QVERIFY(QFile::remove(user.filePath(QStringLiteral("did.json"))));
        const QByteArray eu = euTrustList({ signerCertificateDer() });
        const QByteArray anchor = listSignerPem(0);
        QVERIFY(writeFiles(
            user,
            Files { { "trustlist", eu }, { "trustlistsig", euTrustListSignature(eu) }, { "signer.pem", anchor } }));
        TrustStore::instance().reload();
        QCOMPARE(entryOf(user.filePath(QStringLiteral("trustlist"))).state, OrvoTrustLists::SignatureInvalid);
        OrvoTrustLists::setConfirmed({ entryOf(user.filePath(QStringLiteral("signer.pem"))).contentHash });
        QCOMPARE(entryOf(user.filePath(QStringLiteral("trustlist"))).state, OrvoTrustLists::Used);
        QCOMPARE(signatureOf(Fixtures::vaccination(), &chosen), int(OrvoHealthCertificate::ValidSignature));
        QVERIFY(!chosen);
        OrvoTrustLists::setConfirmed({});
        OrvoTrustLists::setUserFolder({});
    }

    // A scheme that reads its own key files (DIVOC) waits for the user's word as well.
    void keyFilesOfTheUserWaitForConfirmation()
    {
        QTemporaryDir user;
        OrvoTrustLists::setUserFolder(user.path());
        TrustStore::instance().clear();
        QVERIFY(DivocFixtures::writeKeys(user.path()));
        TrustStore::instance().reload();
        const QByteArray credential = DivocFixtures::vaccination();
        QCOMPARE(signatureOf(credential), int(OrvoHealthCertificate::UnknownSignature));
        QSet<QByteArray> confirmed;
        for (const auto &entry : TrustStore::instance().files()) {
            QCOMPARE(entry.state, OrvoTrustLists::AwaitsConfirmation);
            confirmed.insert(entry.contentHash);
        }
        OrvoTrustLists::setConfirmed(confirmed);
        bool chosen = false;
        QCOMPARE(signatureOf(credential, &chosen), int(OrvoHealthCertificate::ValidSignature));
        QVERIFY(chosen);
        OrvoTrustLists::setConfirmed({});
        OrvoTrustLists::setUserFolder({});
    }

    // A CA vouches for ICAO seals only from a plain certificate file or a list's CSCA entry.
    void icaoChainsOnlyFromIcaoAnchors_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<int>("signature");
        const QByteArray csca = WhoFixtures::cscaCertificateDer();
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;
        WhoEntry cscaEntry { csca };
        cscaEntry.usage = QStringLiteral("CSCA");
        WhoEntry scaEntry { csca };
        scaEntry.usage = QStringLiteral("SCA");
        const QByteArray eu = euTrustList({ csca });
        QTest::newRow("plain certificate file") << Files { { "csca.pem", WhoFixtures::cscaCertificatePem() } } << valid;
        QTest::newRow("WHO list, CSCA entry") << Files { { "did.json", whoDid({ cscaEntry }) } } << valid;
        QTest::newRow("WHO list, SCA entry") << Files { { "did.json", whoDid({ scaEntry }) } } << unknown;
        QTest::newRow("WHO list, DSC entry") << Files { { "did.json", whoDid({ WhoEntry { csca } }) } } << unknown;
        QTest::newRow("German-style DSC list") << Files { { "list", germanList({ csca }) } } << unknown;
        QTest::newRow("certificates json")
            << Files { { "list", "{\"certificates\":[{\"rawData\":\"" + csca.toBase64() + "\"}]}" } } << unknown;
        QTest::newRow("verified EU list") << Files {
            { "trustlist", eu }, { "trustlistsig", euTrustListSignature(eu) }, { "signer.pem", listSignerPem(0) }
        } << unknown;
    }

    void icaoChainsOnlyFromIcaoAnchors()
    {
        QFETCH(Files, files);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, files));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QTEST(int(OrvoHealthCertificateParser::parse(WhoFixtures::icao())
                      .value<OrvoVaccinationCertificate>()
                      .signatureState()),
              "signature");
    }

    // A key id given by several files: any key that verifies counts, and each file names the others.
    void keysFromSeveralFilesAddUp_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QByteArray>("payload");
        const QString did = QStringLiteral("did:web:nzcp.sanivo.test");
        QTest::newRow("nz: a stranger's key under the issuer's did and kid")
            << Files { { "a-stranger.json", SchemeFixtures::nzcpDidDocument(did, QStringLiteral("key-1"), 1) },
                       { "b-issuer.json", SchemeFixtures::nzcpDidDocument() } }
            << SchemeFixtures::nzcp();
        QTest::newRow("eu: a stranger's certificate under the signer's kid")
            << Files { { "a-stranger.json",
                         "{\"certificates\":[{\"kid\":\"" + signerKid().toBase64() + "\",\"rawData\":\""
                             + signerCertificateDer(Algorithm::PS256).toBase64() + "\"}]}" },
                       { "b-signer.pem", signerCertificatePem() } }
            << Fixtures::vaccination();
    }

    void keysFromSeveralFilesAddUp()
    {
        QFETCH(Files, files);
        QFETCH(QByteArray, payload);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, files));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QCOMPARE(signatureOf(payload), int(OrvoHealthCertificate::ValidSignature));
        const auto entries = TrustStore::instance().files();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).conflicts.size(), 1);
        QVERIFY2(entries.at(0).conflicts.at(0).endsWith(QLatin1Char('(') + entries.at(1).path + QLatin1Char(')')),
                 qPrintable(entries.at(0).conflicts.at(0)));
        QCOMPARE(entries.at(1).conflicts.size(), 1);
    }

    // Whether an entry signs documents is the list's word for it; a certificate on its own needs the key usage.
    void documentSignersByTheListsRole_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<int>("signature");
        const QByteArray signer = signerCertificateDer(Algorithm::ES256, KeyUsage::CertificateSigningOnly);
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;
        const QByteArray eu = euTrustList({ signer });
        WhoEntry sca { signer };
        sca.usage = QStringLiteral("SCA");
        QTest::newRow("EU list") << Files {
            { "trustlist", eu }, { "trustlistsig", euTrustListSignature(eu) }, { "anchor.pem", listSignerPem(0) }
        } << valid;
        QTest::newRow("German list") << Files { { "list", germanList({ signer }) }, { "anchor.pem", listSignerPem(0) } }
                                     << valid;
        QTest::newRow("Swedish list") << Files { { "list", swedishList({ SwedishKey { signer } }) },
                                                 { "anchor.pem", listSignerPem(0) } }
                                      << valid;
        QTest::newRow("certificates json")
            << Files { { "list", "{\"certificates\":[{\"rawData\":\"" + signer.toBase64() + "\"}]}" } } << valid;
        QTest::newRow("WHO list, DSC entry") << Files { { "did.json", whoDid({ WhoEntry { signer } }) } } << valid;
        QTest::newRow("WHO list, SCA entry") << Files { { "did.json", whoDid({ sca }) } } << unknown;
        QTest::newRow("plain certificate file") << Files {
            { "signer.pem", "-----BEGIN CERTIFICATE-----\n" + signer.toBase64() + "\n-----END CERTIFICATE-----\n" }
        } << unknown;
    }

    void documentSignersByTheListsRole()
    {
        QFETCH(Files, files);
        QTemporaryDir dir;
        QVERIFY(writeFiles(dir, files));
        TrustStore::instance().clear();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        VaccinationSpec spec;
        spec.signing.keyUsage = KeyUsage::CertificateSigningOnly;
        QTEST(signatureOf(Fixtures::vaccination(spec)), "signature");
    }

    // As the EU's test data names the signer of each case: the caller says it signs documents.
    void signerStatedByTheCallerNeedsNoKeyUsage()
    {
        TrustStore::instance().clear();
        QVERIFY(TrustStore::instance().addCertificate(
            signerCertificateDer(Algorithm::ES256, KeyUsage::CertificateSigningOnly)));
        VaccinationSpec spec;
        spec.signing.keyUsage = KeyUsage::CertificateSigningOnly;
        QCOMPARE(signatureOf(Fixtures::vaccination(spec)), int(OrvoHealthCertificate::ValidSignature));
        TrustStore::instance().reload();
        QCOMPARE(signatureOf(Fixtures::vaccination(spec)), int(OrvoHealthCertificate::ValidSignature));
    }

    // Copies left by adds that were killed go at the next reading of the folder; one being written stays.
    void staleCopiesAreRemoved()
    {
        QTemporaryDir user;
        OrvoTrustLists::setUserFolder(user.path());
        QVERIFY(writeFiles(user,
                           Files { { ".adding-AbCdEf", "a half-written list" },
                                   { ".adding-GhIjKl", "a list being written" },
                                   { "signer.pem", signerCertificatePem() } }));
        const int held = ::open(QFile::encodeName(user.filePath(QStringLiteral(".adding-GhIjKl"))).constData(),
                                O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        TrustStore::instance().clear();
        TrustStore::instance().reload();
        const auto entries = TrustStore::instance().files();
        ::close(held);
        QCOMPARE(QDir(user.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList { QStringLiteral(".adding-GhIjKl"), QStringLiteral("signer.pem") }));
        QCOMPARE(std::count_if(entries.cbegin(), entries.cend(),
                               [&](const auto &entry) { return entry.path.startsWith(user.path()); }),
                 1);
        OrvoTrustLists::setUserFolder({});
    }

    // Leaves the shared store empty after the last test.
    void cleanupTestCase() { TrustStore::instance().clear(); }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TrustListsTest)
#include "trustliststest.moc"
