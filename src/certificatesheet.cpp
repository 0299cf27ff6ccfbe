// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesheet.h"

#include "uihelper.h"

#include <country.h>
#include <orvohealthcertificate.h>
#include <orvolocalizedstring.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QDateTime>
#include <QLocale>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace CertificateSheet {

namespace {

// Reads one named field from either form a certificate can take: a QVariantMap of fields, or a
// record whose properties are found through its meta-object. An unknown name, an empty variant or
// a type without a meta-object gives an empty QVariant and no warning. The names are plain
// strings, so renaming a property still compiles and simply leaves its row empty or hidden.
QVariant field(const QVariant &certificate, const char *name)
{
    if (certificate.userType() == QMetaType::QVariantMap) {
        return certificate.toMap().value(QLatin1String(name));
    }
    const QMetaObject *meta = QMetaType::metaObjectForType(certificate.userType());
    const int index = meta ? meta->indexOfProperty(name) : -1;
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(certificate.constData());
}

// A missing field gives an empty string, which most callers take as "do not show this row".
QString text(const QVariant &certificate, const char *name)
{
    return field(certificate, name).toString();
}

// The fallback is used when the field is missing or does not convert to an integer. Callers that
// compare with an enumerator pass -1, so that a missing field is not taken for an enumerator whose
// value is 0.
int number(const QVariant &certificate, const char *name, int fallback = 0)
{
    bool ok = false;
    const int value = field(certificate, name).toInt(&ok);
    return ok ? value : fallback;
}

// An invalid date becomes an empty string, so callers can format first and decide separately
// whether to show the row.
QString shortDate(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, UiHelper::shortDateFormat()) : QString();
}

// The time is converted to the local zone before formatting, so the day shown can differ from the
// day in the stored value.
QString shortDateTime(const QDateTime &time)
{
    return time.isValid() ? QLocale().toString(time.toLocalTime(), UiHelper::shortDateTimeFormat()) : QString();
}

// As the sheets do: a date counts from the start of its day.
double daysTo(const QDate &from, const QDateTime &to)
{
    return double(from.startOfDay().msecsTo(to)) / (1000.0 * 60 * 60 * 24);
}

// The text itself is the lookup key, in the context "value set". Empty text is returned as it is
// and never looked up.
QString valueSet(const QString &value)
{
    return value.isEmpty() ? value : OrvoLocalizedString::translate("value set", value.toUtf8().constData());
}

// Paper carries no flags: a colour emoji font cannot be embedded as outlines.
QString countryText(const QString &code)
{
    return UiHelper::isolated(LocaleData::Country::fromAlpha2(code).name());
}

// Collects the rows in the order they are added, so the order of calls in the functions below is
// the order on the sheet.
class Sheet
{
public:
    // Keeps a reference, not a copy: the certificate has to outlive the Sheet. rows() meets this,
    // as its Sheet is local to the call.
    explicit Sheet(const QVariant &certificate)
        : c(certificate)
    { }

    // Row is filled by position here and in row(), so the order of its members in the header must
    // not change alone.
    void section(const QString &label) { rows.append({ true, label, QString(), Tone::Normal, false }); }
    // Hidden rows are dropped here, so callers can pass the condition along with the value. The
    // value is worked out even if the row is then dropped.
    void row(const QString &label, const QString &value, bool shown = true, Tone tone = Tone::Normal, bool bold = false)
    {
        if (shown) {
            rows.append({ false, label, value, tone, bold });
        }
    }
    // For optional text. The test is made on the raw value, before isolated() has worked on it.
    void isolatedRow(const QString &label, const char *name)
    {
        const QString value = text(c, name);
        row(label, UiHelper::isolated(value), !value.isEmpty());
    }
    // A missing or unreadable date leaves out the whole row, label included.
    void dateRow(const QString &label, const char *name)
    {
        const QDate date = field(c, name).toDate();
        row(label, shortDate(date), date.isValid());
    }

    const QVariant &c;
    QVector<Row> rows;
};

// Only vaccination sheets ask for the nationality. The name row is added even when the name is
// empty.
void person(Sheet &s, bool withNationality)
{
    s.section(i18n("Person"));
    s.row(i18n("Name:"), UiHelper::isolated(text(s.c, "name")));
    s.dateRow(i18n("Date of birth:"), "dateOfBirth");
    if (withNationality) {
        // Exactly two capital letters are taken as a country code and replaced by the country's
        // name. Anything else, such as "de" or "Germany", is shown as it was given.
        static const QRegularExpression code(QStringLiteral("^[A-Z]{2}$"));
        const QString nationality = text(s.c, "nationality");
        s.row(i18n("Nationality:"),
              code.match(nationality).hasMatch() ? countryText(nationality) : UiHelper::isolated(nationality),
              !nationality.isEmpty());
    }
}

