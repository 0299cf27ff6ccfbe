// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "records.h"
#include "schemes/divocdecoder.h"
#include "schemes/divockeys.h"
#include "trust/truststore.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using DivocFixtures::Key;
using DivocFixtures::qrText;
using Records::signatureOf;

namespace {
// The method ids that the fixtures give their own keys. They go into the proofs made by sign() and
// decide the file names and sidecars in the trust folder, so both sides have to use these same
// strings.
const QString rsaMethod = DivocFixtures::method(Key::Rsa);
const QString edMethod = DivocFixtures::method(Key::Ed25519);
// The methods of the independent vectors, whose public keys come with them.
const QString sharedRsaMethod = QStringLiteral("did:example:divoc-test-rsa-key-1");
const QString sharedEdMethod = QStringLiteral("did:example:divoc-test-ed25519-key-1");
// Listed in the Ed25519 sidecar and expected back from certificateIssuer(). The fixture
// credentials carry it too, so their Ed25519 signatures count as trusted until a row changes the
// issuer.
const QString issuer = QStringLiteral("https://cowin.gov.in/");

// The directory macro has to be a string literal, as it is joined to the path at compile time. The
// closing slash lets callers append a bare file name.
QString vectorsDir()
{
    return QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/gdhcn/divoc-signed/");
}

// A file that cannot be opened reads as empty. Callers therefore check for emptiness and report
// the path, so that a missing vector fails the test by name.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Aborts the whole run on an open failure or a short write: with a key file missing or cut off,
// later tests would fail for reasons that have nothing to do with what they check. An existing
// file of that name is overwritten.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

// Fixtures are written with single quotes.
QJsonObject object(QByteArray json)
{
    // The copy taken by value is edited, not the caller's text. Every apostrophe turns into a
    // quote, so the fixture's strings cannot contain one; text that does not parse gives an empty
    // object.
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

QJsonObject vaccinationCredential()
{
    return DivocFixtures::vaccinationCredential();
}

// Key and method are chosen apart from each other, so a row can sign correctly with a known key
// and yet name a method that no key file answers to.
QJsonObject sign(const QJsonObject &credential, bool rsa, const QString &method)
{
    return DivocFixtures::sign(credential, rsa ? Key::Rsa : Key::Ed25519, method);
}

// Returns a changed copy and leaves the caller's credential alone. The order of calls matters:
// applied before sign() the change is part of what is signed, applied to the result of sign() it
// alters a finished certificate.
QJsonObject withSubject(QJsonObject credential, const char *key, const QJsonValue &value)
{
    QJsonObject subject = credential.value(QLatin1String("credentialSubject")).toObject();
    subject.insert(QLatin1String(key), value);
    // value() handed out a copy of the subject, so the edit counts only once it is put back.
    credential.insert(QStringLiteral("credentialSubject"), subject);
    return credential;
}

// Overrides or adds keys in the first evidence entry and keeps its other keys and the later
// entries. The credential must have at least one entry, since replace() needs an existing index.
// As with withSubject(), it depends on the order of calls whether the signature covers the change.
QJsonObject withEvidence(QJsonObject credential, const QJsonObject &changes)
{
    QJsonArray evidence = credential.value(QLatin1String("evidence")).toArray();
    QJsonObject first = evidence.at(0).toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        first.insert(it.key(), it.value());
    }
    evidence.replace(0, first);
    credential.insert(QStringLiteral("evidence"), evidence);
    return credential;
}

// Two evidence values traded after signing: both keys expand to one term, so the canonical form
// and the signature stay the same.
QJsonObject swapped(const QJsonObject &credential, const char *a, const char *b)
{
    // Both values are read from the untouched credential, so neither write can disturb the other.
    // Both keys have to be present: an undefined value drops out of the changes object, and the
    // credential would then hold the remaining value under both keys.
    const QJsonObject evidence = credential.value(QLatin1String("evidence")).toArray().at(0).toObject();
    return withEvidence(credential,
                        { { QLatin1String(a), evidence.value(QLatin1String(b)) },
                          { QLatin1String(b), evidence.value(QLatin1String(a)) } });
}

// The sizes and CRC moved from the local header into a data descriptor after the data, as some
// issuers' zips have them: only the central directory tells them before the data is read.
QByteArray withDataDescriptor(QByteArray zip)
{
    // Zip fields are little-endian: the bytes 34 12 read as 0x1234. The cast to uchar keeps bytes
    // from 0x80 up from being sign-extended into the upper half. The lambdas capture the array by
    // reference, so they see the edits made so far.
    auto u16 = [&](int at) { return quint16(uchar(zip[at]) | uchar(zip[at + 1]) << 8); };
    auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    // Low byte first, so left(2) of the result is the same value as a 16-bit field.
    auto le32 = [](quint32 v) {
        QByteArray bytes(4, Qt::Uninitialized);
        for (int i = 0; i < 4; ++i) {
            bytes[i] = char(v >> (8 * i));
        }
        return bytes;
    };
    // Overwrites as many bytes as it is given, so no offset shifts. Only the insert further down
    // changes the length.
    auto put = [&](int at, const QByteArray &bytes) { zip.replace(at, bytes.size(), bytes); };
    // CRC, compressed size and full size stand at offsets 14, 18 and 22 of the local header. They
    // have to be read before those bytes are zeroed below. The fixed offsets hold for the entry at
    // the start of the file, so the function is meant for a zip with a single entry.
    const quint32 crc = u32(14);
    const quint32 compressed = u32(18);
    const quint32 size = u32(22);
    // The fixed header takes 30 bytes, followed by name, extra field and data. For the 16
    // characters of "certificate.json", no extra field and 500 compressed bytes, the data would
    // end at 30 + 16 + 0 + 500 = 546.
    const int dataEnd = 30 + u16(26) + u16(28) + int(compressed);
    // Bit 3 of the flags (value 8) announces a data descriptor. The other flags are kept.
    put(6, le32(u16(6) | 8).left(2));
    put(14, le32(0) + le32(0) + le32(0));
    // Four bytes of signature and three fields of four bytes make 16 bytes, put between the data
    // and the central directory.
    zip.insert(dataEnd, "PK\x07\x08" + le32(crc) + le32(compressed) + le32(size));
    // The search starts behind the data, because compressed bytes could happen to contain the same
    // four-byte mark. The central entry gets the same flag and keeps its sizes, which are the ones
    // a reader has to go by.
    const int central = zip.indexOf("PK\x01\x02", dataEnd);
    put(central + 8, le32(u16(central + 8) | 8).left(2));
    // The end record holds the offset of the central directory at byte 16. The directory moved
    // back by the 16 bytes of the descriptor, so the offset grows by as much; otherwise a reader
    // would look for it inside the descriptor.
    const int end = zip.lastIndexOf("PK\x05\x06");
    put(end + 16, le32(u32(end + 16) + 16));
    return zip;
}

} // namespace

