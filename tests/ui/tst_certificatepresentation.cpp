// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatepresentation.h"
#include "uihelper.h"

#include <orvohealthcertificate.h>
#include <orvohealthcertificateclock.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QHash>
#include <QLocale>
#include <QTest>

// The state line beside the code: the words a checker reads, first what makes a certificate void.
class TestCertificatePresentation : public QObject
{
    Q_OBJECT

private:
    // Noon in local time, since the expected texts spell out local hours and dates. The ages in
    // stateLine_data() are offsets from this moment, so changing it means recalculating those
    // texts.
    const QDateTime m_now = QDateTime(QDate(2021, 6, 15), QTime(12, 0), Qt::LocalTime);

    // Builds the smallest map the vaccination rows need: second dose, given five days before
    // m_now, with a valid signature, so that nothing but the state decides the outcome. Entries in
    // more are added last and win.
    static QVariantMap vaccination(int state, const QVariantMap &more = {})
    {
        QVariantMap map { { QStringLiteral("type"), int(OrvoHealthCertificate::Vaccination) },
                          { QStringLiteral("vaccinationState"), state },
                          { QStringLiteral("dose"), 2 },
                          { QStringLiteral("date"), QDate(2021, 6, 10) },
                          { QStringLiteral("signatureState"), int(OrvoHealthCertificate::ValidSignature) } };
        // Inserting a whole map replaces the values of keys already present, which is how a row
        // swaps the valid signature for another state.
        map.insert(more);
        return map;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected texts use US date order and the 12-hour clock, so the locale of the machine
        // must not show through.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Ages such as "5 hours ago" stay true only while the clock stands still at m_now.
        OrvoHealthCertificateClock::setCurrentDateTime(m_now);
    }

    // The clock is set through a static call and would otherwise stay fixed after the last test.
    void cleanupTestCase() { OrvoHealthCertificateClock::setCurrentDateTime(QDateTime()); }