// The numbers and states read here decide the colours: a dose that completes the series is
// Positive, one that does not is Neutral.
void vaccination(Sheet &s, const QDateTime &now)
{
    const QVariant &c = s.c;
    s.section(i18n("Vaccination"));
    const QDate date = field(c, "date").toDate();
    if (date.isValid()) {
        // Counts whole days from the start of the vaccination day. With a date of 1 May and now at
        // noon on 3 May, 2.5 is cut to 2, giving "2 days ago". On the day itself, or for a future
        // date, the result is 0 or less and the date stands alone.
        const int days = int(std::trunc(daysTo(date, now)));
        const bool tooRecent = number(c, "vaccinationState", -1) == OrvoVaccinationCertificate::VaccinationTooRecent;
        s.row(i18n("Date:"),
              days > 0 ? i18np("%2 (%1 day ago)", "%2 (%1 days ago)", days, shortDate(date)) : shortDate(date), true,
              tooRecent ? Tone::Neutral : Tone::Positive, true);
    }
    s.isolatedRow(i18n("Disease:"), "disease");
    const QString type = text(c, "vaccineType");
    s.row(i18n("Type:"), UiHelper::isolated(valueSet(type)), !type.isEmpty());
    s.isolatedRow(i18n("Vaccine:"), "vaccine");
    s.isolatedRow(i18n("Manufacturer:"), "manufacturer");
    const int dose = number(c, "dose");
    const int total = number(c, "totalDoses");
    // Dose 1 of 2 reads "1/2" and is Neutral, 2 of 2 is Positive. Without a total the dose is
    // shown alone, and since it is not below 0 it is Positive. A dose of 0 or a missing one hides
    // the row.
    s.row(i18n("Dose:"), total > 0 ? i18n("%1/%2", dose, total) : OrvoLocalizedString::number(qlonglong(dose)),
          dose > 0, dose < total ? Tone::Neutral : Tone::Positive, true);
    const QString country = text(c, "country");
    s.row(i18n("Country:"), countryText(country), !country.isEmpty());
    // A dose given as text has its own field and does not depend on the numeric row above.
    s.isolatedRow(i18n("Dose:"), "doseText");
    s.isolatedRow(i18n("Batch:"), "batch");
    s.dateRow(i18n("Valid from:"), "validFrom");
    s.dateRow(i18n("Valid until:"), "validUntil");
    s.isolatedRow(i18n("Health link:"), "vhlLink");
}

// Unlike a vaccination's date, the date row here carries no count of days; only its colour tells
// the age.
void test(Sheet &s, const QDateTime &now)
{
    const QVariant &c = s.c;
    s.section(i18n("Test"));
    const QDate date = field(c, "date").toDate();
    // The colour changes at the start of the second day after the test: for a test dated 1 May,
    // from 3 May 00:00. An invalid date hides the row.
    s.row(i18n("Date:"), shortDate(date), date.isValid(), daysTo(date, now) >= 2 ? Tone::Neutral : Tone::Normal);
    s.isolatedRow(i18n("Disease:"), "disease");
    const QString type = text(c, "testType");
    s.row(i18n("Type:"), UiHelper::isolated(valueSet(type)), !type.isEmpty());
    s.isolatedRow(i18n("Test:"), "testName");
    const int result = number(c, "result", -1);
    QString resultText = text(c, "resultString");
    // A result given as text wins over the enumerator for the wording, but the colour below still
    // comes from the enumerator. With neither, the row is shown with an empty value.
    if (!resultText.isEmpty()) {
        resultText = UiHelper::isolated(valueSet(resultText));
    } else if (result == OrvoTestCertificate::Positive) {
        resultText = i18nc("test result", "Positive");
    } else if (result == OrvoTestCertificate::Negative) {
        resultText = i18nc("test result", "Negative");
    }
    s.row(i18n("Result:"), resultText, true, result == OrvoTestCertificate::Positive ? Tone::Negative : Tone::Normal);
    s.isolatedRow(i18n("Test Center:"), "testCenter");
    const QString country = text(c, "country");
    s.row(i18n("Country:"), countryText(country), !country.isEmpty());
    s.isolatedRow(i18n("Health link:"), "vhlLink");
}

// These rows are added without a condition, so a missing value leaves its label on the sheet with
// nothing beside it.
void recovery(Sheet &s, const QDateTime &now)
{
    const QVariant &c = s.c;
    s.section(i18n("Recovery"));
    s.row(i18n("Positive test:"), shortDate(field(c, "dateOfPositiveTest").toDate()));
    s.row(i18n("Disease:"), UiHelper::isolated(text(c, "disease")));
    s.row(i18n("Valid from:"), shortDate(field(c, "validFrom").toDate()));
    const QDate until = field(c, "validUntil").toDate();
    // The last day still counts as valid. With 10 May as the end, the row turns Negative at 11 May
    // 00:00.
    s.row(i18n("Valid until:"), shortDate(until), true,
          until.isValid() && until.addDays(1).startOfDay() <= now ? Tone::Negative : Tone::Normal);
}

