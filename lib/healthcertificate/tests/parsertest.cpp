// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvohealthcertificateparser.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "trust/truststore.h"

#include <QCborArray>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Fixtures;

// Test columns are stored in QVariant, so Signing has to be a known metatype before addColumn and
// QFETCH can use it. The macro must stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(Fixtures::Signing)

namespace {
// Whatever is neither a test nor a recovery is read as a vaccination. A variant of some other type
// would thus report the state of a default-constructed certificate, so callers check the variant
// first.
OrvoHealthCertificate::SignatureValidation signatureOf(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<OrvoTestCertificate>()) {
        return v.value<OrvoTestCertificate>().signatureState();
    }
    if (v.userType() == qMetaTypeId<OrvoRecoveryCertificate>()) {
        return v.value<OrvoRecoveryCertificate>().signatureState();
    }
    return v.value<OrvoVaccinationCertificate>().signatureState();
}
} // namespace

// The fixtures build and sign a payload, the parser decodes it and looks up its signer in the
// TrustStore, and the result is a QVariant holding one of three certificate types. Unreadable
// input gives a null variant, whereas a bad or unknown signature still gives a certificate and
// only shows in signatureState(). The tests share two global states: the trust store, filled once
// by initTestCase(), and the clock, which some tests pin and cleanup() resets.
class ParserTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the first test, and trustDirectories() calls it again to
    // restore the signers. It clears the store first so that both calls end with the same content.
    void initTestCase()
    {
        TrustStore::instance().clear();
        for (auto alg : { Algorithm::ES256, Algorithm::PS256 }) {
            QVERIFY(TrustStore::instance().addCertificate(signerCertificateDer(alg)));
        }
        // Signers restricted to one kind of certificate; the signature rows use them both for the
        // kind they may sign and for one they may not.
        for (auto usage : { KeyUsage::Vaccination, KeyUsage::Test, KeyUsage::Recovery }) {
            QVERIFY(TrustStore::instance().addCertificate(signerCertificateDer(Algorithm::ES256, usage)));
        }
        // Signers outside their validity must be accepted into the store as well. Validity is
        // judged when a certificate is checked, since one issued while its signer was valid still
        // counts.
        for (auto validity : { SignerValidity::Expired, SignerValidity::Future }) {
            QVERIFY(
                TrustStore::instance().addCertificate(signerCertificateDer(Algorithm::ES256, KeyUsage::Any, validity)));
        }
    }

    // Runs after every test and every data row, also after a failed one, so a time pinned by one
    // row does not carry over into the next.
    void cleanup() { OrvoHealthCertificateClock::setCurrentDateTime({}); }

    void vaccinationFields()
    {
        const QByteArray payload = vaccination();
        const QVariant v = OrvoHealthCertificateParser::parse(payload);
        QCOMPARE(v.userType(), qMetaTypeId<OrvoVaccinationCertificate>());
        const auto cert = v.value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.name(), QStringLiteral("Erika Mustermann"));
        QCOMPARE(cert.dateOfBirth(), QDate(1964, 8, 12));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.vaccineType(), QStringLiteral("SARS-CoV-2 mRNA vaccine"));
        QCOMPARE(cert.vaccine(), QStringLiteral("Comirnaty"));
        QCOMPARE(cert.vaccineUrl(),
                 QUrl(QStringLiteral("https://ec.europa.eu/health/documents/community-register/html/h1528.htm")));
        QCOMPARE(cert.manufacturer(), QStringLiteral("Biontech Manufacturing GmbH"));
        QCOMPARE(cert.dose(), 2);
        QCOMPARE(cert.totalDoses(), 2);
        QCOMPARE(cert.date(), QDate(2021, 5, 29));
        QCOMPARE(cert.country(), QStringLiteral("DE"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("Robert Koch-Institut"));
        QCOMPARE(cert.certificateId(), QStringLiteral("URN:UVCI:01DE/IZ12345A/5CWLU12RNOB9RXSEOP6FG8#W"));
        QCOMPARE(cert.certificateIssueDate(), QDateTime(QDate(2021, 6, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(cert.certificateExpiryDate(), QDateTime(QDate(2022, 6, 1), QTime(10, 0), Qt::UTC));
        // Holds only because initTestCase() has put the signing certificate into the store.
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(cert.rawData(), payload);
        QCOMPARE(cert.type(), OrvoHealthCertificate::Vaccination);
        // The views read the record by property name.
        const QMetaObject &mo = OrvoVaccinationCertificate::staticMetaObject;
        // A renamed property would still compile: indexOfProperty() would return -1 and the read
        // would give an invalid variant, which this comparison catches.
        QCOMPARE(mo.property(mo.indexOfProperty("totalDoses")).readOnGadget(&cert), QVariant(2));
    }

    // The rapid test is named by its device and the PCR test by its own name. The hours are the
    // time a result stays relevant, counted from the sample: 48 for the rapid test, 72 for PCR.
    void testFields_data()
    {
        QTest::addColumn<bool>("nucleicAcid");
        QTest::addColumn<bool>("positive");
        QTest::addColumn<QString>("testType");
        QTest::addColumn<QString>("testName");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("hoursRelevant");
        QTest::newRow("negative rapid test named by its device")
            << false << false << QStringLiteral("Rapid immunoassay")
            << QStringLiteral("Abbott Rapid Diagnostics, Panbio COVID-19 "
                              "Ag Rapid Test")
            << int(OrvoTestCertificate::Negative) << 48;
        QTest::newRow("positive PCR test")
            << true << true << QStringLiteral("Nucleic acid amplification with probe detection")
            << QStringLiteral("Roche LightCycler qPCR") << int(OrvoTestCertificate::Positive) << 72;
    }
    void testFields()
    {
        QFETCH(bool, nucleicAcid);
        QFETCH(bool, positive);
        TestSpec spec;
        spec.nucleicAcid = nucleicAcid;
        spec.positive = positive;
        // Sampled at 23:30 with an offset of two hours, which is 21:30 UTC on the same day. An
        // ignored offset would therefore show in the relevance time below but not in date().
        spec.sampleTime = QStringLiteral("2021-06-01T23:30:00+02:00");
        const QVariant v = OrvoHealthCertificateParser::parse(test(spec));
        QCOMPARE(v.userType(), qMetaTypeId<OrvoTestCertificate>());
        const auto cert = v.value<OrvoTestCertificate>();
        QTEST(cert.testType(), "testType");
        QTEST(cert.testName(), "testName");
        QTEST(int(cert.result()), "result");
        // A result that maps to the enum leaves the text empty.
        QVERIFY(cert.resultString().isEmpty());
        QCOMPARE(cert.testCenter(), QStringLiteral("Testzentrum Köln Hbf"));
        QCOMPARE(cert.date(), QDate(2021, 6, 1));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QFETCH(int, hoursRelevant);
        // 21:30 UTC on 1 June plus 48 hours ends on 3 June at 21:30, plus 72 hours on 4 June at
        // 21:30.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(v),
                 QDateTime(QDate(2021, 6, 1), QTime(21, 30), Qt::UTC).addSecs(hoursRelevant * 3600));
    }

    void recoveryFields()
    {
        const QVariant v = OrvoHealthCertificateParser::parse(recovery());
        QCOMPARE(v.userType(), qMetaTypeId<OrvoRecoveryCertificate>());
        const auto cert = v.value<OrvoRecoveryCertificate>();
        QCOMPARE(cert.dateOfPositiveTest(), QDate(2021, 5, 1));
        QCOMPARE(cert.validFrom(), QDate(2021, 5, 29));
        QCOMPARE(cert.validUntil(), QDate(2021, 10, 28));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        // The last day counts in full, so the limit is its final millisecond in UTC, not its
        // midnight start.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(v),
                 QDateTime(QDate(2021, 10, 28), QTime(23, 59, 59, 999), Qt::UTC));
    }

    void rawDataRoundTrip()
    {
        const QByteArray payload = vaccination();
        // Scanned or pasted text may carry white space around the code. It is accepted, but
        // rawData() returns the code without it, so parsing that again gives an equal certificate.
        const QVariant a = OrvoHealthCertificateParser::parse("\r\n  " + payload + "\n");
        const auto cert = a.value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.rawData(), payload);
        const QVariant b = OrvoHealthCertificateParser::parse(cert.rawData());
        QVERIFY(b.value<OrvoVaccinationCertificate>() == cert);
        // The record must come out of a QVariant unchanged, as that is how the parser hands it
        // out.
        QVERIFY(QVariant(cert).value<OrvoVaccinationCertificate>() == cert);

        VaccinationSpec other;
        // Only the identifier differs from the first certificate, and that has to be enough to
        // make the two unequal.
        other.certificateId = QStringLiteral("URN:UVCI:01DE/OTHER#1");
        QVERIFY(OrvoHealthCertificateParser::parse(vaccination(other)).value<OrvoVaccinationCertificate>() != cert);
        // Default-constructed certificates equal each other, differ from a parsed one, and answer
        // their getters with empty values or 0.
        QVERIFY(OrvoVaccinationCertificate() == OrvoVaccinationCertificate());
        QVERIFY(OrvoVaccinationCertificate() != cert);
        QVERIFY(OrvoVaccinationCertificate().name().isEmpty());
        QCOMPARE(OrvoVaccinationCertificate().dose(), 0);
    }

    // kind selects the payload to sign: 0 is a vaccination, 1 a test and any other number a
    // recovery. The expected state travels as an int.
    void signatureState_data()
    {
        QTest::addColumn<Signing>("signing");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("expected");
        auto row = [](const char *name, Signing s, int kind, OrvoHealthCertificate::SignatureValidation expected) {
            QTest::newRow(name) << s << kind << int(expected);
        };
        Signing s;
        row("ES256 signed by a trusted signer", s, 0, OrvoHealthCertificate::ValidSignature);
        s.algorithm = Algorithm::PS256;
        row("PS256 signed by a trusted signer", s, 1, OrvoHealthCertificate::ValidSignature);
        // Signing is reset before most rows so that a setting from an earlier row does not leak
        // in. The rows on key usage go on with the same object on purpose, changing just that
        // field.
        s = {};
        // The signer is known and the check fails, which makes this Invalid; Unknown is for cases
        // where no signer can be found.
        s.tamper = true;
        row("payload changed after signing", s, 0, OrvoHealthCertificate::InvalidSignature);
        s = {};
        s.kid = QByteArray::fromHex("0102030405060708");
        row("key id nobody trusts", s, 2, OrvoHealthCertificate::UnknownSignature);
        s = {};
        // The signing key is in the store, yet the state is Unknown: without a key id the signer
        // is not searched for by trying out the trusted keys.
        s.kidPlacement = KidPlacement::Nowhere;
        row("no key id at all", s, 0, OrvoHealthCertificate::UnknownSignature);
        s = {};
        s.kidPlacement = KidPlacement::Unprotected;
        row("key id in the unprotected header", s, 0, OrvoHealthCertificate::ValidSignature);
        s = {};
        s.coseTag = false;
        row("untagged COSE message", s, 0, OrvoHealthCertificate::ValidSignature);
        s = {};
        s.cwtTag = true;
        row("CWT tag around the COSE tag", s, 1, OrvoHealthCertificate::ValidSignature);
        s = {};
        // The signature itself verifies, but the signer may not issue this kind of certificate.
        // That counts as Invalid, not as Unknown, because the signer was found.
        s.keyUsage = KeyUsage::Test;
        row("signer only for tests signs a vaccination", s, 0, OrvoHealthCertificate::InvalidSignature);
        row("signer only for tests signs a test", s, 1, OrvoHealthCertificate::ValidSignature);
        s.keyUsage = KeyUsage::Recovery;
        row("signer only for recoveries signs a recovery", s, 2, OrvoHealthCertificate::ValidSignature);
        s.keyUsage = KeyUsage::Vaccination;
        row("signer only for vaccinations signs a recovery", s, 2, OrvoHealthCertificate::InvalidSignature);
        s = {};
        s.issuedAt = QDateTime(QDate(2019, 6, 1), QTime(0, 0), Qt::UTC);
        row("issued before the signer was valid", s, 0, OrvoHealthCertificate::InvalidSignature);
        s = {};
        // A missing issue time is no failure by itself. With an expired signer it leads to
        // Invalid, as the rows of signerValidityWithoutUsableIssueTime() show.
        s.issuedAt = QDateTime();
        s.expiresAt = QDateTime();
        row("no issue time to check the signer against", s, 0, OrvoHealthCertificate::ValidSignature);
    }
    void signatureState()
    {
        QFETCH(Signing, signing);
        QFETCH(int, kind);
        QByteArray payload;
        if (kind == 0) {
            VaccinationSpec spec;
            spec.signing = signing;
            payload = vaccination(spec);
        } else if (kind == 1) {
            TestSpec spec;
            spec.signing = signing;
            payload = test(spec);
        } else {
            RecoverySpec spec;
            spec.signing = signing;
            payload = recovery(spec);
        }
        const QVariant v = OrvoHealthCertificateParser::parse(payload);
        // Each row must still give a certificate, whatever its signature is worth.
        QVERIFY(v.isValid());
        QTEST(int(signatureOf(v)), "expected");
    }

    // The signer's validity is checked at the issue time if that is a usable integer. Otherwise
    // the expected states are those of a check at the current time, which the test pins to 1 March
    // 2026: expired and future signers fail, a current one passes.
    void signerValidityWithoutUsableIssueTime_data()
    {
        QTest::addColumn<int>("validity");
        QTest::addColumn<QCborValue>("issuedAt");
        QTest::addColumn<int>("expected");
        const int expired = int(SignerValidity::Expired);
        const int future = int(SignerValidity::Future);
        const int current = int(SignerValidity::Current);
        const int invalid = OrvoHealthCertificate::InvalidSignature;
        // Marks a claim that is absent altogether; the test turns it into an invalid QDateTime
        // instead of writing it into the payload.
        const QCborValue missing(QCborSimpleType::Undefined);
        QTest::newRow("expired signer, issue time in its validity")
            << expired << QCborValue(QDateTime(QDate(2019, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch())
            << int(OrvoHealthCertificate::ValidSignature);
        // 1622541600 is 1 June 2021, 10:00 UTC, a usable time that lies outside the validity of
        // the expired signer.
        QTest::newRow("expired signer, issue time 2021") << expired << QCborValue(1622541600) << invalid;
        QTest::newRow("expired signer, no issue time") << expired << missing << invalid;
        QTest::newRow("expired signer, issue time as text")
            << expired << QCborValue(QStringLiteral("2019-06-01")) << invalid;
        // Infinity, NaN and 1e12 arrive as floating-point numbers. None of them may count as an
        // issue time, and converting the first two to an integer would be undefined.
        QTest::newRow("expired signer, infinite issue time") << expired << QCborValue(qInf()) << invalid;
        QTest::newRow("expired signer, NaN issue time") << expired << QCborValue(qQNaN()) << invalid;
        QTest::newRow("expired signer, issue time 1e12") << expired << QCborValue(1e12) << invalid;
        // The number is midnight UTC on 1 June 2019, the same instant as in the first row, but the
        // tag around it makes the claim unusable and so the outcome is the opposite.
        QTest::newRow("expired signer, tagged issue time")
            << expired << QCborValue(QCborTag(1), QCborValue(1559347200)) << invalid;
        QTest::newRow("expired signer, issue time -2^63")
            << expired << QCborValue(std::numeric_limits<qint64>::min()) << invalid;
        QTest::newRow("signer valid from 2035, no issue time") << future << missing << invalid;
        // The same value fails with the expired signer above. Passing here shows that it is set
        // aside and not compared with the start of the signer's validity.
        QTest::newRow("current signer, issue time -2^63")
            << current << QCborValue(std::numeric_limits<qint64>::min()) << int(OrvoHealthCertificate::ValidSignature);
    }
    void signerValidityWithoutUsableIssueTime()
    {
        QFETCH(int, validity);
        QFETCH(QCborValue, issuedAt);
        // Pinned so that the outcome does not depend on the day of the run; the signer valid from
        // 2035 would otherwise start to pass one day.
        OrvoHealthCertificateClock::setCurrentDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
        VaccinationSpec spec;
        spec.signing.signerValidity = SignerValidity(validity);
        if (issuedAt.isUndefined()) {
            spec.signing.issuedAt = QDateTime();
        } else {
            // Takes a raw CBOR value, so that types a QDateTime cannot express can reach the
            // parser.
            spec.signing.issuedAtClaim = issuedAt;
        }
        const auto cert = OrvoHealthCertificateParser::parse(vaccination(spec)).value<OrvoVaccinationCertificate>();
        QTEST(int(cert.signatureState()), "expected");
        // Text, floating-point, tagged, absent and negative claims must not surface as an issue
        // date either; only the rows with a non-negative integer skip this check.
        if (!issuedAt.isInteger() || issuedAt.toInteger() < 0) {
            QVERIFY2(!cert.certificateIssueDate().isValid(), qPrintable(cert.certificateIssueDate().toString()));
        }
    }

    void severalEntriesInOneGroup()
    {
        VaccinationSpec spec;
        QCborMap dcc = vaccinationObject(spec);
        QCborArray entries;
        // Copies the first entry of the group and replaces dose and date. It reads dcc by
        // reference, so all entries have to be built before the group is overwritten below.
        auto entry = [&](int dose, const char *date) {
            QCborMap e = dcc.value(QStringLiteral("v")).toArray().at(0).toMap();
            e.insert(QStringLiteral("dn"), dose);
            e.insert(QStringLiteral("dt"), QString::fromLatin1(date));
            return e;
        };
        // The highest dose wins, and among equal doses the latest date. Three entries have dose 3,
        // and the one of 1 December 2021 stands fourth of five, so picking simply the first or the
        // last entry would fail.
        entries << entry(1, "2021-04-01") << entry(3, "2021-11-20") << entry(2, "2021-05-10") << entry(3, "2021-12-01")
                << entry(3, "2021-10-01");
        dcc.insert(QStringLiteral("v"), entries);
        // A null group counts as absent, so this does not clash with the vaccinations.
        dcc.insert(QStringLiteral("t"), QCborValue(nullptr));
        const auto cert = OrvoHealthCertificateParser::parse(fromObject(dcc)).value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.dose(), 3);
        QCOMPARE(cert.date(), QDate(2021, 12, 1));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
    }

    void legacyAndQuirkyObjects_data()
    {
        QTest::addColumn<QCborMap>("dcc");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("dateOfBirth");
        const QCborMap base = vaccinationObject();
        // Works on a copy, so base stays unchanged for the following rows.
        auto withName = [&](QCborMap nam) {
            QCborMap d = base;
            d.insert(QStringLiteral("nam"), nam);
            return d;
        };
        // In transliterated names '<' separates the parts. Each part is put back into mixed case
        // and the given names go first, so MUSTERMANN<GABLER and ERIKA<DOERTE read as Erika Doerte
        // Mustermann Gabler.
        QTest::newRow("only transliterated names")
            << withName({ { QStringLiteral("fnt"), QStringLiteral("MUSTERMANN<GABLER") },
                          { QStringLiteral("gnt"), QStringLiteral("ERIKA<DOERTE") } })
            << QStringLiteral("Erika Doerte Mustermann Gabler") << QDate(1964, 8, 12);
        // With no given name the result has no stray space in front.
        QTest::newRow("family name only") << withName({ { QStringLiteral("fn"), QStringLiteral("Mustermann") } })
                                          << QStringLiteral("Mustermann") << QDate(1964, 8, 12);
        // The rows from here on reuse d and overwrite its birth date each time. An incomplete date
        // gives an invalid QDate; no day or month is made up for it.
        QCborMap d = base;
        d.insert(QStringLiteral("dob"), QStringLiteral("1964-08"));
        QTest::newRow("year and month of birth") << d << QStringLiteral("Erika Mustermann") << QDate();
        d.insert(QStringLiteral("dob"), QStringLiteral("1964"));
        QTest::newRow("year of birth") << d << QStringLiteral("Erika Mustermann") << QDate();
        d.insert(QStringLiteral("dob"), QString());
        QTest::newRow("no birth date") << d << QStringLiteral("Erika Mustermann") << QDate();
        // The time part is dropped and the date kept. This row also sets a null recovery group,
        // which must not be taken for a second kind of certificate.
        d.insert(QStringLiteral("dob"), QStringLiteral("1964-08-12T00:00:00"));
        d.insert(QStringLiteral("r"), QCborValue(nullptr));
        d.insert(QStringLiteral("ver"), QStringLiteral("1.0.0"));
        QTest::newRow("birth date-time and null groups (1.0.0)")
            << d << QStringLiteral("Erika Mustermann") << QDate(1964, 8, 12);
    }
    void legacyAndQuirkyObjects()
    {
        QFETCH(QCborMap, dcc);
        const QVariant v = OrvoHealthCertificateParser::parse(fromObject(dcc));
        QCOMPARE(v.userType(), qMetaTypeId<OrvoVaccinationCertificate>());
        QTEST(v.value<OrvoVaccinationCertificate>().name(), "name");
        QTEST(v.value<OrvoVaccinationCertificate>().dateOfBirth(), "dateOfBirth");
    }

    void valueSets_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("vaccine");
        QTest::addColumn<QUrl>("url");
        // The page address is built from the last part of the product code: 1529 in EU/1/21/1529
        // leads to h1529.htm. Codes without the EU form get an empty URL.
        QTest::newRow("EU product with its register page")
            << QStringLiteral("EU/1/21/1529") << QStringLiteral("Vaxzevria")
            << QUrl(QStringLiteral("https://ec.europa.eu/health/documents/community-register/html/h1529.htm"));
        QTest::newRow("product outside the EU register")
            << QStringLiteral("Sputnik-V") << QStringLiteral("Sputnik-V") << QUrl();
        // A code with no known name is shown itself, so the user never sees an empty vaccine name.
        QTest::newRow("unknown code stands as it is") << QStringLiteral("X-42") << QStringLiteral("X-42") << QUrl();
        QTest::newRow("status remark dropped")
            << QStringLiteral("NVX-CoV2373") << QStringLiteral("NVX-CoV2373") << QUrl();
    }
    void valueSets()
    {
        QFETCH(QString, product);
        VaccinationSpec spec;
        spec.product = product;
        const auto cert = OrvoHealthCertificateParser::parse(vaccination(spec)).value<OrvoVaccinationCertificate>();
        QTEST(cert.vaccine(), "vaccine");
        QTEST(cert.vaccineUrl(), "url");
    }

    // Rows around the waiting time after the last dose. A complete series needs 14 days, a dose
    // beyond the series counts at once, and an expired certificate is reported as such even when
    // the series is complete.
    void vaccinationState_data()
    {
        QTest::addColumn<int>("dose");
        QTest::addColumn<int>("totalDoses");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("state");
        // 29 May plus 14 days is 12 June. One second earlier only 13 full days have passed, so the
        // first two rows hit both sides of the limit.
        const QDateTime day14(QDate(2021, 6, 12), QTime(0, 0), Qt::UTC); // vaccination on 2021-05-29
        QTest::newRow("series complete, 13 days ago")
            << 2 << 2 << day14.addSecs(-1) << int(OrvoVaccinationCertificate::VaccinationTooRecent);
        QTest::newRow("series complete, 14 days ago")
            << 2 << 2 << day14 << int(OrvoVaccinationCertificate::FullyVaccinated);
        QTest::newRow("first of two doses")
            << 1 << 2 << day14.addDays(30) << int(OrvoVaccinationCertificate::PartiallyVaccinated);
        // This is 2 June, 4 days after the vaccination, but dose 3 of 2 lies beyond the series and
        // needs no waiting time.
        QTest::newRow("booster counts at once")
            << 3 << 2 << day14.addDays(-10) << int(OrvoVaccinationCertificate::FullyVaccinated);
        QTest::newRow("certificate expired") << 2 << 2 << QDateTime(QDate(2022, 6, 2), QTime(0, 0), Qt::UTC)
                                             << int(OrvoVaccinationCertificate::VaccinationExpired);
        // 0 is also what a certificate without a dose number reports, so no state can be derived
        // from it.
        QTest::newRow("no dose number") << 0 << 2 << day14 << int(OrvoVaccinationCertificate::VaccinationStateUnknown);
    }
    void vaccinationState()
    {
        QFETCH(int, dose);
        QFETCH(int, totalDoses);
        QFETCH(QDateTime, now);
        VaccinationSpec spec;
        spec.dose = dose;
        spec.totalDoses = totalDoses;
        const auto cert = OrvoHealthCertificateParser::parse(vaccination(spec)).value<OrvoVaccinationCertificate>();
        // Set after parsing, which works because the state is computed when it is asked for and
        // not stored by the parser.
        OrvoHealthCertificateClock::setCurrentDateTime(now);
        QTEST(int(cert.vaccinationState()), "state");
    }

    void vaccinationRelevance()
    {
        const QVariant withExpiry = OrvoHealthCertificateParser::parse(vaccination());
        // The expiry of the certificate sets the limit when there is one.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(withExpiry), QDateTime(QDate(2022, 6, 1), QTime(10, 0), Qt::UTC));
        VaccinationSpec spec;
        spec.signing.expiresAt = QDateTime();
        const QVariant noExpiry = OrvoHealthCertificateParser::parse(vaccination(spec));
        // Without an expiry the limit is one year after the vaccination: 29 May 2021 gives 29 May
        // 2022, midnight UTC.
        QCOMPARE(OrvoHealthCertificate::relevantUntil(noExpiry), QDateTime(QDate(2022, 5, 29), QTime(0, 0), Qt::UTC));
        // A null variant or one of a foreign type has no relevance time, and the answer is an
        // invalid QDateTime.
        QVERIFY(!OrvoHealthCertificate::relevantUntil(QVariant()).isValid());
        QVERIFY(!OrvoHealthCertificate::relevantUntil(QVariant(42)).isValid());
    }

    // Each row breaks one stage on the way in, from the prefix through Base45, decompression and
    // CBOR down to the certificate groups, and each must end in a null variant.
    void rejectedInput_data()
    {
        QTest::addColumn<QByteArray>("data");
        const QByteArray good = vaccination();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("white space") << QByteArray(" \n\t");
        // The prefix HC1: is four characters long, so mid(4) is the bare Base45 text.
        QTest::newRow("other prefix") << QByteArray("HC2:" + good.mid(4));
        QTest::newRow("no prefix") << good.mid(4);
        // Base45 has no lower-case letters. The character is replaced and not inserted, so the
        // length stays the same.
        QTest::newRow("character outside Base45") << QByteArray(good.left(20) + "a" + good.mid(21));
        // Base45 writes two bytes as three characters and a single last byte as two, so one
        // character left over can mean nothing.
        QTest::newRow("one dangling Base45 character") << QByteArray(good + "A");
        // A colon has the value 44, so the group is 44 + 44 * 45 + 44 * 2025 = 91124, more than
        // two bytes can hold.
        QTest::newRow("Base45 group above 65535") << QByteArray("HC1:" + QByteArray(":::"));
        QTest::newRow("deflate bomb") << deflateBomb();
        // 65537 bytes, one more than the 64 KiB that may come out of decompression.
        QTest::newRow("bomb just above the inflate limit") << deflateBomb(64 * 1024 + 1);
        QTest::newRow("uncompressed COSE message")
            << QByteArray("HC1:" + base45Encode(QByteArray::fromHex("d28440a0")));
        QTest::newRow("compressed garbage") << wrap("not CBOR at all");
        QTest::newRow("COSE array of three") << wrap(QByteArray::fromHex("d2834040a0"));
        // Each byte opens an array with one entry, 5000 levels deep, which would exhaust the stack
        // of a decoder that recurses without a limit.
        QTest::newRow("deeply nested arrays") << wrap(QByteArray(5000, char(0x81)) + char(0x00));
        // This row and the next announce far more content than follows, so a decoder must not
        // reserve memory by the announced size.
        QTest::newRow("array claiming 2^32 entries") << wrap(QByteArray::fromHex("9bffffffffffffffff00"));
        QTest::newRow("byte string claiming 4 GiB") << wrap(QByteArray::fromHex("d2845affffffff"));
        // '0' is a valid Base45 character, so it is not the alphabet that stops this megabyte of
        // input.
        QTest::newRow("huge input") << QByteArray("HC1:" + QByteArray(1024 * 1024, '0'));
        // Two filled groups leave open which certificate is meant, so the code is refused as a
        // whole. A null second group is fine, as the other tests show.
        QCborMap twoGroups = vaccinationObject();
        twoGroups.insert(QStringLiteral("r"), recoveryObject().value(QStringLiteral("r")));
        QTest::newRow("vaccination and recovery in one code") << fromObject(twoGroups);
        QCborMap emptyGroup = vaccinationObject();
        emptyGroup.insert(QStringLiteral("v"), QCborArray());
        QTest::newRow("empty group") << fromObject(emptyGroup);
        QCborMap noGroup = vaccinationObject();
        noGroup.remove(QStringLiteral("v"));
        QTest::newRow("no group") << fromObject(noGroup);
    }
    void rejectedInput()
    {
        QFETCH(QByteArray, data);
        QVERIFY(OrvoHealthCertificateParser::parse(data).isNull());
    }

    void testModeSample()
    {
        QFile file(QStringLiteral(SANIVO_SAMPLE_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The exact length catches a sample file that was edited or cut by accident.
        QCOMPARE(text.trimmed().size(), 501);
        const auto cert = OrvoHealthCertificateParser::parse(text).value<OrvoVaccinationCertificate>();
        QCOMPARE(cert.name(), QStringLiteral("Erika Mustermann"));
        QCOMPARE(cert.dose(), 2);
        QCOMPARE(cert.totalDoses(), 2);
        // The text is parsed with any white space the file has, and rawData() must come back
        // without it.
        QCOMPARE(cert.rawData(), text.trimmed());
    }

    void truncatedPayloadsNeverCrash()
    {
        const QByteArray good = vaccination();
        // Covers every proper prefix from the empty one up to one character short of the whole;
        // none may pass for a complete certificate.
        for (int i = 0; i < good.size(); ++i) {
            QVERIFY(OrvoHealthCertificateParser::parse(good.left(i)).isNull());
        }
    }

    void trustDirectories()
    {
        // Emptied so that the signatures below can be confirmed only by signers read from the
        // directory.
        TrustStore::instance().clear();
        QTemporaryDir dir;
        QVERIFY(writeSignerCertificate(dir.path(), Algorithm::PS256));
        // A list of signer certificates, and a DER file.
        QFile list(dir.filePath(QStringLiteral("list.json")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // The JSON form of a signer list, with the key id and the DER certificate both in Base64.
        // Closing the file afterwards writes the buffered data out before the store reads it.
        list.write("{\"certificates\":[{\"kid\":\"" + signerKid().toBase64() + "\",\"rawData\":\""
                   + signerCertificateDer().toBase64() + "\"}]}");
        list.close();
        QFile der(dir.filePath(QStringLiteral("recovery.der")));
        QVERIFY(der.open(QIODevice::WriteOnly));
        der.write(signerCertificateDer(Algorithm::ES256, KeyUsage::Recovery));
        der.close();
        QFile junk(dir.filePath(QStringLiteral("junk.bin")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Starts like a DER sequence and claims 65535 bytes, which do not follow. Such a file must
        // not keep the others in the directory from loading.
        junk.write("\x30\x82\xff\xff garbage");
        junk.close();

        // The counter runs on for the whole process, so later checks compare with this value and
        // not with zero.
        const int loads = TrustStore::instance().directoryLoads();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        // Adding the same directory again must not read it a second time, so the count rises by
        // just one.
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        QCOMPARE(TrustStore::instance().directoryLoads(), loads + 1);

        // Each of the three checks from here on relies on a different file: the PS256 signer on
        // its certificate file, the default vaccination signer on the JSON list and the recovery
        // signer on the DER file.
        TestSpec ps;
        ps.signing.algorithm = Algorithm::PS256;
        QCOMPARE(OrvoHealthCertificateParser::parse(test(ps)).value<OrvoTestCertificate>().signatureState(),
                 OrvoHealthCertificate::ValidSignature);
        QCOMPARE(OrvoHealthCertificateParser::parse(vaccination()).value<OrvoVaccinationCertificate>().signatureState(),
                 OrvoHealthCertificate::ValidSignature);
        RecoverySpec r;
        r.signing.keyUsage = KeyUsage::Recovery;
        QCOMPARE(OrvoHealthCertificateParser::parse(recovery(r)).value<OrvoRecoveryCertificate>().signatureState(),
                 OrvoHealthCertificate::ValidSignature);
        // Parsing must work from the signers already in memory; the three certificates above have
        // caused no further read.
        QCOMPARE(TrustStore::instance().directoryLoads(), loads + 1);
        // The store is shared by the whole process, so the signers of the other tests are put
        // back.
        initTestCase();
    }
};

// QCoreApplication is enough, as nothing here needs a display.
QTEST_GUILESS_MAIN(ParserTest)
#include "parsertest.moc"
