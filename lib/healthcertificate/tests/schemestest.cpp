// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "jsonreader.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "records.h"
#include "schemefixtures.h"
#include "shcdecoder.h"
#include "truststore.h"
#include "whofixtures.h"

#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace Records;
using namespace SchemeFixtures;

// Builds signed cards and passes from small specs, parses them, and checks the resulting records,
// signature states and rejections. The key store, the chunk memory and the clock are process-wide
// state shared by the tests: initTestCase() fills the store, init() empties the chunk memory and
// cleanup() resets the clock. Tests that change the store call initTestCase() again at their end,
// since later tests rely on its keys. Data-driven tests pass specs or finished payloads from a
// _data() slot to the slot of the same name; declaring the spec as a metatype here lets it travel
// as a column.
Q_DECLARE_METATYPE(SchemeFixtures::ShcSpec)

namespace {
const QString issuer = QStringLiteral("https://shc.sanivo.test/issuer");
const QString otherIssuer = QStringLiteral("https://other.sanivo.test");
const QString did = QStringLiteral("did:web:nzcp.sanivo.test");

QDateTime utc(int y, int m, int d)
{
    // Fixing the zone to UTC keeps the expected times the same on machines in different time
    // zones.
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

} // namespace

// SMART Health Cards and NZ COVID Passes, each with its own trust material.
class SchemesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Besides Qt Test, decodedWithoutTheirCheck() and trustFolderTakesKeySetsAndDidDocuments()
    // call this to put the shared keys back, so it must work more than once in a run.
    void initTestCase()
    {
        // Clearing first makes a repeated call end with the same keys, whatever the calling test
        // left in the store.
        TrustStore::instance().clear();
        // Key 0 signs for the SHC issuer and the NZ DID; key 1 only for another SHC issuer.
        QVERIFY(TrustStore::instance().addIssuerKeys(shcKeySet(issuer, { 0 })));
        // The third argument is a display name. Records from this issuer report "Other Health" as
        // certificateIssuer(), while those from the first issuer, which has none, report the host
        // of its URL.
        QVERIFY(TrustStore::instance().addIssuerKeys(shcKeySet(otherIssuer, { 1 }, QStringLiteral("Other Health"))));
        QVERIFY(TrustStore::instance().addIssuerKeys(nzcpDidDocument(did, QStringLiteral("key-1"), 0)));
        // The last argument leaves the key out of the document's assertionMethod. With no key
        // accepted from it, the call returns false, and signatureStates() later expects a pass
        // signed under "key-2" to be unknown.
        QVERIFY(!TrustStore::instance().addIssuerKeys(nzcpDidDocument(did, QStringLiteral("key-2"), 1, false)));
    }

    // Qt Test runs this before each data row as well as before each plain test, so a chunk left
    // over from one row cannot complete a card in the next.
    void init() { ShcDecoder::forgetChunks(); }
    // Runs after a failed test too, so a time fixed by one test does not reach the next.
    void cleanup() { OrvoHealthCertificateClock::setCurrentDateTime({}); }