// Shared by all three kinds and added last. Recovery passes identifierAlways, so its identifier
// row stays even when empty.
void certificateSection(Sheet &s, bool identifierAlways, const QDateTime &now)
{
    const QVariant &c = s.c;
    s.section(i18n("Certificate"));
    s.isolatedRow(i18n("Issuer:"), "certificateIssuer");
    const QString id = text(c, "certificateId");
    s.row(i18n("Identifier:"), UiHelper::isolated(id), identifierAlways || !id.isEmpty());
    const QDateTime issued = field(c, "certificateIssueDate").toDateTime();
    s.row(i18n("Issued:"), shortDateTime(issued), issued.isValid());
    const QDateTime expires = field(c, "certificateExpiryDate").toDateTime();
    // Expiry is a moment, not a day: the row turns Negative as soon as that time has passed.
    s.row(i18n("Expires:"), shortDateTime(expires), expires.isValid(),
          expires.isValid() && expires < now ? Tone::Negative : Tone::Normal);

    // A missing state counts as unchecked. Unchecked and pending signatures say nothing yet, so
    // the function ends here and the signer row is left out too.
    const int state = number(c, "signatureState", OrvoHealthCertificate::UncheckedSignature);
    if (state == OrvoHealthCertificate::UncheckedSignature || state == OrvoHealthCertificate::PendingSignature) {
        return;
    }
    QString signature;
    Tone tone = Tone::Negative;
    // Only a valid signature is Positive and an unknown one Neutral. Every state not named here
    // falls to the last branch and is shown as invalid.
    if (state == OrvoHealthCertificate::ValidSignature) {
        signature = i18n("Valid signature");
        tone = Tone::Positive;
    } else if (state == OrvoHealthCertificate::UnknownSignature) {
        signature = i18n("Unknown signature (no trusted key for this issuer)");
        tone = Tone::Neutral;
    } else {
        signature = i18n("Invalid signature");
    }
    s.row(i18n("Signature:"), signature, true, tone);
    const QString signer = text(c, "signerName");
    // Under the state, without a label of its own, as the sheet shows it.
    s.row(QString(), i18n("Signed by %1", UiHelper::isolated(signer)), !signer.isEmpty());
}

} // namespace

// A missing or unknown type matches no case and gives an empty list.
QVector<Row> rows(const QVariant &certificate)
{
    Sheet sheet(certificate);
    // Taken once, so that all rows of a sheet are judged at the same moment.
    const QDateTime now = UiHelper::now();
    switch (number(certificate, "type", -1)) {
    case OrvoHealthCertificate::Vaccination:
        person(sheet, true);
        vaccination(sheet, now);
        certificateSection(sheet, false, now);
        break;
    case OrvoHealthCertificate::Test:
        person(sheet, false);
        test(sheet, now);
        certificateSection(sheet, false, now);
        break;
    case OrvoHealthCertificate::Recovery:
        person(sheet, false);
        recovery(sheet, now);
        certificateSection(sheet, true, now);
        break;
    }
    return sheet.rows;
}

// Empty for a missing or unknown type, the same cases in which rows() is empty.
QString kindText(const QVariant &certificate)
{
    switch (number(certificate, "type", -1)) {
    case OrvoHealthCertificate::Vaccination:
        return i18n("Vaccination certificate");
    case OrvoHealthCertificate::Test:
        return i18n("Test certificate");
    case OrvoHealthCertificate::Recovery:
        return i18n("Recovery certificate");
    }
    return QString();
}

// Uses the same type switch as rows() and kindText(); a new kind of certificate needs a case in
// each of them.
QString heading(const QVariant &certificate)
{
    switch (number(certificate, "type", -1)) {
    case OrvoHealthCertificate::Vaccination: {
        const QString disease = text(certificate, "disease");
        // The vaccine's name stands in when no disease is given.
        const QString what = UiHelper::isolated(disease.isEmpty() ? text(certificate, "vaccine") : disease);
        const int dose = number(certificate, "dose");
        const int total = number(certificate, "totalDoses");
        // Some schemes give no number of doses in the series.
        if (total > 0) {
            return i18n("Vaccination %1 (%2/%3)", what, dose, total);
        }
        // Dose 3 without a total reads "(dose 3)"; with neither number the heading ends after the
        // name.
        if (dose > 0) {
            return i18n("Vaccination %1 (dose %2)", what, dose);
        }
        return i18n("Vaccination %1", what);
    }
    case OrvoHealthCertificate::Test:
        return i18n("Test %1", UiHelper::isolated(text(certificate, "disease")));
    case OrvoHealthCertificate::Recovery:
        return i18n("Recovery %1", UiHelper::isolated(text(certificate, "disease")));
    }
    return QString();
}

} // namespace CertificateSheet
