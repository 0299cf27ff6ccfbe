// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "records.h"
#include "trust/truststore.h"
#include "whofixtures.h"

#include <QCborArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Reads health certificate codes built by the fixtures through the parser and compares the
// resulting vaccination or test certificate with the values set in the fixtures' default specs, so
// a changed default there changes what is expected here. Table-driven functions come in pairs: the
// _data slot builds the rows, and the slot of the same name fetches and checks one row per run.
// The two spec types are registered as metatypes so that they can be columns. Signature verdicts
// depend on the shared trust store that initTestCase() fills, and vaccination states depend on the
// settable clock, which cleanup() resets.
Q_DECLARE_METATYPE(WhoFixtures::DdccSpec)
Q_DECLARE_METATYPE(WhoFixtures::IcaoSpec)

using namespace Records;
using namespace WhoFixtures;
using Fixtures::KeyUsage;
using Fixtures::SignerValidity;
using Signature = OrvoHealthCertificate::SignatureValidation;
using State = OrvoVaccinationCertificate::VaccinationState;

namespace {
// Noon keeps the calendar day the same in any time zone less than twelve hours from UTC, so a row
// meant for 19 January is not read as the 18th or 20th. It is also the time of day that
// icvpYellowFever() expects for issue and expiry.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// Returns a default spec after one change, so that a table row can state its difference in a
// single expression. The parameter is a plain function pointer, so only lambdas without captures
// fit.
IcvpSpec icvpWith(void (*change)(IcvpSpec &))
{
    IcvpSpec spec;
    change(spec);
    return spec;
}
} // namespace

// The WHO network's payloads in "HC1:" and ICAO VDS-NC codes: fields, signatures, bounds.
class WhoTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_trust;