    // Each row holds a certificate map, the whole expected text and the level. Rows cover the
    // plain states of each type first, then how expiry and signature change the text and level of
    // such a state.
    void stateLine_data()
    {
        QTest::addColumn<QVariantMap>("certificate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");

        // Plain int copies, because the level column is declared as int and a row's values must
        // have exactly the type of their column.
        const int positive = CertificatePresentation::Positive;
        const int neutral = CertificatePresentation::Neutral;
        const int negative = CertificatePresentation::Negative;
        QTest::newRow("fully vaccinated") << vaccination(OrvoVaccinationCertificate::FullyVaccinated)
                                          << QStringLiteral("Fully vaccinated") << positive;
        QTest::newRow("partially vaccinated") << vaccination(OrvoVaccinationCertificate::PartiallyVaccinated)
                                              << QStringLiteral("Partially vaccinated") << neutral;
        // The dose of 6/10 plus 14 days gives 6/24, nine days after m_now. Waiting is neutral, not
        // negative.
        QTest::newRow("too recent: valid 14 days after the dose")
            << vaccination(OrvoVaccinationCertificate::VaccinationTooRecent)
            << QStringLiteral("Too recent: valid from 6/24/2021") << neutral;
        QTest::newRow("vaccination expired")
            << vaccination(OrvoVaccinationCertificate::VaccinationExpired) << QStringLiteral("Expired") << negative;
        QTest::newRow("vaccination state unknown") << vaccination(OrvoVaccinationCertificate::VaccinationStateUnknown)
                                                   << QStringLiteral("Vaccination state unknown") << neutral;

        // Five hours and 59 seconds before noon is 6:59:01. The age is cut to 5 whole hours and
        // the time is shown without its seconds. The map has no date, so the sample time alone
        // sets the age.
        const QVariantMap negativeTest { { QStringLiteral("type"), int(OrvoHealthCertificate::Test) },
                                         { QStringLiteral("result"), int(OrvoTestCertificate::Negative) },
                                         { QStringLiteral("sampleTime"), m_now.addSecs(-5 * 3600 - 59) },
                                         { QStringLiteral("signatureState"),
                                           int(OrvoHealthCertificate::ValidSignature) } };
        QTest::newRow("negative test, its age in whole hours")
            << negativeTest << QStringLiteral("Negative, taken 6/15/2021 6:59 AM (5 hours ago)") << positive;
        // 3630 seconds before noon is 10:59:30, which still counts as one whole hour and needs the
        // singular form.
        QVariantMap hourOldTest = negativeTest;
        hourOldTest.insert(QStringLiteral("sampleTime"), m_now.addSecs(-3600 - 30));
        QTest::newRow("negative test of an hour ago, in the singular")
            << hourOldTest << QStringLiteral("Negative, taken 6/15/2021 10:59 AM (1 hour ago)") << positive;
        // 71 hours back from noon on 6/15 is 1 PM on 6/12. The level has dropped to neutral, but
        // the text still counts hours and names the time. Each row keeps its own copy of the map,
        // so oldTest can be changed again for the next row.
        QVariantMap oldTest = negativeTest;
        oldTest.insert(QStringLiteral("sampleTime"), m_now.addSecs(-71 * 3600));
        QTest::newRow("negative test of 71 hours ago: neutral, still in hours")
            << oldTest << QStringLiteral("Negative, taken 6/12/2021 1:00 PM (71 hours ago)") << neutral;
        // At this age the text counts days and leaves out the date and the time of day.
        oldTest.insert(QStringLiteral("sampleTime"), m_now.addDays(-12));
        QTest::newRow("negative test of 12 days ago, in days")
            << oldTest << QStringLiteral("Negative, taken 12 days ago") << neutral;
        // 400 days before 6/15/2021 is 5/11/2020. Here the date replaces the count of days.
        oldTest.insert(QStringLiteral("sampleTime"), m_now.addDays(-400));
        QTest::newRow("negative test beyond a year, by its date")
            << oldTest << QStringLiteral("Negative, taken 5/11/2020") << neutral;
        // At noon on 6/15 the start of 6/13 is 60 hours back, but the sample of 11 PM only 37. The
        // state line goes by the sample and stays positive, whereas isTestOld() goes by the date
        // when a map has both, as the rows of sheetRules_data() show.
        QVariantMap lateSample = negativeTest;
        lateSample.insert(QStringLiteral("date"), QDate(2021, 6, 13));
        lateSample.insert(QStringLiteral("sampleTime"), QDateTime(QDate(2021, 6, 13), QTime(23, 0), Qt::LocalTime));
        QTest::newRow("negative test of a day 60 hours back, sampled 37 hours ago: judged by its sample")
            << lateSample << QStringLiteral("Negative, taken 6/13/2021 11:00 PM (37 hours ago)") << positive;
        // The sample time is still in the map, yet a positive result is shown without time or age.
        QVariantMap positiveTest = negativeTest;
        positiveTest.insert(QStringLiteral("result"), int(OrvoTestCertificate::Positive));
        QTest::newRow("positive test") << positiveTest << QStringLiteral("Positive") << negative;

        // The last day is m_now's own day, so this row fails if validity ends at the start of that
        // day instead of its end.
        const QVariantMap recovery { { QStringLiteral("type"), int(OrvoHealthCertificate::Recovery) },
                                     { QStringLiteral("validUntil"), QDate(2021, 6, 15) },
                                     { QStringLiteral("signatureState"), int(OrvoHealthCertificate::ValidSignature) } };
        QTest::newRow("recovery valid to the end of today")
            << recovery << QStringLiteral("Valid until 6/15/2021") << positive;
        QVariantMap pastRecovery = recovery;
        pastRecovery.insert(QStringLiteral("validUntil"), QDate(2021, 6, 14));
        QTest::newRow("recovery past its end") << pastRecovery << QStringLiteral("Expired on 6/14/2021") << negative;
        // Both the recovery and its certificate ended on 6/14. Only the certificate's expiry is
        // named, and without its time of day.
        pastRecovery.insert(QStringLiteral("certificateExpiryDate"), m_now.addDays(-1));
        QTest::newRow("recovery and its certificate expired: said once, date only")
            << pastRecovery << QStringLiteral("Certificate expired on 6/14/2021") << negative;

        // The vaccination state is expired too, but a second "Expired" after the certificate's own
        // expiry would add nothing, so it is dropped.
        QTest::newRow("an expired certificate says so first")
            << vaccination(OrvoVaccinationCertificate::VaccinationExpired,
                           { { QStringLiteral("certificateExpiryDate"), m_now.addDays(-1) } })
            << QStringLiteral("Certificate expired on 6/14/2021") << negative;
        // The certificate ran out one minute before m_now while the recovery lasts until the end
        // of the day. Both facts are shown, the expiry first, and the expiry sets the level.
        QVariantMap expiredRecovery = recovery;
        expiredRecovery.insert(QStringLiteral("certificateExpiryDate"), m_now.addSecs(-60));
        QTest::newRow("an expired recovery certificate, still within its validity")
            << expiredRecovery << QStringLiteral("Certificate expired on 6/15/2021 · Valid until 6/15/2021")
            << negative;
        // An invalid signature goes before the state and turns an otherwise positive line
        // negative. The weaker signature states below go after it instead.
        QTest::newRow("an invalid signature says so first")
            << vaccination(OrvoVaccinationCertificate::FullyVaccinated,
                           { { QStringLiteral("signatureState"), int(OrvoHealthCertificate::InvalidSignature) } })
            << QStringLiteral("Invalid signature · Fully vaccinated") << negative;
        // A signature that could not be verified lowers positive to neutral and adds its note at
        // the end.
        QTest::newRow("an unknown signer: never positive")
            << vaccination(OrvoVaccinationCertificate::FullyVaccinated,
                           { { QStringLiteral("signatureState"), int(OrvoHealthCertificate::UnknownSignature) } })
            << QStringLiteral("Fully vaccinated · signature not verified") << neutral;
        QTest::newRow("no signature to check: never positive")
            << vaccination(OrvoVaccinationCertificate::FullyVaccinated,
                           { { QStringLiteral("signatureState"), int(OrvoHealthCertificate::UncheckedSignature) } })
            << QStringLiteral("Fully vaccinated · signature not verified") << neutral;
        // While the check runs, the level is the same as for an unverified signature and only the
        // note differs, so a certificate does not look good before the result is known.
        QTest::newRow("a signature still being checked: never positive, even if it will turn out forged")
            << vaccination(OrvoVaccinationCertificate::FullyVaccinated,
                           { { QStringLiteral("signatureState"), int(OrvoHealthCertificate::PendingSignature) } })
            << QStringLiteral("Fully vaccinated · checking the signature") << neutral;
        // The signature note can lower a level but not raise it: a positive test stays negative
        // here and does not move up to neutral.
        QTest::newRow("an unknown signer of a positive test: negative still")
            << QVariantMap { { QStringLiteral("type"), int(OrvoHealthCertificate::Test) },
                             { QStringLiteral("result"), int(OrvoTestCertificate::Positive) },
                             { QStringLiteral("signatureState"), int(OrvoHealthCertificate::UnknownSignature) } }
            << QStringLiteral("Positive · signature not verified") << negative;
    }