// Tests DIVOC certificates from the QR text to the finished record. initTestCase() fills a
// temporary trust folder and registers it, and the signature tests after it rely on those keys.
// Most tests build a credential, sign it, wrap it as QR text and parse it, and the step at which a
// credential is changed decides what is tested. The data functions list the cases; an unknown
// signature means that the key, the context or the coverage falls short, an invalid one that the
// proof itself fails.
class DivocTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_trust;

    // One trust folder for the whole run: PEM keys by name, sidecars, and an EU signer beside them.
    void writeTrustFolder()
    {
        // A failing QVERIFY leaves only this helper, not initTestCase(). The failure is still
        // recorded there, and Qt Test then skips the test functions.
        const QDir dir(m_trust.path());
        QVERIFY(DivocFixtures::writeKeys(m_trust.path()));
        // Keys from several files add up, so with this PEM left in place the Ed25519 key would
        // count for every issuer, and the row with an issuer missing from the sidecar could not
        // come out as unknown.
        QVERIFY(QFile::remove(dir.filePath(DivocKeys::pemFileName(edMethod))));
        // Ed25519 only through a sidecar with a JWK, for one issuer.
        writeFile(
            dir.filePath(QStringLiteral("ed25519-sidecar.json")),
            QJsonDocument(QJsonObject { { QStringLiteral("verificationMethod"), edMethod },
                                        { QStringLiteral("issuers"), QJsonArray { issuer } },
                                        { QStringLiteral("publicKeyJwk"), DivocFixtures::publicKeyJwk(Key::Ed25519) } })
                .toJson());
        // A sidecar naming a PEM beside it, and a PEM under the same method's name.
        writeFile(dir.filePath(QStringLiteral("indonesia.pem")), DivocFixtures::publicKeyPem(Key::Rsa));
        // The same key without an issuer list. It makes did:indonesia valid for the cowin.gov.in
        // credential as well, although the sidecar below names only another issuer.
        writeFile(dir.filePath(DivocKeys::pemFileName(QStringLiteral("did:indonesia"))),
                  DivocFixtures::publicKeyPem(Key::Rsa));
        writeFile(dir.filePath(QStringLiteral("indonesia.json")),
                  QJsonDocument(QJsonObject { { QStringLiteral("verificationMethod"), QStringLiteral("did:indonesia") },
                                              { QStringLiteral("issuers"),
                                                QJsonArray { QStringLiteral("https://pedulilindungi.id/") } },
                                              { QStringLiteral("publicKeyFile"), QStringLiteral("indonesia.pem") } })
                      .toJson());
        // Beside the folder, where a method like "../outside" would point.
        writeFile(QDir(m_trust.path() + QStringLiteral("/..")).filePath(QStringLiteral("outside.pem")),
                  DivocFixtures::publicKeyPem(Key::Rsa));
        // Signs the EU certificate that trustFolderKeepsOtherSigners() checks, so it has to lie
        // among the DIVOC files.
        QVERIFY(Fixtures::writeSignerCertificate(m_trust.path()));
        // The keys of the independent vectors get a folder of their own, which initTestCase()
        // registers separately.
        const QString shared = m_trust.filePath(QStringLiteral("shared"));
        QDir().mkpath(shared);
        for (const QString &name : { QStringLiteral("rsa-public.pem"), QStringLiteral("ed25519-public.pem") }) {
            const QByteArray pem = readFile(vectorsDir() + name);
            // The vectors' PEM files are named after the kind of key, while the lookup goes by
            // method. Each is therefore stored again under the name that pemFileName() makes from
            // its method.
            const QString method = name.startsWith(QLatin1String("rsa")) ? sharedRsaMethod : sharedEdMethod;
            QVERIFY2(!pem.isEmpty(), qPrintable(vectorsDir() + name));
            writeFile(QDir(shared).filePath(DivocKeys::pemFileName(method)), pem);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_trust.isValid());
        // The store is one instance for the whole process. It is emptied first, so that the
        // results depend on the keys written here. The files are complete before the folders are
        // registered, so it makes no difference when they are read.
        TrustStore::instance().clear();
        writeTrustFolder();
        OrvoHealthCertificate::addTrustDirectory(m_trust.path());
        OrvoHealthCertificate::addTrustDirectory(m_trust.filePath(QStringLiteral("shared")));
    }

    void mapsVaccinationFields()
    {
        const QJsonObject credential = sign(vaccinationCredential(), true, rsaMethod);
        const QByteArray payload = qrText(credential);
        // The added line break stands for what a scanner or a text file may append. The comparison
        // of rawData() with the payload below shows that it does not end up in the record.
        const QVariant parsed = OrvoHealthCertificateParser::parse(payload + '\n');
        QCOMPARE(parsed.userType(), qMetaTypeId<OrvoVaccinationCertificate>());
        const auto v = parsed.value<OrvoVaccinationCertificate>();
        QCOMPARE(v.name(), QStringLiteral("Bhaya Mitra"));
        QCOMPARE(v.dateOfBirth(), QDate(1994, 2, 13));
        QCOMPARE(v.date(), QDate(2021, 8, 1));
        QCOMPARE(v.dose(), 2);
        QCOMPARE(v.totalDoses(), 2);
        QCOMPARE(v.vaccine(), QStringLiteral("COVISHIELD"));
        QCOMPARE(v.manufacturer(), QStringLiteral("Serum Institute of India"));
        QCOMPARE(v.batch(), QStringLiteral("MB3428BX"));
        QCOMPARE(v.nationality(), QStringLiteral("Indian"));
        QCOMPARE(v.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(v.country(), QStringLiteral("IN"));
        QCOMPARE(v.certificateId(), QStringLiteral("31255245"));
        QCOMPARE(v.certificateIssuer(), issuer);
        QCOMPARE(v.certificateIssueDate(), QDateTime(QDate(2021, 8, 27), QTime(10, 57, 57, 237), Qt::UTC));
        QCOMPARE(v.signatureState(), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(v.rawData(), payload);

        // rawData() has to be enough to rebuild an equal record, signature state included, since a
        // stored certificate can be read back from nothing else.
        const QVariant again = OrvoHealthCertificateParser::parse(v.rawData());
        QVERIFY(again.value<OrvoVaccinationCertificate>() == v);
        // Dose 2 of 2 was given on 1 August. On 10 August that is 9 days ago and still too recent,
        // on 10 September it is 40 days ago and counts as full. An invalid QTime beside a valid
        // date means midnight.
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2021, 8, 10), QTime(), Qt::UTC));
        QCOMPARE(v.vaccinationState(), OrvoVaccinationCertificate::VaccinationTooRecent);
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2021, 9, 10), QTime(), Qt::UTC));
        QCOMPARE(v.vaccinationState(), OrvoVaccinationCertificate::FullyVaccinated);
        // The clock is shared by the whole process, so the fixed date must not outlast this test.
        OrvoHealthCertificateClock::setCurrentDateTime({});
    }

    // Version 1 has an age and no date of birth; a name alone is what the signature must cover.
    void readsVersionOneWithoutDateOfBirth()
    {
        QJsonObject credential = vaccinationCredential();
        credential.insert(QStringLiteral("@context"),
                          QJsonArray { QStringLiteral("https://www.w3.org/2018/credentials/v1"),
                                       QStringLiteral("https://cowin.gov.in/credentials/vaccination/v1") });
        QJsonObject subject = credential.value(QLatin1String("credentialSubject")).toObject();
        // The date of birth has to go before signing. Version 1 does not define it, so left in
        // place it would be unsigned and turn the state to unknown, as the row "date of birth
        // outside the context" shows.
        subject.remove(QStringLiteral("dob"));
        credential.insert(QStringLiteral("credentialSubject"), subject);
        const auto v = OrvoHealthCertificateParser::parse(qrText(sign(credential, false, edMethod)))
                           .value<OrvoVaccinationCertificate>();
        QCOMPARE(v.name(), QStringLiteral("Bhaya Mitra"));
        QVERIFY(!v.dateOfBirth().isValid());
        QCOMPARE(v.signatureState(), OrvoHealthCertificate::ValidSignature);
    }

    // Each row gives a QR text, the expected state and a piece of the log message that explains
    // it; no piece means that no message is expected. A change made before sign() asks what a
    // genuine signature covers, a change made after it asks whether the alteration is noticed.
    void signatureStates_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("log");
        const QJsonObject plain = vaccinationCredential();
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int invalid = OrvoHealthCertificate::InvalidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;

        QTest::newRow("RSA key as PEM") << qrText(sign(plain, true, rsaMethod)) << valid << QString();
        QTest::newRow("Ed25519 key from a sidecar JWK") << qrText(sign(plain, false, edMethod)) << valid << QString();
        // The issue date moves from 27 to 28 August under the old proof. The date is part of the
        // canonical form, so the signature no longer matches.
        QJsonObject tampered = sign(plain, true, rsaMethod);
        tampered.insert(QStringLiteral("issuanceDate"), QStringLiteral("2021-08-28T10:57:57.237Z"));
        QTest::newRow("tampered after signing") << qrText(tampered) << invalid << QStringLiteral("does not match");
        // A detached JWS leaves its middle part empty, as in "header..signature". Putting an x
        // between the dots makes it an attached one, which is refused for its form before the
        // signature is compared: the log says malformed, not that it does not match.
        QJsonObject badJws = sign(plain, false, edMethod);
        QJsonObject proof = badJws.value(QLatin1String("proof")).toObject();
        proof.insert(QStringLiteral("jws"),
                     proof.value(QLatin1String("jws")).toString().replace(QStringLiteral(".."), QStringLiteral(".x.")));
        badJws.insert(QStringLiteral("proof"), proof);
        QTest::newRow("attached JWS payload") << qrText(badJws) << invalid << QStringLiteral("malformed");
        // The signature itself is correct, but no key is filed under this method. Without a key
        // nothing can be said against the certificate, so the state is unknown rather than
        // invalid.
        QTest::newRow("unknown key") << qrText(sign(plain, true, QStringLiteral("did:example:nobody"))) << unknown
                                     << QStringLiteral("no trusted key");
        // Signed properly with the trusted key, but the sidecar vouches for it only for
        // cowin.gov.in. The issuer is changed before signing, so the list of issuers is the sole
        // reason for the result.
        QJsonObject otherIssuer = plain;
        otherIssuer.insert(QStringLiteral("issuer"), QStringLiteral("https://divoc.example/"));
        QTest::newRow("sidecar does not list the issuer")
            << qrText(sign(otherIssuer, false, edMethod)) << unknown << QStringLiteral("not trusted for the issuer");
        // Keys from several files add up: a sidecar for other issuers hides no key of another file.
        QTest::newRow("a sidecar for other issuers beside the PEM named after the method")
            << qrText(sign(plain, true, QStringLiteral("did:indonesia"))) << valid << QString();
        QJsonObject indonesia = plain;
        indonesia.insert(QStringLiteral("issuer"), QStringLiteral("https://pedulilindungi.id/"));
        QTest::newRow("sidecar naming a PEM beside it")
            << qrText(sign(indonesia, true, QStringLiteral("did:indonesia"))) << valid << QString();
        // outside.pem does exist beside the trust folder and holds the right key. The row stays
        // unknown because the slash is encoded into the file name, which gives "..%2Foutside.pem"
        // inside the folder.
        QTest::newRow("method naming a path outside the folder")
            << qrText(sign(plain, true, QStringLiteral("../outside"))) << unknown << QStringLiteral("no trusted key");
        // Only absolute IRIs can name a node in the canonical form. With a bare number as id, the
        // statements about the holder fall out of it before signing, so the signature matches and
        // yet says nothing about the name.
        QTest::newRow("relative subject id drops the holder")
            << qrText(sign(withSubject(plain, "id", QStringLiteral("19882120590")), true, rsaMethod)) << unknown
            << QStringLiteral("does not cover the holder");
        QTest::newRow("empty subject id drops the holder")
            << qrText(sign(withSubject(plain, "id", QString()), false, edMethod)) << unknown
            << QStringLiteral("does not cover the holder");
        // Without a scheme this is no absolute IRI either, so the statement naming the issuer is
        // left out of what is signed.
        QJsonObject relativeIssuer = plain;
        relativeIssuer.insert(QStringLiteral("issuer"), QStringLiteral("cowin.gov.in"));
        QTest::newRow("relative issuer drops out of the signed form")
            << qrText(sign(relativeIssuer, true, rsaMethod)) << unknown << QStringLiteral("does not cover the issuer");
        // Here the subject id is absolute and the name is signed, so a different name is a
        // mismatch and not merely a gap in coverage.
        QTest::newRow("name changed after signing")
            << qrText(withSubject(sign(plain, true, rsaMethod), "name", QStringLiteral("Someone Else"))) << invalid
            << QStringLiteral("does not match");
        // Version 1 does not define "dob": a date of birth in it is not signed.
        QJsonObject v1 = plain;
        v1.insert(QStringLiteral("@context"),
                  QJsonArray { QStringLiteral("https://www.w3.org/2018/credentials/v1"),
                               QStringLiteral("https://cowin.gov.in/credentials/vaccination/v1") });
        QTest::newRow("date of birth outside the context")
            << qrText(sign(v1, true, rsaMethod)) << unknown << QStringLiteral("date of birth");
        QJsonObject sriLanka = plain;
        sriLanka.insert(QStringLiteral("@context"),
                        QJsonArray { QStringLiteral("https://www.w3.org/2018/credentials/v1"),
                                     QStringLiteral("https://divoc.lgcc.gov.lk/credentials/vaccination/v1") });
        // Only the context differs from the plain credential. The issuer remains the one the
        // Ed25519 sidecar lists, so the key stays trusted.
        QTest::newRow("Sri Lankan context") << qrText(sign(sriLanka, false, edMethod)) << valid << QString();
        QJsonObject inline_ = sign(plain, true, rsaMethod);
        inline_.insert(QStringLiteral("@context"),
                       QJsonArray { QStringLiteral("https://www.w3.org/2018/credentials/v1"),
                                    QStringLiteral("https://evil.example/context") });
        // The context is replaced after signing, yet the state is unknown and not invalid: without
        // the meaning of its terms there is no canonical form to compare with the signature.
        QTest::newRow("context not pinned") << qrText(inline_) << unknown << QStringLiteral("unknown context");
        // Values that trade keys within one term: only where a genuine issuer puts them do they count.
        const QJsonObject firstDose
            = withEvidence(plain,
                           { { QStringLiteral("dose"), 1 },
                             { QStringLiteral("effectiveStart"), QStringLiteral("2021-08-01") },
                             { QStringLiteral("effectiveUntil"), QStringLiteral("2022-08-01") } });
        // The plain credential has dose 2 of 2, where a swap would change nothing. Dose 1 of 2 and
        // two different validity dates make each swap below visible.
        const QJsonObject firstDoseSigned = sign(firstDose, true, rsaMethod);
        QTest::newRow("first of two doses with validity dates") << qrText(firstDoseSigned) << valid << QString();
        // The swap shows dose 2 of 1. The graph still holds the values 1 and 2 under the one term,
        // so only a check of the keys themselves can notice it.
        QTest::newRow("dose and total doses swapped after signing")
            << qrText(swapped(firstDoseSigned, "dose", "totalDoses")) << unknown
            << QStringLiteral("the dose from the total");
        // Dose 2, total 2 and the full name's 1 collapse to the set of 1 and 2, the same as in the
        // signed dose 1 of 2. The signature still matches, while a plain reader would show the
        // second dose.
        QTest::newRow("first dose shown as the second, the first under the term's full name")
            << qrText(withEvidence(
                   firstDoseSigned,
                   { { QStringLiteral("dose"), 2 }, { QStringLiteral("https://schema.org/doseValue"), 1 } }))
            << unknown << QStringLiteral("the dose from the total");
        // After the swap the vaccination would be dated 2022-08-01, a year later than it was
        // signed.
        QTest::newRow("vaccination date swapped with the end of validity")
            << qrText(swapped(firstDoseSigned, "date", "effectiveUntil")) << unknown
            << QStringLiteral("vaccination date from the validity dates");
        // Result, test type and both times are set to differ from each other, so that each of the
        // three swaps below changes what the record would show.
        const QJsonObject positive
            = sign(withEvidence(DivocFixtures::testCredential(),
                                { { QStringLiteral("result"), QStringLiteral("Positive") },
                                  { QStringLiteral("testType"), QStringLiteral("RT-PCR") },
                                  { QStringLiteral("resultTimestamp"), QStringLiteral("2021-09-16T20:00:00.000Z") } }),
                   false, edMethod);
        QTest::newRow("positive test") << qrText(positive) << valid << QString();
        QTest::newRow("result swapped with the test type")
            << qrText(swapped(positive, "result", "testType")) << unknown << QStringLiteral("tell the result");
        QTest::newRow("test type swapped with the disease")
            << qrText(swapped(positive, "testType", "disease")) << unknown << QStringLiteral("tell the test type");
        QTest::newRow("sample time swapped with the result time")
            << qrText(swapped(positive, "sampleCollectionTimestamp", "resultTimestamp")) << unknown
            << QStringLiteral("sample time from the result time");
        // The usual id is a full https address ending in this number. The bare number is relative,
        // so the whole evidence node drops out of the signed form, dose and date with it.
        QTest::newRow("relative evidence id drops the evidence")
            << qrText(
                   sign(withEvidence(plain, { { QStringLiteral("id"), QStringLiteral("31255245") } }), true, rsaMethod))
            << unknown << QStringLiteral("does not cover the evidence");
        QJsonObject twoEvidences = plain;
        QJsonArray evidences = plain.value(QLatin1String("evidence")).toArray();
        QJsonObject second = evidences.at(0).toObject();
        second.insert(QStringLiteral("id"), QStringLiteral("https://cowin.gov.in/vaccine/1"));
        second.insert(QStringLiteral("dose"), 1);
        // Both entries are signed, but a JSON-LD array is an unordered set unless its context says
        // otherwise. Someone could put the other dose first without breaking the signature, so
        // which of them the record shows is not vouched for.
        evidences.prepend(second);
        twoEvidences.insert(QStringLiteral("evidence"), evidences);
        QTest::newRow("two evidences, either shown first")
            << qrText(sign(twoEvidences, true, rsaMethod)) << unknown << QStringLiteral("several evidences");
        // Two entries with one id are one node: values spread over them read as the same graph.
        QJsonObject split = withEvidence(firstDoseSigned, { { QStringLiteral("dose"), 2 } });
        QJsonArray parts = split.value(QLatin1String("evidence")).toArray();
        // The first entry now says dose 2 and this one says dose 1 for the same id. Together with
        // total 2 that is again the set of 1 and 2 that was signed, so the count of entries has to
        // be what stops it.
        parts.append(QJsonObject { { QStringLiteral("id"), QStringLiteral("https://cowin.gov.in/vaccine/31255245") },
                                   { QStringLiteral("type"), QJsonArray { QStringLiteral("Vaccination") } },
                                   { QStringLiteral("dose"), 1 } });
        split.insert(QStringLiteral("evidence"), parts);
        QTest::newRow("one evidence spread over two entries")
            << qrText(split) << unknown << QStringLiteral("several evidences");
        // Without the type that brings its context, the evidence's keys expand to nothing.
        QTest::newRow("evidence of another type leaves its values unsigned")
            << qrText(sign(withEvidence(plain, { { QStringLiteral("type"), QJsonArray { QStringLiteral("Other") } } }),
                           true, rsaMethod))
            << unknown << QStringLiteral("does not cover the certificate id");
        QJsonObject noProof = plain;
        // A credential without proof is still read into a record; it just cannot be confirmed.
        QTest::newRow("no proof") << qrText(noProof) << unknown << QStringLiteral("no proof");
    }
    void signatureStates()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, state);
        QFETCH(QString, log);
        // The message must be announced before parsing. Qt Test fails the test if an announced
        // message does not turn up, so this checks the reason for the state and not just the
        // state. The text is escaped to be matched literally.
        if (!log.isEmpty()) {
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QRegularExpression::escape(log)));
        }
        QCOMPARE(signatureOf(payload), state);
    }

    // The QR texts signed by the independent implementation, with its public keys trusted.
    void verifiesIndependentVectors_data()
    {
        // The name is expected even where the state is not valid: these certificates are still
        // shown, with their signature state beside them.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("name");
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int invalid = OrvoHealthCertificate::InvalidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;
        QTest::newRow("test, RSA") << "test.rsa.qr.txt" << valid << "Sam-21";
        QTest::newRow("test, Ed25519") << "test.ed25519.qr.txt" << valid << "Sam-21";
        QTest::newRow("test, RSA, tampered") << "test.rsa.tampered.qr.txt" << invalid << "Sam-21";
        QTest::newRow("test, Ed25519, tampered") << "test.ed25519.tampered.qr.txt" << invalid << "Sam-21";
        // Valid for jsonld.js, but its relative subject id leaves name and date of birth unsigned.
        QTest::newRow("vaccine, RSA, holder unsigned") << "vaccine-v2.rsa.qr.txt" << unknown << "Jill C. Anyperson";
        QTest::newRow("vaccine, Ed25519, holder unsigned")
            << "vaccine-v2.ed25519.qr.txt" << unknown << "Jill C. Anyperson";
        // A mismatch comes out as invalid, although the untampered vector with the same holder is
        // only unknown.
        QTest::newRow("vaccine, RSA, tampered") << "vaccine-v2.rsa.tampered.qr.txt" << invalid << "Jill C. Anyperson";
    }
    void verifiesIndependentVectors()
    {
        QFETCH(QString, file);
        QFETCH(int, state);
        QFETCH(QString, name);
        const QByteArray payload = readFile(vectorsDir() + file);
        QVERIFY2(!payload.isEmpty(), qPrintable(vectorsDir() + file));
        // Both invalid and unknown results log a message with this text. It has to be announced
        // before the parse below.
        if (state != OrvoHealthCertificate::ValidSignature) {
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("DIVOC signature")));
        }
        const QVariant parsed = OrvoHealthCertificateParser::parse(payload);
        // The kind of certificate follows from the file name, so a new vector for a test must
        // begin with "test" to be compared with the right type.
        const bool test = file.startsWith(QLatin1String("test"));
        QCOMPARE(parsed.userType(),
                 test ? qMetaTypeId<OrvoTestCertificate>() : qMetaTypeId<OrvoVaccinationCertificate>());
        // value() on the wrong type would give a default record, hence the choice by kind. The
        // casts give both branches and the expected state the same type.
        QCOMPARE(test ? int(parsed.value<OrvoTestCertificate>().signatureState())
                      : int(parsed.value<OrvoVaccinationCertificate>().signatureState()),
                 state);
        if (test) {
            const auto t = parsed.value<OrvoTestCertificate>();
            QCOMPARE(t.name(), name);
            QCOMPARE(t.dateOfBirth(), QDate(1995, 10, 19));
            QCOMPARE(t.sampleTime(), QDateTime(QDate(2021, 8, 20), QTime(19, 21, 19, 646), Qt::UTC));
            QCOMPARE(t.testType(), QStringLiteral("RT-PCR"));
            QCOMPARE(t.testName(), QStringLiteral("ABC"));
            QVERIFY(t.isNucleicAcidTest());
            // The tampering turned the signed positive result into a negative one. The record
            // reports what the text says and leaves the judgement to signatureState().
            QCOMPARE(t.result(),
                     file.contains(QLatin1String("tampered")) ? OrvoTestCertificate::Negative
                                                              : OrvoTestCertificate::Positive);
            QCOMPARE(t.testCenter(), QStringLiteral("ABCD Medical Center"));
            QCOMPARE(t.country(), QStringLiteral("IN"));
            QCOMPARE(t.certificateId(), QStringLiteral("204604148"));
            QCOMPARE(t.rawData(), payload);
        } else {
            const auto v = parsed.value<OrvoVaccinationCertificate>();
            QCOMPARE(v.name(), name);
            QCOMPARE(v.dateOfBirth(), QDate(1985, 3, 4));
            QCOMPARE(v.dose(), 1);
            QCOMPARE(v.totalDoses(), 2);
            QCOMPARE(v.vaccine(), QStringLiteral("Pfizer"));
        }
    }

    // With the local header zeroed, a reader that trusts it would take the entry for empty. A
    // valid signature proves that the whole JSON was read by the sizes in the central directory.
    void readsZipWithDataDescriptor()
    {
        const QByteArray json
            = QJsonDocument(sign(vaccinationCredential(), true, rsaMethod)).toJson(QJsonDocument::Compact);
        // The zip may hold only this entry, since withDataDescriptor() works on the header at the
        // start of the file.
        const QByteArray zip = withDataDescriptor(DivocFixtures::zip({ { QStringLiteral("certificate.json"), json } }));
        QCOMPARE(signatureOf("B64:" + zip.toBase64()), int(OrvoHealthCertificate::ValidSignature));
    }

    // Broken and hostile containers end in no record, never in a crash or a hang.
    void refusesHostileContainers_data()
    {
        QTest::addColumn<QByteArray>("payload");
        // Unsigned on purpose: a missing proof alone still gives a record, so where this JSON is
        // used, a null result comes from the container around it or from the change made to it.
        const QByteArray json = QJsonDocument(vaccinationCredential()).toJson(QJsonDocument::Compact);
        QTest::newRow("not Base64") << QByteArray("B64:!!!!");
        QTest::newRow("Base64 of no zip") << "B64:" + QByteArray("hello world").toBase64();
        // A zip's directory stands at its end, so the cut removes what a reader needs to find the
        // entry.
        QTest::newRow("truncated zip") << qrText(json).left(120);
        QTest::newRow("wrong entry name")
            << "B64:" + DivocFixtures::zip({ { QStringLiteral("cert.json"), json } }).toBase64();
        // Leading spaces are allowed in JSON, so only the unpacked size speaks against this text.
        // 8 MiB of spaces shrink about a thousandfold, to some 8 KiB, or 11 KiB as Base64; the
        // check below makes sure the payload really is that small.
        const QByteArray bomb = qrText(QByteArray(8 * 1024 * 1024, ' ') + json);
        QVERIFY(bomb.size() < 16 * 1024);
        QTest::newRow("deflate bomb") << bomb;
        QList<QPair<QString, QByteArray>> many;
        // 1001 empty entries come before the proper one, 1002 in all. The credential is present
        // and readable, so the number of entries is what has to lead to the refusal.
        for (int i = 0; i < 1001; ++i) {
            many.append({ QStringLiteral("e%1").arg(i), QByteArray() });
        }
        many.append({ QStringLiteral("certificate.json"), json });
        QTest::newRow("too many entries") << "B64:" + DivocFixtures::zip(many).toBase64();
        QTest::newRow("not JSON") << qrText(QByteArray("{\"type\": [\"VerifiableCredential\""));
        // The brackets balance, so the syntax is correct. A recursive reader without a depth limit
        // would go 5000 calls deep here.
        QTest::newRow("deep nesting") << qrText(QByteArray(5000, '[') + QByteArray(5000, ']'));
        // Which "name" would count depends on the reader: such a credential is no certificate.
        QByteArray twice = json;
        // The second key is written with the escape for "m", so the two become equal only after
        // unescaping. A comparison of the raw bytes would miss the duplicate.
        twice.replace("\"name\":\"Bhaya Mitra\"", "\"name\":\"Bhaya Mitra\",\"na\\u006de\":\"Someone Else\"");
        // Fails if the fragment was not found, since the row would then hold an ordinary
        // credential and test nothing about duplicates.
        QVERIFY(twice != json);
        QTest::newRow("a key twice") << qrText(twice);
        QTest::newRow("no evidence") << qrText(object(
            "{'type': ['VerifiableCredential', 'ProofOfVaccinationCredential'], 'credentialSubject': {'name': 'x'}}"));
        // The evidence alone does not make a certificate: the kind is not guessed from keys such
        // as "dose", and the type list names none.
        QTest::newRow("neither vaccination nor test") << qrText(object(
            "{'type': ['VerifiableCredential'], 'credentialSubject': {'name': 'x'}, 'evidence': [{'dose': 1}]}"));
    }
    void refusesHostileContainers()
    {
        QFETCH(QByteArray, payload);
        // Past the parser's size cap too, so the decoder's own limits are what stops them.
        QVERIFY(DivocDecoder::decode(payload).isNull());
        QVERIFY(OrvoHealthCertificateParser::parse(payload).isNull());
    }

    // A trusted key and a credential with hundreds of lookalike blank nodes: the check gives up, the record stays.
    void boundsCanonicalisationOfHostileCredentials()
    {
        // Canonicalisation has to label nodes without ids, and where their hashes agree it tries
        // them in different orders, which grows factorially. The 40 equal verifiers in each of two
        // equal evidence entries give 80 such nodes, so a limit on the work is needed for the
        // check to end.
        QJsonObject credential = vaccinationCredential();
        QJsonArray alike;
        for (int i = 0; i < 40; ++i) {
            alike.append(QJsonObject { { QStringLiteral("name"), QStringLiteral("x") } });
        }
        // Two evidence nodes alike, without ids: no blank node is unique.
        QJsonArray evidence = credential.value(QLatin1String("evidence")).toArray();
        QJsonObject first = evidence.at(0).toObject();
        first.remove(QStringLiteral("id"));
        first.insert(QStringLiteral("verifier"), alike);
        evidence.replace(0, first);
        evidence.append(first);
        credential.insert(QStringLiteral("evidence"), evidence);
        // The proof is borrowed from another credential. It names a trusted key, so the check gets
        // as far as canonicalisation; it would not match, but giving up comes first, which is why
        // the state is unknown and not invalid.
        QJsonObject proof = sign(vaccinationCredential(), true, rsaMethod).value(QLatin1String("proof")).toObject();
        credential.insert(QStringLiteral("proof"), proof);
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no canonical form")));
        QCOMPARE(signatureOf(qrText(credential)), int(OrvoHealthCertificate::UnknownSignature));
    }

    // Keys and sidecars in a trust folder leave the other trust material as it was.
    void trustFolderKeepsOtherSigners()
    {
        // Needs the signer certificate that writeTrustFolder() placed among the PEM files and
        // sidecars.
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::ValidSignature));
    }

    // Pairs a method with the file name expected for it. An empty name means that the method is
    // refused and no key file is looked up.
    void namesKeyFilesSafely_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("file");
        QTest::newRow("did") << "did:india"
                             << "did:india.pem";
        // Dots stay as they are. Without separators they cannot lead out of the folder.
        QTest::newRow("separators encoded") << "../../etc/key"
                                            << "..%2F..%2Fetc%2Fkey.pem";
        // The percent sign is encoded too, so that different methods keep different files: "a/b"
        // becomes "a%2Fb.pem", while a method spelled "a%2Fb" becomes "a%252Fb.pem".
        QTest::newRow("percent encoded") << "a%2Fb"
                                         << "a%252Fb.pem";
        QTest::newRow("backslash and control") << QStringLiteral("a\\b\nc") << "a%5Cb%0Ac.pem";
        QTest::newRow("dot dot refused") << ".."
                                         << "";
        // 300 characters exceed the 255 that common file systems allow for a name.
        QTest::newRow("too long refused") << QString(300, QLatin1Char('k')) << "";
    }
    void namesKeyFilesSafely()
    {
        QFETCH(QString, method);
        QFETCH(QString, file);
        QCOMPARE(DivocKeys::pemFileName(method), file);
    }
};

// Runs on QCoreApplication, so no display is needed. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(DivocTest)
#include "divoctest.moc"