    void shcVaccinationCard()
    {
        const QByteArray payload = shc();
        // The added newline must be ignored in parsing and must not reach rawData(), which is
        // compared below with the payload without it.
        const QVariant v = OrvoHealthCertificateParser::parse(payload + "\n");
        QCOMPARE(v.userType(), qMetaTypeId<OrvoVaccinationCertificate>());
        const auto cert = v.value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.name(), QStringLiteral("Jane Q. Public"));
        QCOMPARE(cert.dateOfBirth(), QDate(1961, 1, 20));
        QCOMPARE(cert.date(), QDate(2021, 1, 29));
        QCOMPARE(cert.dose(), 2);
        // Two doses are listed, yet the expected total is 0: the number of doses found is not
        // taken for the length of the series.
        QCOMPARE(cert.totalDoses(), 0);
        QCOMPARE(cert.vaccine(), QStringLiteral("Pfizer-BioNTech COVID-19 Vaccine"));
        QCOMPARE(cert.manufacturer(), QStringLiteral("Pfizer-BioNTech"));
        QCOMPARE(cert.vaccineType(), QStringLiteral("SARS-CoV-2 mRNA vaccine"));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("shc.sanivo.test"));
        QCOMPARE(cert.certificateIssueDate(), utc(2021, 6, 1));
        QVERIFY(!cert.certificateExpiryDate().isValid());
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(cert.rawData(), payload);
        // Without an expiry the card stays relevant for one year after the latest dose: 2021-01-29
        // gives 2022-01-29.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(v), utc(2022, 1, 29));
        // The stored raw bytes must parse back into an equal record, so a saved card can be
        // restored from them alone.
        QVERIFY(vaccinationOf(cert.rawData()) == cert);

        ShcSpec named;
        named.iss = otherIssuer;
        named.key = 1;
        // A stated expiry decides relevantUntil() even when it is later than one year after the
        // last dose: 2023-01-01 is expected here, not 2022-01-29.
        named.exp = utc(2023, 1, 1).toSecsSinceEpoch();
        const QVariant withExpiry = OrvoHealthCertificateParser::parse(shc(named));
        QCOMPARE(withExpiry.value<OrvoVaccinationCertificate>().certificateIssuer(), QStringLiteral("Other Health"));
        QCOMPARE(OrvoHealthCertificate::relevantUntil(withExpiry), utc(2023, 1, 1));
    }

    // Each row holds a card, a moment to look at it, and the dose number, vaccine name and state
    // expected then.
    void shcDoses_data()
    {
        QTest::addColumn<ShcSpec>("spec");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("dose");
        QTest::addColumn<QString>("vaccine");
        QTest::addColumn<int>("state");
        ShcSpec spec;
        // The default second dose is dated 2021-01-29. Day 13 is 2021-02-11 and still too recent;
        // day 14, 2021-02-12 in the next row, is the first that counts as full.
        QTest::newRow("second dose 13 days ago")
            << spec << utc(2021, 2, 11) << 2 << QStringLiteral("Pfizer-BioNTech COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::VaccinationTooRecent);
        QTest::newRow("second dose 14 days ago")
            << spec << utc(2021, 2, 12) << 2 << QStringLiteral("Pfizer-BioNTech COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::FullyVaccinated);
        // The third dose is one day old by date and needs no 14-day wait. The vaccine shown
        // becomes that of the latest dose, and a date with a time and zone offset has to be
        // accepted.
        spec.doses.append({ QStringLiteral("207"), QStringLiteral("2021-11-20T10:00:00-05:00") });
        QTest::newRow("third dose counts at once")
            << spec << utc(2021, 11, 21) << 3 << QStringLiteral("Moderna COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::FullyVaccinated);
        // Resetting the spec drops the appended dose; without this the next rows would build on
        // three doses.
        spec = {};
        // Voiding the second dose leaves one that counts, so the state is partial although more
        // than 14 days have passed by June.
        spec.doses[1].status = QStringLiteral("entered-in-error");
        QTest::newRow("a dose entered in error does not count")
            << spec << utc(2021, 6, 1) << 1 << QStringLiteral("Pfizer-BioNTech COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::PartiallyVaccinated);
        spec = {};
        // One dose, 19 days old, is enough here because the code is known as a single-dose
        // vaccine. The row after it has the same date but an unknown code, and one dose then stays
        // partial.
        spec.doses = { { QStringLiteral("212"), QStringLiteral("2021-03-01") } };
        QTest::newRow("single-dose vaccine completes the series")
            << spec << utc(2021, 3, 20) << 1 << QStringLiteral("Janssen COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::FullyVaccinated);
        spec.doses = { { QStringLiteral("999"), QStringLiteral("2021-03-01") } };
        QTest::newRow("unknown code shows the code") << spec << utc(2021, 3, 20) << 1 << QStringLiteral("999")
                                                     << int(OrvoVaccinationCertificate::PartiallyVaccinated);
        spec = {};
        // The expiry lies one day before the viewing time and overrides the full vaccination that
        // the two doses would otherwise give.
        spec.exp = utc(2021, 12, 1).toSecsSinceEpoch();
        QTest::newRow("card past its expiry")
            << spec << utc(2021, 12, 2) << 2 << QStringLiteral("Pfizer-BioNTech COVID-19 Vaccine")
            << int(OrvoVaccinationCertificate::VaccinationExpired);
    }
    void shcDoses()
    {
        QFETCH(ShcSpec, spec);
        QFETCH(QDateTime, now);
        const auto cert = vaccinationOf(shc(spec));
        QTEST(cert.dose(), "dose");
        QTEST(cert.vaccine(), "vaccine");
        // The clock is set after parsing, so the state has to be worked out when
        // vaccinationState() is called and not stored in the record by the parser.
        OrvoHealthCertificateClock::setCurrentDateTime(now);
        QTEST(int(cert.vaccinationState()), "state");
    }

    // A card with a lab result must become a test record, not a vaccination record. Test type and
    // result are derived from the codes in the card, which the second half swaps to check another
    // pair.
    void shcLabResult()
    {
        ShcSpec spec;
        spec.lab = true;
        const QVariant v = OrvoHealthCertificateParser::parse(shc(spec));
        QCOMPARE(v.userType(), qMetaTypeId<OrvoTestCertificate>());
        const auto cert = v.value<OrvoTestCertificate>();
        QCOMPARE(cert.name(), QStringLiteral("Jane Q. Public"));
        QCOMPARE(cert.testType(), QStringLiteral("Nucleic acid amplification with probe detection"));
        QCOMPARE(cert.result(), OrvoTestCertificate::Negative);
        QCOMPARE(cert.sampleTime(), QDateTime(QDate(2021, 6, 1), QTime(8, 0), Qt::UTC));
        QCOMPARE(cert.date(), QDate(2021, 6, 1));
        QCOMPARE(cert.testCenter(), QStringLiteral("ABC General Hospital"));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        // A test stays relevant for three days from the sample time, to the hour: 2021-06-01 08:00
        // gives 2021-06-04 08:00.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(v), QDateTime(QDate(2021, 6, 4), QTime(8, 0), Qt::UTC));

        spec.loinc = QStringLiteral("94558-4");
        spec.result = QStringLiteral("10828004");
        const auto antigen = OrvoHealthCertificateParser::parse(shc(spec)).value<OrvoTestCertificate>();
        QCOMPARE(antigen.testType(), QStringLiteral("Rapid immunoassay"));
        QCOMPARE(antigen.result(), OrvoTestCertificate::Positive);
    }

    // A pass states who is covered and for how long but lists no doses, so both dose numbers stay
    // 0 and the vaccination state follows from the validity period.
    void nzcpPass()
    {
        const QByteArray payload = nzcp();
        const QVariant v = OrvoHealthCertificateParser::parse(payload);
        QCOMPARE(v.userType(), qMetaTypeId<OrvoVaccinationCertificate>());
        const auto cert = v.value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.name(), QStringLiteral("Jack Sparrow"));
        QCOMPARE(cert.dateOfBirth(), QDate(1960, 4, 16));
        QCOMPARE(cert.country(), QStringLiteral("NZ"));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.certificateId(), QStringLiteral("urn:uuid:60a4f54d-4e30-4332-be33-ad78b1eafa4b"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("nzcp.sanivo.test"));
        QCOMPARE(cert.certificateIssueDate(), QDateTime(QDate(2021, 11, 2), QTime(20, 5, 30), Qt::UTC));
        QCOMPARE(cert.certificateExpiryDate(), QDateTime(QDate(2031, 11, 2), QTime(20, 5, 30), Qt::UTC));
        QCOMPARE(cert.dose(), 0);
        QCOMPARE(cert.totalDoses(), 0);
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(cert.rawData(), payload);
        QCOMPARE(OrvoHealthCertificate::relevantUntil(v), cert.certificateExpiryDate());

        // This is a day before the pass was issued, so it is reported as too recent. Inside the
        // period the state is full, and after 2031-11-02 it is expired.
        OrvoHealthCertificateClock::setCurrentDateTime(utc(2021, 11, 1));
        QCOMPARE(cert.vaccinationState(), OrvoVaccinationCertificate::VaccinationTooRecent);
        OrvoHealthCertificateClock::setCurrentDateTime(utc(2022, 1, 1));
        QCOMPARE(cert.vaccinationState(), OrvoVaccinationCertificate::FullyVaccinated);
        OrvoHealthCertificateClock::setCurrentDateTime(utc(2032, 1, 1));
        QCOMPARE(cert.vaccinationState(), OrvoVaccinationCertificate::VaccinationExpired);

        NzcpSpec noFamily;
        // With no family name the result must be just "Jack", without a trailing separator.
        noFamily.familyName.clear();
        QCOMPARE(vaccinationOf(nzcp(noFamily)).name(), QStringLiteral("Jack"));
    }

    // The rows separate three outcomes. Valid and invalid need a trusted key that matches both
    // issuer and key id; if there is none the state is unknown, even when the signature itself is
    // sound.
    void signatureStates_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("expected");
        const int valid = OrvoHealthCertificate::ValidSignature;
        const int invalid = OrvoHealthCertificate::InvalidSignature;
        const int unknown = OrvoHealthCertificate::UnknownSignature;
        ShcSpec s;
        QTest::newRow("SHC signed by its issuer's key") << shc(s) << valid;
        s.alterSignature = true;
        QTest::newRow("SHC signature altered") << shc(s) << invalid;
        s = {};
        s.alterPayload = true;
        QTest::newRow("SHC payload altered") << shc(s) << invalid;
        const QList<QByteArray> parts = shcJws().split('.');
        // The new header keeps the compression, algorithm and key id and adds one harmless member,
        // so the card still decodes. It fails because the signature covers the header text as well
        // as the payload.
        const QByteArray header
            = "{\"zip\":\"DEF\",\"alg\":\"ES256\",\"kid\":\"" + shcKid(0).toLatin1() + "\",\"x\":1}";
        QTest::newRow("SHC header altered")
            << shcFromJws(header.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) + '.'
                          + parts[1] + '.' + parts[2])
            << invalid;
        s = {};
        // A key id missing from the store leaves nothing to verify with, hence unknown and not
        // invalid.
        s.kid = shcKid(7);
        QTest::newRow("SHC kid nobody trusts") << shc(s) << unknown;
        s = {};
        // Key 1 is in the store, but for the other issuer. The lookup must use issuer and key id
        // together, or one issuer could sign in the name of another.
        s.key = 1;
        QTest::newRow("SHC key trusted only under another issuer") << shc(s) << unknown;
        // Issuer URLs are compared exactly. The card is signed with the right key, yet the extra
        // slash makes it a different issuer.
        s.iss = issuer + QLatin1Char('/');
        s.key = 0;
        QTest::newRow("SHC issuer URL differing by a slash") << shc(s) << unknown;
        s = {};
        s.lab = true;
        s.alterSignature = true;
        QTest::newRow("SHC lab result signature altered") << shc(s) << invalid;

        NzcpSpec n;
        QTest::newRow("NZCP signed by a listed key") << nzcp(n) << valid;
        n.alterSignature = true;
        QTest::newRow("NZCP signature altered") << nzcp(n) << invalid;
        n = {};
        n.kid = QStringLiteral("key-9");
        QTest::newRow("NZCP kid unknown") << nzcp(n) << unknown;
        // The signature is made with the matching key 1, but initTestCase() had this key refused,
        // so the result is the same as for an unknown id.
        n.kid = QStringLiteral("key-2");
        n.key = 1;
        QTest::newRow("NZCP key not in assertionMethod") << nzcp(n) << unknown;
        n = {};
        n.iss = QStringLiteral("did:web:forged.sanivo.test");
        QTest::newRow("NZCP issuer not trusted") << nzcp(n) << unknown;
        n = {};
        // The unprotected header is not covered by a COSE signature, so a key id found there is
        // not accepted, although the same key would verify the pass.
        n.kidUnprotected = true;
        QTest::newRow("NZCP kid in the unprotected header") << nzcp(n) << invalid;
        n = {};
        // The signature state ignores dates. An expired or not yet valid pass still has a valid
        // signature; vaccinationState() is what reports the time.
        n.exp = utc(2021, 12, 1);
        QTest::newRow("NZCP expired: time is no signature matter") << nzcp(n) << valid;
        n = {};
        n.nbf = utc(2040, 1, 1);
        QTest::newRow("NZCP not yet valid") << nzcp(n) << valid;
    }
    void signatureStates()
    {
        QFETCH(QByteArray, payload);
        QTEST(signatureOf(payload), "expected");
    }

    // Decoded only, for a window that shows its certificates before any trust list is read.
    void decodedWithoutTheirCheck_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("EU DCC") << Fixtures::vaccination();
        QTest::newRow("WHO ICVP") << WhoFixtures::icvp();
        QTest::newRow("SMART Health Card") << shc();
        QTest::newRow("NZ COVID Pass") << nzcp();
        QTest::newRow("ICAO VDS-NC") << WhoFixtures::icao();
        QTest::newRow("DIVOC") << DivocFixtures::vaccination();
    }
    void decodedWithoutTheirCheck()
    {
        QFETCH(QByteArray, payload);
        const QVariant checked = OrvoHealthCertificateParser::parse(payload);
        QVERIFY(!checked.isNull());
        // A normal parse must settle the signature question; the pending state is reserved for
        // decode-only results.
        QVERIFY(signatureOf(payload) != OrvoHealthCertificate::PendingSignature);

        TrustStore::instance().reload();
        // Counting after reload() and comparing after the decode shows that decoding alone does
        // not read the trust directories.
        const int loads = TrustStore::instance().directoryLoads();
        const QVariant decoded
            = OrvoHealthCertificateParser::parse(payload, OrvoHealthCertificateParser::Check::DecodeOnly);
        QCOMPARE(TrustStore::instance().directoryLoads(), loads);
        QCOMPARE(decoded.userType(), checked.userType());
        // Looking properties up through the meta object lets one test body serve both vaccination
        // and test records. The names must be real properties of the gadget: an unknown one reads
        // as an invalid value for both records, and two invalid values compare equal.
        const QMetaObject *meta = QMetaType::metaObjectForType(decoded.userType());
        const auto property = [meta](const QVariant &record, const char *name) {
            return meta->property(meta->indexOfProperty(name)).readOnGadget(record.constData());
        };
        QCOMPARE(property(decoded, "signatureState").toInt(), int(OrvoHealthCertificate::PendingSignature));
        QCOMPARE(property(decoded, "name"), property(checked, "name"));
        QCOMPARE(property(decoded, "rawData"), property(checked, "rawData"));
        // The signer is learned from the trust store during the check, so a record that was only
        // decoded has none.
        QVERIFY(property(decoded, "signerName").toString().isEmpty());
        // The next one that is parsed is checked again.
        QCOMPARE(property(OrvoHealthCertificateParser::parse(payload), "signatureState"),
                 property(checked, "signatureState"));
        // Puts the shared keys back after the reload() above, for the tests that follow.
        initTestCase();
    }

    // Input listed here must give no record at all, unlike an altered but readable card, which
    // gives a record with an invalid signature.
    void rejectedInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray card = shc();
        // Each character of a card is written as two digits, so an odd count leaves half a pair.
        QTest::newRow("SHC odd digit count") << QByteArray(card + "5");
        // The first five characters are the prefix, so this replaces the first digit pair. Pairs
        // hold the character code minus 45 and end at 77 for "z"; 78 would stand for a character
        // outside the Base64url alphabet.
        QTest::newRow("SHC pair above 77") << QByteArray(card.left(5) + "78" + card.mid(7));
        QTest::newRow("SHC letter among the digits") << QByteArray(card.left(9) + "a" + card.mid(10));
        QTest::newRow("SHC prefix only") << QByteArray("shc:/");
        // Four MiB of spaces deflate to a small payload, so the limit has to apply to the inflated
        // size, not to the length of the input.
        QTest::newRow("SHC deflate bomb")
            << shcFromJws(shcJwsFromJson("{\"iss\":\"" + QByteArray(4 * 1024 * 1024, ' ') + "\"}"));
        // Depth needs its own limit: a recursive reader without one could exhaust the stack on
        // 5000 open brackets.
        QTest::newRow("SHC deeply nested JSON")
            << shcFromJws(shcJwsFromJson(QByteArray(5000, '[') + QByteArray(5000, ']')));
        QTest::newRow("SHC payload not JSON") << shcFromJws(shcJwsFromJson("not json"));
        QTest::newRow("SHC JSON without a health card") << shcFromJws(shcJwsFromJson("{\"iss\":\"https://a\"}"));
        const QList<QByteArray> parts = shcJws().split('.');
        QTest::newRow("SHC header without DEF") << shcFromJws("eyJhbGciOiJFUzI1NiJ9." + parts[1] + '.' + parts[2]);
        // The header still announces compression while the payload is plain JSON, so inflating it
        // has to fail cleanly.
        QTest::newRow("SHC payload not deflated") << shcFromJws(
            parts[0] + '.'
            + QByteArray(shcPayloadJson()).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
            + '.' + parts[2]);
        // Chunks are written as index, count and digits. The index starts at 1 and may not exceed
        // the count, which excludes both 3 of 2 and 0 of 2.
        QTest::newRow("SHC chunk 3 of 2") << QByteArray("shc:/3/2/" + card.mid(5));
        QTest::newRow("SHC chunk 0") << QByteArray("shc:/0/2/" + card.mid(5));
        QTest::newRow("SHC chunk without digits") << QByteArray("shc:/1/2/");

        const QByteArray pass = nzcp();
        NzcpSpec v2;
        v2.version = 2;
        QTest::newRow("NZCP version 2") << nzcp(v2);
        // The first eight characters are the prefix with its version; they stay as they are so
        // that just the Base32 body changes case.
        QTest::newRow("NZCP lower-case Base32") << QByteArray(pass.left(8) + pass.mid(8).toLower());
        QTest::newRow("NZCP Base32 with padding") << QByteArray(pass + "======");
        // The Base32 alphabet has the digits 2 to 7, so a 1 in the body cannot be decoded.
        QTest::newRow("NZCP Base32 digit 1") << QByteArray(pass.left(20) + "1" + pass.mid(21));
        // Base32 text cannot be 1, 3 or 6 characters longer than a multiple of 8. The row relies
        // on the fixture's body being 0, 2 or 5 over, so that one more character gives such a
        // length.
        QTest::newRow("NZCP Base32 of impossible length") << QByteArray(pass + "A");
        QTest::newRow("NZCP claims not a pass") << nzcpFromClaims(QCborValue(QCborMap { { 1, did } }).toCbor());
        QTest::newRow("NZCP claims not CBOR") << nzcpFromClaims("garbage");
        QTest::newRow("NZCP untagged COSE") << QByteArray("NZCP:/1/" + base32(QByteArray::fromHex("8440a04040")));
    }
    void rejectedInput()
    {
        QFETCH(QByteArray, data);
        QVERIFY(OrvoHealthCertificateParser::parse(data).isNull());
    }

    void truncatedPayloadsNeverCrash()
    {
        for (const QByteArray &good : { shc(), nzcp() }) {
            // Starts with empty input and stops short of the full payload. A step of three
            // alternates between odd and even lengths and reaches each position within a Base32
            // group of eight.
            for (int i = 0; i < good.size(); i += 3) {
                QVERIFY(OrvoHealthCertificateParser::parse(good.left(i)).isNull());
            }
        }
    }

    void chunksJoinInAnyOrder_data()
    {
        QTest::addColumn<int>("count");
        // The order lists zero-based chunk indexes as they are scanned. The last entry must be the
        // one that completes the set, because the test expects a card there and not before.
        QTest::addColumn<QVector<int>>("order");
        QTest::newRow("two chunks in order") << 2 << QVector<int> { 0, 1 };
        QTest::newRow("two chunks, the last first") << 2 << QVector<int> { 1, 0 };
        // The repeated chunk must not count as the missing one: after 2, 0, 2 the card still lacks
        // index 1.
        QTest::newRow("three chunks mixed, one seen twice") << 3 << QVector<int> { 2, 0, 2, 1 };
    }
    void chunksJoinInAnyOrder()
    {
        QFETCH(int, count);
        QFETCH(QVector<int>, order);
        ShcSpec spec;
        spec.doses.append({ QStringLiteral("207"), QStringLiteral("2021-11-20") });
        const QByteArray jws = shcJws(spec);
        const QList<QByteArray> chunks = shcChunks(jws, count);
        for (int i = 0; i + 1 < order.size(); ++i) {
            QVERIFY(OrvoHealthCertificateParser::parse(chunks[order[i]]).isNull());
        }
        const auto cert = vaccinationOf(chunks[order.last()]);
        QCOMPARE(cert.dose(), 3);
        // The raw data must be the whole card as a single code, not the last chunk scanned, so
        // that it can be parsed again on its own.
        QCOMPARE(cert.rawData(), shcFromJws(jws));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        // The chunks were used up.
        QVERIFY(OrvoHealthCertificateParser::parse(chunks[order.last()]).isNull());
    }

    // Chunks carry their index and count but no card id, so two cards of two chunks look alike.
    // Each second half has to find its own first half while both are waiting.
    void chunksOfTwoCardsAreNotMixed()
    {
        ShcSpec second;
        second.given = QStringList { QStringLiteral("John") };
        const QList<QByteArray> a = shcChunks(shcJws(), 2);
        const QList<QByteArray> b = shcChunks(shcJws(second), 2);
        QVERIFY(OrvoHealthCertificateParser::parse(a[0]).isNull());
        QVERIFY(OrvoHealthCertificateParser::parse(b[0]).isNull());
        QCOMPARE(vaccinationOf(a[1]).name(), QStringLiteral("Jane Q. Public"));
        QCOMPARE(vaccinationOf(b[1]).name(), QStringLiteral("John Public"));

        // A chunk of a card with another count is never taken.
        const QList<QByteArray> three = shcChunks(shcJws(), 3);
        // The first chunk of the three-part split is now waiting. The second half of the two-part
        // split must not join it, although both come from the same card; its own first half was
        // used up above.
        QVERIFY(OrvoHealthCertificateParser::parse(three[0]).isNull());
        QVERIFY(OrvoHealthCertificateParser::parse(a[1]).isNull());
    }

    void forgedChunkIsNotJoined()
    {
        // Where a trusted key exists, a join must verify: chunk 1 of an
        // altered card is passed over for the true one.
        ShcSpec altered;
        // Altering just the signature changes the end of the card, so both splits share their
        // first chunk. The comparison below confirms this, as the test depends on it.
        altered.alterSignature = true;
        const QList<QByteArray> good = shcChunks(shcJws(), 2);
        const QList<QByteArray> forged = shcChunks(shcJws(altered), 2);
        QCOMPARE(forged[0], good[0]);
        QVERIFY(OrvoHealthCertificateParser::parse(good[0]).isNull());
        // Joining the good first half with this one gives a readable card that fails verification.
        // It must be held back and not returned as invalid, and the good first half must stay in
        // memory for the next step.
        QVERIFY(OrvoHealthCertificateParser::parse(forged[1]).isNull());
        QCOMPARE(signatureOf(good[1]), int(OrvoHealthCertificate::ValidSignature));
    }

    // The chunk memory is bounded and drops its oldest entries first.
    void oldestChunksAreForgotten()
    {
        const QList<QByteArray> card = shcChunks(shcJws(), 2);
        QVERIFY(OrvoHealthCertificateParser::parse(card[0]).isNull());
        // Forty different chunks push out the first card half. Their digits, 560000 to 560039,
        // form valid pairs, and as they are all chunk 1 of 3 none completes a card. If the memory
        // is made to hold more than 40 chunks, this count must grow too.
        for (int i = 0; i < 40; ++i) {
            QVERIFY(OrvoHealthCertificateParser::parse("shc:/1/3/" + QByteArray::number(560000 + i)).isNull());
        }
        // The first half is gone, so the second half finds no partner and is stored itself.
        // Scanning the first half again then completes the card, in the opposite order.
        QVERIFY(OrvoHealthCertificateParser::parse(card[1]).isNull());
        QCOMPARE(vaccinationOf(card[0]).dose(), 2);
    }

    void chunkLinesOfOneText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("card");
        const QList<QByteArray> chunks = shcChunks(shcJws(), 3);
        QTest::newRow("all chunks, one a line") << QByteArray(chunks.join('\n') + '\n') << true;
        QTest::newRow("all chunks, lines reversed, CRLF")
            << QByteArray(chunks[2] + "\r\n" + chunks[1] + "\r\n\r\n" + chunks[0]) << true;
        // Without the middle chunk the text gives no card. This is also the row that makes the
        // last check of the test meaningful.
        QTest::newRow("a chunk missing") << QByteArray(chunks[0] + '\n' + chunks[2]) << false;
        // One foreign line spoils the whole text, even though the chunks in it would be complete.
        QTest::newRow("a line that is no chunk") << QByteArray(chunks.join('\n') + "\nhello") << false;
    }
    void chunkLinesOfOneText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, card);
        // A rejected text makes vaccinationOf() return a default record, whose dose is 0.
        QCOMPARE(vaccinationOf(text).dose(), card ? 2 : 0);
        // A whole text never feeds the memory: its chunks cannot complete a card later.
        const QList<QByteArray> chunks = shcChunks(shcJws(), 3);
        // In the row with the missing chunk, the text held indexes 0 and 2. Had they been
        // remembered, index 1 would complete the card here.
        QVERIFY(OrvoHealthCertificateParser::parse(chunks[1]).isNull());
    }

    void jsonReader_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::newRow("escapes decoded") << QByteArray("{\"t\":\"a\\\"\\n\\u00e9\\ud83d\\ude00/\",\"n\":-1.5e2}")
                                         << true << QStringLiteral("a\"\n\u00e9\U0001F600/") << -150.0;
        QTest::newRow("escaped key found")
            << QByteArray("{\"\\u0074\":\"x\",\"n\":0}") << true << QStringLiteral("x") << 0.0;
        QTest::newRow("white space and nesting")
            << QByteArray(" {\r\n\"n\" : 1622505600 ,\"t\":\"\",\"a\":[[],{}, null,true]} ") << true << QString()
            << 1622505600.0;
        QTest::newRow("trailing garbage") << QByteArray("{\"t\":\"x\"} x") << false << QString() << 0.0;
        QTest::newRow("leading zero") << QByteArray("{\"n\":01}") << false << QString() << 0.0;
        QTest::newRow("bare fraction dot") << QByteArray("{\"n\":1.}") << false << QString() << 0.0;
        QTest::newRow("control character in a string") << QByteArray("{\"t\":\"a\tb\"}") << false << QString() << 0.0;
        QTest::newRow("bad escape") << QByteArray("{\"t\":\"\\x\"}") << false << QString() << 0.0;
        QTest::newRow("short unicode escape") << QByteArray("{\"t\":\"\\u12\"}") << false << QString() << 0.0;
        QTest::newRow("unterminated string") << QByteArray("{\"t\":\"abc") << false << QString() << 0.0;
        QTest::newRow("trailing comma") << QByteArray("{\"t\":\"x\",}") << false << QString() << 0.0;
        // The test reads with a depth limit of 32, which 40 nested arrays exceed. The next row
        // exceeds the limit of 8192 values with 9001 zeros.
        QTest::newRow("too deep") << QByteArray(40, '[') + QByteArray(40, ']') << false << QString() << 0.0;
        QTest::newRow("too many values") << QByteArray('[' + QByteArray("0,").repeated(9000) + "0]") << false
                                         << QString() << 0.0;
    }
    void jsonReader()
    {
        QFETCH(QByteArray, json);
        JsonReader reader;
        QTEST(reader.read(json, 32, 8192), "valid");
        // After a failed read the root may be invalid, and the text and number columns then have
        // nothing to compare with.
        if (reader.root().isValid()) {
            QTEST(reader.root()["t"].toString(), "text");
            QTEST(reader.root()["n"].toDouble(), "number");
            QVERIFY(!reader.root()["missing"].isValid());
        }
    }

    void trustFolderTakesKeySetsAndDidDocuments()
    {
        // Starts from an empty store, so a valid signature below proves that its key came from the
        // folder.
        TrustStore::instance().clear();
        QTemporaryDir dir;
        auto write = [&](const QString &name, const QByteArray &content) {
            // The file is closed when this object goes out of scope, so its content is on disk
            // before the folder is added.
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        };
        // One file may hold an array of key sets from several issuers.
        write(QStringLiteral("issuers.json"),
              '[' + shcKeySet(issuer, { 0 }) + ',' + shcKeySet(otherIssuer, { 1 }) + ']');
        write(QStringLiteral("did.json"), nzcpDidDocument());
        // A file cut off in the middle must not keep the keys in the other files from loading.
        write(QStringLiteral("broken.json"), "[{\"iss\":\"https://x\",\"keys\":[{\"kty\":\"EC\"");
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        ShcSpec other;
        other.iss = otherIssuer;
        other.key = 1;
        QCOMPARE(signatureOf(shc()), int(OrvoHealthCertificate::ValidSignature));
        QCOMPARE(signatureOf(shc(other)), int(OrvoHealthCertificate::ValidSignature));
        QCOMPARE(signatureOf(nzcp()), int(OrvoHealthCertificate::ValidSignature));

        // A key stated under an id that is not its thumbprint, or off the curve, is not trusted.
        TrustStore::instance().clear();
        // Key 0 is offered under the thumbprint of key 1. If it were accepted, a key could be
        // filed under another key's id.
        QJsonObject wrongKid = jwk(0);
        wrongKid.insert(QStringLiteral("kid"), shcKid(1));
        QJsonObject offCurve = jwk(1);
        offCurve.insert(QStringLiteral("y"), jwk(0).value(QLatin1String("y")));
        // The x of one key with the y of another is not a point on the curve. Removing the key id
        // makes sure it is refused for that reason and not for a thumbprint mismatch.
        offCurve.remove(QStringLiteral("kid"));
        const QJsonObject set { { QStringLiteral("iss"), issuer },
                                { QStringLiteral("keys"), QJsonArray { wrongKid, offCurve } } };
        // With neither key usable the call returns false and the store stays empty, so a card
        // signed with key 0 is unknown again.
        QVERIFY(!TrustStore::instance().addIssuerKeys(QJsonDocument(set).toJson()));
        QCOMPARE(signatureOf(shc()), int(OrvoHealthCertificate::UnknownSignature));
        // The store was cleared twice above; this restores the keys the other tests expect.
        initTestCase();
    }
};

QTEST_GUILESS_MAIN(SchemesTest)
#include "schemestest.moc"