    // Compares text, level and icon in turn. A failed comparison ends the row, so the icon lookup
    // is reached only when the level matches the expected one.
    void stateLine()
    {
        QFETCH(QVariantMap, certificate);
        QFETCH(QString, text);
        QFETCH(int, level);
        const QVariantMap line = CertificatePresentation::stateLine(certificate);
        QCOMPARE(line.value(QStringLiteral("text")).toString(), text);
        QCOMPARE(line.value(QStringLiteral("level")).toInt(), level);
        // Indexed by the level, so the order must follow the numeric values of Positive, Neutral
        // and Negative. A new level needs an entry here as well.
        const char *const icons[] = { "dialog-ok", "dialog-warning", "dialog-error-symbolic" };
        QCOMPARE(line.value(QStringLiteral("icon")).toString(), QString::fromLatin1(icons[level]));
    }

    // The rules the detail sheets colour their rows by, at the instant a sheet gives.
    void sheetRules_data()
    {
        // The rule is given by name and turned into a function by sheetRules(), so one table can
        // serve all three rules.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QVariantMap>("certificate");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("holds");

        const QDate day(2021, 6, 13);
        // The first moment of the day in local time, from which the limits below are counted.
        const QDateTime start = day.startOfDay();
        const QVariantMap dated { { QStringLiteral("date"), day } };
        // This row and the next enclose the limit: one second before 48 hours the test is not old,
        // at exactly 48 hours it is.
        QTest::newRow("A test a second short of 48 hours after the start of its day is not old")
            << QStringLiteral("isTestOld") << dated << start.addSecs(48 * 3600 - 1) << false;
        QTest::newRow("A test 48 hours after the start of its day is old")
            << QStringLiteral("isTestOld") << dated << start.addSecs(48 * 3600) << true;
        // At the instant checked the day began 48 hours ago but the sample is only 25 hours old.
        // The answer is true only if the date takes precedence.
        QTest::newRow("A test counts from its day, not from its sample later that day")
            << QStringLiteral("isTestOld")
            << QVariantMap { { QStringLiteral("date"), day },
                             { QStringLiteral("sampleTime"), QDateTime(day, QTime(23, 0)) } }
            << start.addSecs(48 * 3600) << true;
        // The same sample and instant as in the row above, but with no date to override it: 25
        // hours is under the limit.
        QTest::newRow("A test without a date counts from its sample")
            << QStringLiteral("isTestOld")
            << QVariantMap { { QStringLiteral("sampleTime"), QDateTime(day, QTime(23, 0)) } }
            << start.addSecs(48 * 3600) << false;
        // The date value may also be a QDateTime. Counted from 1 AM only 47 hours have passed,
        // while counting from midnight would give 48 and make the test old.
        QTest::newRow("A date given as a point in time counts from that point")
            << QStringLiteral("isTestOld") << QVariantMap { { QStringLiteral("date"), start.addSecs(3600) } }
            << start.addSecs(48 * 3600) << false;
        // The instant lies a day before the test, so the age is negative and must not count as
        // old.
        QTest::newRow("A test of a later day is not old")
            << QStringLiteral("isTestOld") << dated << start.addDays(-1) << false;
        QTest::newRow("A test without a date is not old")
            << QStringLiteral("isTestOld") << QVariantMap() << start.addDays(9) << false;
        // An invalid instant gives no age to judge, so the rule does not hold.
        QTest::newRow("A test is not old at no instant")
            << QStringLiteral("isTestOld") << dated << QDateTime() << false;

        // The end is a date and includes that whole day, so the change comes at the start of 6/14,
        // not of 6/13.
        const QVariantMap until { { QStringLiteral("validUntil"), day } };
        QTest::newRow("Valid through the last second of its last day")
            << QStringLiteral("isValidityOver") << until << QDateTime(day, QTime(23, 59, 59)) << false;
        QTest::newRow("Over once the day after its last has begun")
            << QStringLiteral("isValidityOver") << until << day.addDays(1).startOfDay() << true;
        QTest::newRow("Never over without an end")
            << QStringLiteral("isValidityOver") << QVariantMap() << start.addDays(9) << false;

        // The expiry is a point in time that still belongs to the validity: equal is not expired,
        // one millisecond later is. The 48-hour limit of isTestOld() works the other way and
        // includes its end.
        const QVariantMap expiring { { QStringLiteral("certificateExpiryDate"), start } };
        QTest::newRow("A certificate expiring now has not yet expired")
            << QStringLiteral("isCertificateExpired") << expiring << start << false;
        QTest::newRow("A certificate expired a millisecond ago")
            << QStringLiteral("isCertificateExpired") << expiring << start.addMSecs(1) << true;
        QTest::newRow("A certificate without an expiry never expires")
            << QStringLiteral("isCertificateExpired") << QVariantMap() << start.addDays(9) << false;
    }