private Q_SLOTS:
    // Puts every signer and CA that the later functions rely on into the trust store. Qt Test runs
    // it once before the first test; icaoWithoutItsCa() calls it a second time to restore the
    // store, so it has to work when repeated.
    void initTestCase()
    {
        // The store is a single shared instance, so it is emptied first to make the certificates
        // added below the known starting point.
        TrustStore::instance().clear();
        // The EU fixtures' signers: one for any kind, one for tests only, one expired before the codes were issued.
        QVERIFY(TrustStore::instance().addCertificate(Fixtures::signerCertificateDer()));
        QVERIFY(TrustStore::instance().addCertificate(
            Fixtures::signerCertificateDer(Fixtures::Algorithm::ES256, KeyUsage::Test)));
        QVERIFY(TrustStore::instance().addCertificate(
            Fixtures::signerCertificateDer(Fixtures::Algorithm::ES256, KeyUsage::Any, SignerValidity::Expired)));
        // The ICAO country signing CAs come from a trust folder: the current one and one long expired.
        QVERIFY(m_trust.isValid());
        // Both CA files are written before the folder is added, so they are in place whenever it
        // is read. The folder belongs to a member because QTemporaryDir deletes its directory when
        // it is destroyed.
        QVERIFY(writeCscaCertificate(m_trust.path(), IcaoSigner::Trusted));
        QVERIFY(writeCscaCertificate(m_trust.path(), IcaoSigner::ExpiredCa));
        OrvoHealthCertificate::addTrustDirectory(m_trust.path());
    }

    // Qt Test calls this after each table row, also after a failed one, so a time pinned by
    // vaccinationState() does not carry over into the next check.
    void cleanup() { OrvoHealthCertificateClock::setCurrentDateTime({}); }

    // Checks the default ICVP field by field. Values that the code does not carry must come out
    // empty, zero or invalid instead of being filled in from a neighbouring field.
    void icvpYellowFever()
    {
        const auto cert = vaccinationOf(icvp());
        QCOMPARE(cert.name(), QStringLiteral("Jane Traveller"));
        QCOMPARE(cert.dateOfBirth(), QDate(1980, 3, 14));
        QCOMPARE(cert.nationality(), QStringLiteral("CL"));
        // The holder's nationality is known here, but it must not be shown as the country of
        // vaccination.
        QCOMPARE(cert.country(), QString());
        QCOMPARE(cert.disease(), QStringLiteral("Yellow fever"));
        QCOMPARE(cert.vaccine(), QStringLiteral("STAMARIL"));
        QCOMPARE(cert.vaccineType(), QStringLiteral("Yellow Fever"));
        QCOMPARE(cert.manufacturer(), QStringLiteral("Sanofi Pasteur"));
        QCOMPARE(cert.date(), QDate(2024, 1, 10));
        // The dose is given as the word "Primary", not as a number: both counters stay at 0 and
        // the word is kept in doseText().
        QCOMPARE(cert.dose(), 0);
        QCOMPARE(cert.totalDoses(), 0);
        QCOMPARE(cert.doseText(), QStringLiteral("Primary"));
        QCOMPARE(cert.batch(), QStringLiteral("YF-2024-17"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("Organization/1234"));
        QCOMPARE(cert.certificateId(), QString());
        QCOMPARE(cert.certificateIssueDate(), utc(2024, 1, 10));
        QCOMPARE(cert.certificateExpiryDate(), utc(2034, 1, 10));
        // No start of validity is reported, although vaccinationState() still expects a ten-day
        // wait for yellow fever. That wait belongs to the state and is not presented as a field of
        // the certificate.
        QVERIFY(!cert.validFrom().isValid());
        QCOMPARE(cert.vhlLink(), QString());
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
    }

    // Each row gives the codes as they stand in the payload and the four texts to be shown for
    // them. An empty manufacturer in the input checks whether the product code supplies one.
    void icvpNames_data()
    {
        QTest::addColumn<QString>("disease");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("manufacturer");
        QTest::addColumn<QString>("expectedDisease");
        QTest::addColumn<QString>("expectedVaccine");
        QTest::addColumn<QString>("expectedType");
        QTest::addColumn<QString>("expectedManufacturer");
        // The product code alone yields three texts: commercial name, vaccine type and
        // manufacturer. The manufacturer column of the input is empty, so the expected company can
        // only come from the product.
        QTest::newRow("Polio product by its commercial name")
            << "1C81"
            << "PolioVaccineOralOPVBivalProduct16e883911ea0108b8213bc213c9972fe" << QString() << "Poliomyelitis"
            << "BIOPOLIO B1/3"
            << "Polio Vaccine - Oral (OPV) Bivalent Types 1 and 3"
            << "Bharat Biotech International Limited";
        // With no commercial name to show, vaccine() and vaccineType() give the same text, and the
        // manufacturer is the one passed in.
        QTest::newRow("Product without a commercial name shows its vaccine type")
            << "1D47"
            << "YellowFeverProductd2c75a15ed309658b3968519ddb31690"
            << "Chumakov"
            << "Yellow fever"
            << "Yellow Fever"
            << "Yellow Fever"
            << "Chumakov";
        // This code names a kind of vaccine and not a product, so there is nothing to derive a
        // manufacturer from and it stays empty.
        QTest::newRow("A vaccine-type code") << "1D47"
                                             << "YellowFever" << QString() << "Yellow fever"
                                             << "Yellow Fever"
                                             << "Yellow Fever" << QString();
        // Unknown codes are passed through so that the reader still sees something, but the
        // vaccine type stays empty because nothing is known about the product.
        QTest::newRow("Unknown codes stand as they are") << "ZZ99"
                                                         << "XM0N24"
                                                         << "Acme"
                                                         << "ZZ99"
                                                         << "XM0N24" << QString() << "Acme";
    }

    void icvpNames()
    {
        QFETCH(QString, disease);
        QFETCH(QString, product);
        QFETCH(QString, manufacturer);
        IcvpSpec spec;
        spec.disease = disease;
        spec.product = product;
        spec.manufacturer = manufacturer;
        const auto cert = vaccinationOf(icvp(spec));
        QTEST(cert.disease(), "expectedDisease");
        QTEST(cert.vaccine(), "expectedVaccine");
        QTEST(cert.vaccineType(), "expectedType");
        QTEST(cert.manufacturer(), "expectedManufacturer");
    }

    // Rows come in pairs on both sides of a limit, so an error of one day in either direction
    // fails one of them. The states are cast to int because the column is declared as int and Qt
    // Test insists on the exact column type.
    void vaccinationState_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("state");
        const QByteArray yellowFever = icvp();
        // The default vaccination date is 10 January 2024. On the 19th nine days have passed,
        // which is too recent; on the 20th it is ten days, and the certificate counts from that
        // day on.
        QTest::newRow("Yellow fever, nine days after the vaccination")
            << yellowFever << utc(2024, 1, 19) << int(State::VaccinationTooRecent);
        QTest::newRow("Yellow fever, ten days after the vaccination")
            << yellowFever << utc(2024, 1, 20) << int(State::FullyVaccinated);
        // The state does not lapse with the expiry date of the signed code, which
        // icvpYellowFever() expects in 2034: in 2060 the vaccination still counts.
        QTest::newRow("Yellow fever, decades later") << yellowFever << utc(2060, 1, 1) << int(State::FullyVaccinated);
        // Only the disease differs from the rows above, so the missing ten-day wait is due to the
        // disease: polio counts on 10 January itself, and 9 January is too early.
        const QByteArray polio = icvp(icvpWith([](IcvpSpec &s) { s.disease = QStringLiteral("1C81"); }));
        QTest::newRow("Polio counts from its date") << polio << utc(2024, 1, 10) << int(State::FullyVaccinated);
        QTest::newRow("Polio before its date") << polio << utc(2024, 1, 9) << int(State::VaccinationTooRecent);
        // An explicit window takes the place of the rule for the disease. Polio would count from
        // 10 January, yet 31 January is still too recent because validFrom is 1 February. Both
        // ends are inclusive: 1 February 2025 still counts and 2 February is expired.
        const QByteArray window = icvp(icvpWith([](IcvpSpec &s) {
            s.disease = QStringLiteral("1C81");
            s.validFrom = QStringLiteral("2024-02-01");
            s.validUntil = QStringLiteral("2025-02-01");
        }));
        QTest::newRow("Before validFrom") << window << utc(2024, 1, 31) << int(State::VaccinationTooRecent);
        QTest::newRow("From validFrom") << window << utc(2024, 2, 1) << int(State::FullyVaccinated);
        QTest::newRow("On validUntil") << window << utc(2025, 2, 1) << int(State::FullyVaccinated);
        QTest::newRow("After validUntil") << window << utc(2025, 2, 2) << int(State::VaccinationExpired);
        // Without a vaccination date and without a window there is nothing to count from, so the
        // state is unknown and not vaccinated or expired.
        const QByteArray undated = icvp(icvpWith([](IcvpSpec &s) { s.date.clear(); }));
        QTest::newRow("Without a date") << undated << utc(2024, 6, 1) << int(State::VaccinationStateUnknown);
        DdccSpec ddcc;
        const QByteArray firstOfTwo = ddccVaccination(ddcc);
        // This certificate is valid from 15 June 2021, so the 14th is too early. Once that date is
        // past, the dose count decides: 1 of 2 is only a partial vaccination.
        QTest::newRow("DDCC before valid_from") << firstOfTwo << utc(2021, 6, 14) << int(State::VaccinationTooRecent);
        QTest::newRow("DDCC dose 1 of 2 after valid_from")
            << firstOfTwo << utc(2021, 7, 1) << int(State::PartiallyVaccinated);
        // The latest dose on the default card is of 1 September 2021. The 14th is 13 days later
        // and too recent, the 15th is 14 days later and counts. The card states no total, so the
        // three doses pass as a full vaccination.
        QTest::newRow("ICAO card, latest dose 13 days old")
            << icao() << utc(2021, 9, 14) << int(State::VaccinationTooRecent);
        QTest::newRow("ICAO card, latest dose 14 days old")
            << icao() << utc(2021, 9, 15) << int(State::FullyVaccinated);
    }

    // The clock has to be set before the state is asked for, since the state depends on the
    // current day. cleanup() resets it after the row.
    void vaccinationState()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QDateTime, now);
        QFETCH(int, state);
        OrvoHealthCertificateClock::setCurrentDateTime(now);
        QCOMPARE(int(vaccinationOf(payload).vaccinationState()), state);
    }

    // The same data set in two layouts. ddccTestFields_data() uses these rows too, so a row added
    // here also runs against the test certificate.
    void ddccVaccinationFields_data()
    {
        QTest::addColumn<DdccSpec>("spec");
        QTest::newRow("Under the HCERT claim") << DdccSpec {};
        DdccSpec legacy;
        legacy.legacy = true;
        QTest::newRow("Older top-level layout") << legacy;
    }

    // Both layouts must give the same fields. Only the issue date and the signature state differ:
    // the older layout yields no issue date, and its signer cannot be identified.
    void ddccVaccinationFields()
    {
        QFETCH(DdccSpec, spec);
        const auto cert = vaccinationOf(ddccVaccination(spec));
        QCOMPARE(cert.name(), QStringLiteral("Aulo Agerio"));
        QCOMPARE(cert.dateOfBirth(), QDate(1970, 5, 1));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.vaccineType(), QStringLiteral("SARS-CoV-2 mRNA vaccine"));
        QCOMPARE(cert.vaccine(), QStringLiteral("Comirnaty"));
        QCOMPARE(cert.manufacturer(), QStringLiteral("Organization/973"));
        QCOMPARE(cert.batch(), QStringLiteral("EW0178"));
        QCOMPARE(cert.date(), QDate(2021, 6, 1));
        QCOMPARE(cert.dose(), 1);
        QCOMPARE(cert.totalDoses(), 2);
        QCOMPARE(cert.country(), QStringLiteral("US"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("Vaccination Site"));
        QCOMPARE(cert.certificateId(), QStringLiteral("US111222333444555666"));
        QCOMPARE(cert.validFrom(), QDate(2021, 6, 15));
        QCOMPARE(cert.certificateIssueDate().isValid(), !spec.legacy);
        // The older layout's short, unprotected key id names no signer of ours.
        QCOMPARE(cert.signatureState(),
                 spec.legacy ? OrvoHealthCertificate::UnknownSignature : OrvoHealthCertificate::ValidSignature);
    }

    // A CBOR "undefined" must read like a missing value and not as an error that rejects the whole
    // certificate. The name and dose number remain, the date is invalid, the total is 0, and
    // without a date the state is unknown.
    void ddccUndefinedValuesReadAsAbsent()
    {
        DdccSpec spec;
        spec.legacy = true;
        spec.undefinedValues = true;
        const auto cert = vaccinationOf(ddccVaccination(spec));
        QCOMPARE(cert.name(), QStringLiteral("Aulo Agerio"));
        QVERIFY(!cert.date().isValid());
        QCOMPARE(cert.dose(), 1);
        QCOMPARE(cert.totalDoses(), 0);
        QCOMPARE(cert.vaccinationState(), OrvoVaccinationCertificate::VaccinationStateUnknown);
    }

    // Rows are added to the table of the test function being prepared, so calling the other _data
    // slot directly fills the table of ddccTestFields().
    void ddccTestFields_data() { ddccVaccinationFields_data(); }

    void ddccTestFields()
    {
        QFETCH(DdccSpec, spec);
        const auto cert = testOf(ddccTest(spec));
        QCOMPARE(cert.name(), QStringLiteral("Aulo Agerio"));
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.testType(), QStringLiteral("SARS-CoV-2 Ag rapid test"));
        QCOMPARE(cert.sampleTime(), QDateTime(QDate(2021, 6, 20), QTime(8, 0), Qt::UTC));
        QCOMPARE(cert.result(), OrvoTestCertificate::Negative);
        // The result was recognised as negative, so no separate result text is kept beside the
        // enum value.
        QCOMPARE(cert.resultString(), QString());
        QCOMPARE(cert.testCenter(), QStringLiteral("Changi Test Centre"));
        QCOMPARE(cert.country(), QStringLiteral("SG"));
        QCOMPARE(cert.certificateId(), QStringLiteral("US111222333444555666"));
        // The antigen test must not be taken for a nucleic acid test; icaoTest() covers the
        // opposite case with a PCR test.
        QVERIFY(!cert.isNucleicAcidTest());
    }

    // Each row adds sub-claims to the default ICVP, which is itself sub-claim -6. The number in
    // the expected message includes it: one added sub-claim makes 2, two make 3.
    void subClaims_data()
    {
        QTest::addColumn<QCborMap>("others");
        QTest::addColumn<QString>("vaccine");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("log");
        const QCborMap eu = Fixtures::vaccinationObject({});
        // The EU vaccine's name in place of STAMARIL shows which of the two was chosen.
        QTest::newRow("The EU certificate wins") << QCborMap { { 1, eu } } << "Comirnaty" << QString()
                                                 << "The certificate holds 2 sub-claims; showing the EU certificate";
        const QString link = QStringLiteral("vhlink:/eyJ1cmwiOiJodHRwczovL2V4YW1wbGUub3JnIn0");
        QTest::newRow("A health link is kept beside the ICVP")
            << QCborMap { { 5, link } } << "STAMARIL" << link
            << "The certificate holds 2 sub-claims; showing sub-claim -6";
        // Here the EU sub-claim has a number where its list of vaccinations belongs. Precedence
        // goes to an EU certificate that can be read, not to the mere presence of its key, so the
        // ICVP is shown.
        QTest::newRow("An EU certificate that does not read is passed over")
            << QCborMap { { 1, QCborMap { { QStringLiteral("v"), 7 } } } } << "STAMARIL" << QString()
            << "The certificate holds 2 sub-claims; showing sub-claim -6";
        // Neither added entry gives a certificate, but both are counted in the message, hence 3.
        QTest::newRow("Unknown sub-claims are passed over")
            << QCborMap { { 7, QCborMap { { QStringLiteral("x"), 1 } } },
                          { 3, QCborMap { { QStringLiteral("name"), 1 } } } }
            << "STAMARIL" << QString() << "The certificate holds 3 sub-claims; showing sub-claim -6";
    }

    void subClaims()
    {
        QFETCH(QCborMap, others);
        QFETCH(QString, log);
        IcvpSpec spec;
        spec.otherSubClaims = others;
        // The expected message must be announced before the code is parsed. Qt Test fails the row
        // if the message does not arrive with exactly this text, so this line checks the choice as
        // well as silencing the log.
        QTest::ignoreMessage(QtInfoMsg, log.toUtf8().constData());
        const auto cert = vaccinationOf(icvp(spec));
        QTEST(cert.vaccine(), "vaccine");
        QTEST(cert.vhlLink(), "link");
    }

    // An unknown key gives UnknownSignature, while a signer that is known but not entitled gives
    // InvalidSignature, the same as altered data. The spec is reset between cases so that each row
    // has a single cause.
    void hcertSignatures_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("state");
        QTest::newRow("ICVP, valid") << icvp() << int(OrvoHealthCertificate::ValidSignature);
        IcvpSpec spec;
        spec.signing.tamper = true;
        QTest::newRow("ICVP, tampered") << icvp(spec) << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.signing.kid = QByteArray("unknown!");
        QTest::newRow("ICVP, unknown key") << icvp(spec) << int(OrvoHealthCertificate::UnknownSignature);
        spec = {};
        spec.signing.keyUsage = KeyUsage::Test;
        QTest::newRow("ICVP, signer for tests only") << icvp(spec) << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.signing.signerValidity = SignerValidity::Expired;
        QTest::newRow("ICVP, signer expired when it was issued")
            << icvp(spec) << int(OrvoHealthCertificate::InvalidSignature);
        DdccSpec ddcc;
        QTest::newRow("DDCC:VS, valid") << ddccVaccination(ddcc) << int(OrvoHealthCertificate::ValidSignature);
        QTest::newRow("DDCC:TR, valid") << ddccTest(ddcc) << int(OrvoHealthCertificate::ValidSignature);
        ddcc.signing.tamper = true;
        QTest::newRow("DDCC:TR, tampered") << ddccTest(ddcc) << int(OrvoHealthCertificate::InvalidSignature);
        ddcc = {};
        ddcc.signing.keyUsage = KeyUsage::Test;
        // The same signer, meant for tests only, is accepted for a test result and refused for a
        // vaccination, as the next row shows. The kind of certificate therefore has to be known
        // when the signature is judged.
        QTest::newRow("DDCC:TR, signer for tests") << ddccTest(ddcc) << int(OrvoHealthCertificate::ValidSignature);
        QTest::newRow("DDCC:VS, signer for tests only")
            << ddccVaccination(ddcc) << int(OrvoHealthCertificate::InvalidSignature);
    }

    void hcertSignatures()
    {
        QFETCH(QByteArray, payload);
        QTEST(signatureOf(payload), "state");
    }

    // A card may list several products with several doses each. The certificate shows one of them,
    // the latest, and takes country, batch and vaccine from that same dose.
    void icaoVaccination()
    {
        const QByteArray payload = icao();
        const auto cert = vaccinationOf(payload);
        QCOMPARE(cert.name(), QStringLiteral("John B. Anyperson"));
        QCOMPARE(cert.dateOfBirth(), QDate(1951, 1, 20));
        QCOMPARE(cert.certificateId(), QStringLiteral("U32870"));
        QCOMPARE(cert.certificateIssuer(), QStringLiteral("JPN"));
        // The latest dose of the latest product; three doses given in all.
        QCOMPARE(cert.date(), QDate(2021, 9, 1));
        QCOMPARE(cert.vaccine(), QStringLiteral("Spikevax"));
        QCOMPARE(cert.country(), QStringLiteral("AU"));
        QCOMPARE(cert.batch(), QStringLiteral("MOD-3"));
        QCOMPARE(cert.dose(), 3);
        // The card does not say how many doses are needed, so the total stays 0 although the third
        // dose is shown.
        QCOMPARE(cert.totalDoses(), 0);
        QCOMPARE(cert.disease(), QStringLiteral("COVID-19"));
        QCOMPARE(cert.vaccineType(), QStringLiteral("COVID-19 vaccines"));
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QVERIFY2(!cert.signerName().isEmpty(), "the barcode signer is named");
        QCOMPARE(cert.rawData(), payload);
    }

    // The dose number has to cover both the highest "seq" and the number of doses listed. One dose
    // with seq 3 gives 3; two doses without seq give 2.
    void icaoDoseCount_data()
    {
        QTest::addColumn<QJsonArray>("doses");
        QTest::addColumn<int>("dose");
        QTest::addColumn<QDate>("date");
        auto dose = [](const char *date, int seq) {
            return QJsonObject { { QStringLiteral("dvc"), QLatin1String(date) }, { QStringLiteral("seq"), seq } };
        };
        QTest::newRow("Dose numbers beyond the listed doses count")
            << QJsonArray { dose("2021-05-01", 3) } << 3 << QDate(2021, 5, 1);
        QTest::newRow("Listed doses without numbers count")
            << QJsonArray { QJsonObject { { QStringLiteral("dvc"), QStringLiteral("2021-01-01") } },
                            QJsonObject { { QStringLiteral("dvc"), QStringLiteral("2021-02-01") } } }
            << 2 << QDate(2021, 2, 1);
        // The newer dose is listed first, so taking the last entry would give January and dose 1
        // instead of June and dose 2.
        QTest::newRow("The latest date wins over the order")
            << QJsonArray { dose("2021-06-01", 2), dose("2021-01-01", 1) } << 2 << QDate(2021, 6, 1);
    }

    void icaoDoseCount()
    {
        QFETCH(QJsonArray, doses);
        QJsonObject data = icaoData();
        // toObject() returns a copy, so the changed message has to be inserted into the data again
        // before the code is built.
        QJsonObject msg = data.value(QStringLiteral("msg")).toObject();
        msg.insert(QStringLiteral("ve"),
                   QJsonArray { QJsonObject { { QStringLiteral("nam"), QStringLiteral("X") },
                                              { QStringLiteral("vd"), doses } } });
        data.insert(QStringLiteral("msg"), msg);
        const auto cert = vaccinationOf(icaoFromData(data));
        QTEST(cert.dose(), "dose");
        QTEST(cert.date(), "date");
        // A valid state confirms that the code was signed over the changed data, so the row tests
        // the counting on a properly sealed card.
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
    }

    void icaoTest()
    {
        IcaoSpec spec;
        spec.test = true;
        // Umlauts and the slash can be spelled in more than one way in JSON, for instance with an
        // escape. The valid signature below therefore also checks that the signed text is rebuilt
        // exactly.
        spec.name = QStringLiteral("Jürgen Ümlaut/Test");
        const QByteArray payload = icao(spec);
        const auto cert = testOf(payload);
        QCOMPARE(cert.name(), spec.name);
        QCOMPARE(cert.certificateId(), QStringLiteral("U01932"));
        QCOMPARE(cert.testCenter(), QStringLiteral("ABC General Hospital"));
        QCOMPARE(cert.country(), QStringLiteral("JP"));
        QCOMPARE(cert.sampleTime(), QDateTime(QDate(2021, 2, 15), QTime(4, 0), Qt::UTC));
        QCOMPARE(cert.certificateIssueDate(), QDateTime(QDate(2021, 2, 17), QTime(6, 0), Qt::UTC));
        QCOMPARE(cert.testType(), QStringLiteral("molecular(PCR)"));
        QVERIFY(cert.isNucleicAcidTest());
        QCOMPARE(cert.result(), OrvoTestCertificate::Negative);
        QCOMPARE(cert.signatureState(), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(cert.rawData(), payload);
    }

    // UnknownSignature is expected where the signer cannot be traced to an accepted CA,
    // InvalidSignature where the seal is broken or the signer was not entitled to make it. Keep
    // the two apart when adding rows.
    void icaoSignatures_data()
    {
        QTest::addColumn<IcaoSpec>("spec");
        QTest::addColumn<int>("state");
        QTest::newRow("Valid") << IcaoSpec {} << int(OrvoHealthCertificate::ValidSignature);
        IcaoSpec spec;
        spec.tamper = true;
        QTest::newRow("Tampered") << spec << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.wrongCertificate = true;
        QTest::newRow("Signature fails with its own certificate")
            << spec << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.signer = IcaoSigner::OtherCa;
        QTest::newRow("Signer of a CA not in the trust folders")
            << spec << int(OrvoHealthCertificate::UnknownSignature);
        // Only the signer is replaced from here to the health usage row; everything else in the
        // spec still has its default.
        spec.signer = IcaoSigner::ExpiredCa;
        QTest::newRow("CA expired when it issued the signer") << spec << int(OrvoHealthCertificate::UnknownSignature);
        spec.signer = IcaoSigner::ForgedChain;
        QTest::newRow("Signer naming the trusted CA, signed by another key")
            << spec << int(OrvoHealthCertificate::UnknownSignature);
        spec.signer = IcaoSigner::NoHealthUsage;
        QTest::newRow("Signer without the health key usage") << spec << int(OrvoHealthCertificate::UnknownSignature);
        spec = {};
        spec.test = true;
        spec.tamper = true;
        QTest::newRow("Test, tampered") << spec << int(OrvoHealthCertificate::InvalidSignature);
        // A signer speaks only for its own state and its CA's, and only while it is valid.
        spec = {};
        spec.country = QStringLiteral("DEU");
        QTest::newRow("Header names another state than signer and CA")
            << spec << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.signer = IcaoSigner::ForeignSigner;
        QTest::newRow("Signer of another state than the header")
            << spec << int(OrvoHealthCertificate::InvalidSignature);
        // The foreign signer from the row above is kept on purpose. The header now names the
        // signer's own state, so the CA's state is the only one left that disagrees, and that
        // alone must fail the signature.
        spec.country = QStringLiteral("FRA");
        QTest::newRow("Signer and header of another state than the CA")
            << spec << int(OrvoHealthCertificate::InvalidSignature);
        spec = {};
        spec.signer = IcaoSigner::ExpiredSigner;
        QTest::newRow("Signer expired before the latest dose") << spec << int(OrvoHealthCertificate::InvalidSignature);
        // The expired signer is kept and only the kind of certificate changes. A test has no dose,
        // so the signer's validity is measured against the date of the result.
        spec.test = true;
        QTest::newRow("Test, signer expired before the result") << spec << int(OrvoHealthCertificate::InvalidSignature);
        // Cards were often sealed months after the last dose, by a signer made since.
        spec = {};
        spec.signer = IcaoSigner::LaterSigner;
        QTest::newRow("Signer issued after the latest dose") << spec << int(OrvoHealthCertificate::ValidSignature);
    }

    void icaoSignatures()
    {
        QFETCH(IcaoSpec, spec);
        QTEST(signatureOf(icao(spec)), "state");
    }

    // The code carries its signer's certificate, but without the CA in the store that certificate
    // proves nothing, so the result is unknown and not valid.
    void icaoWithoutItsCa()
    {
        const QByteArray payload = icao();
        TrustStore::instance().clear();
        QCOMPARE(signatureOf(payload), int(OrvoHealthCertificate::UnknownSignature));
        // Refills the store for the functions below. Qt Test runs them in the order of declaration
        // and does not call initTestCase() again by itself; hostileInput(), for one, needs the
        // signers back.
        initTestCase();
    }

    void icaoSharedLayoutSamples_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("Vaccination") << "ddcc-vaccination_example.json" << int(OrvoHealthCertificate::Vaccination)
                                     << "John B. Anyperson";
        QTest::newRow("Test") << "ddcc-testing_example.json" << int(OrvoHealthCertificate::Test)
                              << "James T. Anyperson";
    }

    // Public layout samples whose signature was cut short: they read, and their signature fails.
    void icaoSharedLayoutSamples()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        // The directory macro has to expand to a string literal, as it is joined with the path at
        // compile time.
        QFile sample(QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/gdhcn/icao/") + file);
        QVERIFY2(sample.open(QIODevice::ReadOnly), qPrintable(sample.fileName()));
        const QByteArray payload = sample.readAll();
        const QVariant record = OrvoHealthCertificateParser::parse(payload);
        if (type == OrvoHealthCertificate::Vaccination) {
            const auto cert = record.value<OrvoVaccinationCertificate>();
            QCOMPARE(cert.date(), QDate(2021, 1, 29));
            QCOMPARE(cert.dose(), 2);
            QCOMPARE(cert.country(), QStringLiteral("UTO"));
        } else {
            QCOMPARE(record.value<OrvoTestCertificate>().country(), QStringLiteral("JP"));
        }
        QCOMPARE(signatureOf(payload), int(OrvoHealthCertificate::InvalidSignature));
        // value() returns a default-constructed certificate when the record holds the other type,
        // so one of the two names is empty and the sum is the real one. The QString around it
        // gives QTEST a plain string to compare, also when + returns a string builder.
        QTEST(QString(record.value<OrvoVaccinationCertificate>().name() + record.value<OrvoTestCertificate>().name()),
              "name");
    }

    // Covers each layout and kind, including the older DDCC layout with undefined values, which
    // must survive being stored and read again.
    void rawDataRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("ICVP") << icvp();
        QTest::newRow("DDCC:VS") << ddccVaccination();
        QTest::newRow("DDCC:TR") << ddccTest();
        DdccSpec legacy;
        legacy.legacy = true;
        legacy.undefinedValues = true;
        QTest::newRow("DDCC, older layout") << ddccVaccination(legacy);
        QTest::newRow("ICAO vaccination") << icao();
        IcaoSpec test;
        test.test = true;
        QTest::newRow("ICAO test") << icao(test);
    }

    // Parsing a certificate's raw data again must give an equal certificate, since otherwise a
    // stored one would change on reload.
    void rawDataRoundTrips()
    {
        QFETCH(QByteArray, payload);
        // The added line break stands for input read from a file. The last comparison expects the
        // payload without it, so surrounding whitespace must not end up in the raw data.
        const QVariant first = OrvoHealthCertificateParser::parse(payload + "\n");
        QVERIFY(first.isValid());
        // Only the type actually held contributes raw data; the other certificate is
        // default-constructed and adds nothing. The comparisons below use the same property to
        // handle both types without a branch.
        const QVariant again = OrvoHealthCertificateParser::parse(first.value<OrvoVaccinationCertificate>().rawData()
                                                                  + first.value<OrvoTestCertificate>().rawData());
        QCOMPARE(again.userType(), first.userType());
        QVERIFY(again.value<OrvoVaccinationCertificate>() == first.value<OrvoVaccinationCertificate>());
        QVERIFY(again.value<OrvoTestCertificate>() == first.value<OrvoTestCertificate>());
        QCOMPARE(OrvoHealthCertificate::relevantUntil(again), OrvoHealthCertificate::relevantUntil(first));
        QCOMPARE(first.value<OrvoVaccinationCertificate>().rawData() + first.value<OrvoTestCertificate>().rawData(),
                 payload);
    }

    // Rows with -1 are inputs that must not yield a certificate at all. The others still read, but
    // their signature must be invalid. A replace() that finds nothing would leave the good code
    // unchanged and so fail its row, which means the search texts have to match the fixture's
    // spacing exactly.
    void hostileInput_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("state");
        const QByteArray good = icao();
        QTest::newRow("Truncated JSON") << good.left(good.size() / 2) << -1;
        // The brackets are balanced and the header names a real kind, so the depth of 3000 arrays
        // is what has to get this refused.
        QTest::newRow("JSON nested too deep") << QByteArray("{\"data\":{\"hdr\":{\"t\":\"icao.vacc\"},\"msg\":")
                + QByteArray(3000, '[') + QByteArray(3000, ']')
                + "},\"sig\":{}}" << -1;
        // Flat and well-formed, with 3001 empty objects in one list: this reaches a limit on the
        // number of values, not on the depth.
        QByteArray many = "{\"data\":{\"hdr\":{\"t\":\"icao.vacc\"},\"msg\":{\"ve\":[";
        for (int i = 0; i < 3000; ++i) {
            many += "{},";
        }
        many += "{}]}},\"sig\":{}}";
        QTest::newRow("Too many values") << many << -1;
        // Parsers disagree on which of two equal keys counts, so signed data with a duplicate must
        // not pass as valid even though the card can still be read.
        QTest::newRow("Duplicate key in the signed data")
            << QByteArray(good).replace("\"hdr\": {", "\"hdr\": {\"v\": 2, ")
            << int(OrvoHealthCertificate::InvalidSignature);
        QTest::newRow("Signature not base64url") << QByteArray(good).replace("\"sigvl\":\"", "\"sigvl\":\"*")
                                                 << int(OrvoHealthCertificate::InvalidSignature);
        // Four more base64 characters keep the text decodable, so the failure comes from the
        // certificate's bytes and not from its encoding.
        QTest::newRow("Certificate garbage")
            << QByteArray(good).replace("\"cer\":\"", "\"cer\":\"AAAA") << int(OrvoHealthCertificate::InvalidSignature);
        QTest::newRow("Another algorithm")
            << QByteArray(good).replace("\"ES256\"", "\"ES384\"") << int(OrvoHealthCertificate::InvalidSignature);
        QTest::newRow("No message") << QByteArray("{\"data\":{\"hdr\":{\"t\":\"icao.vacc\"}},\"sig\":{}}") << -1;
        QTest::newRow("Another kind of seal") << QByteArray(good).replace("icao.vacc", "icao.visa") << -1;
        // The bytes 0xFF and 0xFE never occur in UTF-8. The escape ends before the "n", which is
        // not a hexadecimal digit, so the name keeps its length of four bytes.
        QTest::newRow("Invalid UTF-8") << QByteArray(good).replace("John", "J\xff\xfen") << -1;
        QTest::newRow("A vaccination without doses")
            << QByteArray("{\"data\":{\"hdr\":{\"t\":\"icao.vacc\"},\"msg\":{\"ve\":[{\"vd\":[]}]}},\"sig\":{}}") << -1;
        QTest::newRow("ICVP without its vaccination")
            << Fixtures::fromClaims(QCborMap { { -260, QCborMap { { -6, QCborMap { { QStringLiteral("n"), 1 } } } } } })
            << -1;
        // Each entry is a small valid map with a date, so the row is refused for the length of the
        // list. The count of 100 has to stay above what the parser accepts.
        QCborArray vaccinations;
        for (int i = 0; i < 100; ++i) {
            vaccinations.append(QCborMap { { QStringLiteral("dt"), QStringLiteral("2024-01-01") } });
        }
        const QCborMap tooMany { { QStringLiteral("v"), vaccinations } };
        QTest::newRow("ICVP with a list of too many vaccinations")
            << Fixtures::fromClaims(QCborMap { { -260, QCborMap { { -6, tooMany } } } }) << -1;
        // The keys of the older top-level layout are present, but with a number and an array where
        // data sets belong. Finding the key must not be enough to produce a certificate.
        QTest::newRow("DDCC data set of the wrong types") << Fixtures::fromClaims(
            QCborMap { { QStringLiteral("vaccine"), 1 }, { QStringLiteral("test"), QCborArray() } })
                                                          << -1;
    }

    void hostileInput()
    {
        QFETCH(QByteArray, payload);
        QTEST(signatureOf(payload), "state");
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file has to be
// included below because the class with Q_OBJECT is declared in a source file.
QTEST_GUILESS_MAIN(WhoTest)

#include "whotest.moc"