    void sheetRules()
    {
        QFETCH(QString, rule);
        QFETCH(QVariantMap, certificate);
        QFETCH(QDateTime, now);
        QFETCH(bool, holds);
        // The names must match those in sheetRules_data(). An unknown name would make value()
        // return a null function pointer, which the comparison below would then call.
        const QHash<QString, bool (*)(const QVariant &, const QDateTime &)> rules {
            { QStringLiteral("isTestOld"), &CertificatePresentation::isTestOld },
            { QStringLiteral("isValidityOver"), &CertificatePresentation::isValidityOver },
            { QStringLiteral("isCertificateExpired"), &CertificatePresentation::isCertificateExpired },
        };
        QCOMPARE(rules.value(rule)(certificate, now), holds);
    }

    // The date column is a QVariant so that a row can pass a QDate, a QDateTime or nothing at all.
    void daysSince_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");

        const QDate day(2021, 6, 13);
        const QDateTime start = day.startOfDay();
        QTest::newRow("Within its own day: none") << QVariant(day) << start.addSecs(24 * 3600 - 1) << 0;
        QTest::newRow("A whole day after its start: one") << QVariant(day) << start.addDays(1) << 1;
        QTest::newRow("A second short of two days: one") << QVariant(day) << start.addSecs(48 * 3600 - 1) << 1;
        // 252 hours are ten and a half days, and the half is dropped.
        QTest::newRow("Ten and a half days: ten") << QVariant(day) << start.addSecs(10 * 24 * 3600 + 12 * 3600) << 10;
        // 36 hours ahead is minus one and a half days. Cutting toward zero gives -1, where
        // rounding down would give -2.
        QTest::newRow("A day and a half ahead: minus one, toward zero")
            << QVariant(day) << start.addSecs(-36 * 3600) << -1;
        // From noon to the next midnight is 12 hours, so no whole day has passed although the
        // calendar date has changed.
        QTest::newRow("A point in time counts from that point")
            << QVariant(start.addSecs(12 * 3600)) << start.addDays(1) << 0;
        QTest::newRow("Without a date: none") << QVariant() << start << 0;
    }

    void daysSince()
    {
        QFETCH(QVariant, date);
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QVariantMap certificate;
        // For the row without a date the key is left out altogether, rather than stored with an
        // invalid value.
        if (date.isValid()) {
            certificate.insert(QStringLiteral("date"), date);
        }
        QCOMPARE(CertificatePresentation::daysSince(certificate, now), days);
    }

    // Covers a value that holds no map at all and a map whose type stateLine() has no words for.
    // Both must give an empty result, not a line with an empty text.
    void nothingForNoCertificate()
    {
        QVERIFY(CertificatePresentation::stateLine(QVariant()).isEmpty());
        QVERIFY(CertificatePresentation::stateLine(QVariantMap { { QStringLiteral("type"), 7 } }).isEmpty());
    }

    // The locales differ in the order of day, month and year and in whether their usual short
    // format cuts the year to two digits, as en_US does with M/d/yy.
    void fourDigitYears_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << QStringLiteral("en_US");
        QTest::newRow("de_DE") << QStringLiteral("de_DE");
        QTest::newRow("fr_FR") << QStringLiteral("fr_FR");
        QTest::newRow("ja_JP") << QStringLiteral("ja_JP");
    }

    void fourDigitYears()
    {
        QFETCH(QString, locale);
        // Must come before the formats are fetched: they are requested without naming a locale,
        // and QLocale() below takes the default too.
        QLocale::setDefault(QLocale(locale));
        const QString date = QLocale().toString(QDate(1964, 8, 12), UiHelper::shortDateFormat());
        const QString time
            = QLocale().toString(QDateTime(QDate(2022, 6, 1), QTime(10, 0)), UiHelper::shortDateTimeFormat());
        // Restored before the checks, because a failing QVERIFY2 leaves the function at once and
        // would pass the row's locale on to whatever runs next.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // A year cut to "64" does not contain "1964", so the check works whatever the order and
        // separators. The formatted date is printed on failure.
        QVERIFY2(date.contains(QLatin1String("1964")), qPrintable(date));
        QVERIFY2(time.contains(QLatin1String("2022")), qPrintable(time));
    }
};

// Runs with a QCoreApplication only, so no display is needed. Code under test here must not depend
// on a GUI application.
QTEST_GUILESS_MAIN(TestCertificatePresentation)

#include "tst_certificatepresentation.moc"
