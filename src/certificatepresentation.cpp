// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatepresentation.h"

#include "uihelper.h"

#include <orvohealthcertificate.h>
#include <orvolocalizedstring.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QDateTime>
#include <QJSValue>
#include <QLocale>
#include <QMetaProperty>

#include <algorithm>
#include <cmath>

namespace {

// A field of a record (a gadget) or of a map standing in for one.
QVariant field(const QVariant &certificate, const char *name)
{
    // Script objects from Qt Quick arrive wrapped in a QJSValue, which is neither a map nor a
    // gadget and so is unpacked first. In all three forms an absent name gives an invalid
    // QVariant, which the callers turn into their fallback.
    if (certificate.userType() == qMetaTypeId<QJSValue>()) {
        return certificate.value<QJSValue>().property(QLatin1String(name)).toVariant();
    }
    if (certificate.userType() == QMetaType::QVariantMap) {
        return certificate.toMap().value(QLatin1String(name));
    }
    const QMetaObject *meta = QMetaType::metaObjectForType(certificate.userType());
    const int index = meta ? meta->indexOfProperty(name) : -1;
    return index < 0 ? QVariant() : meta->property(index).readOnGadget(certificate.constData());
}

// A missing field and one that does not convert to a number both give the fallback, so a caller
// picks one that means unknown to it.
int intField(const QVariant &certificate, const char *name, int fallback)
{
    bool ok = false;
    const int value = field(certificate, name).toInt(&ok);
    return ok ? value : fallback;
}

QString dateText(const QDate &date)
{
    return QLocale().toString(date, UiHelper::shortDateFormat());
}

// Converted to local time first, so a time stored in UTC is shown by the viewer's clock.
QString dateTimeText(const QDateTime &time)
{
    return QLocale().toString(time.toLocalTime(), UiHelper::shortDateTimeFormat());
}

// The clock behind stateLine and isExpired. The public functions with a parameter called now judge
// by that instead, as the parameter hides this function.
QDateTime now()
{
    return UiHelper::now();
}

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

// A record's date counts from the start of its day; a point in time given for it, as a map of
// fields may, counts as it is.
QDateTime pointInTime(const QVariant &value)
{
    return value.userType() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
}

// One phrase of the state line with its severity; stateLine joins the phrases and keeps the most
// severe level.
struct Part
{
    QString text;
    CertificatePresentation::Level level;
};

// The state is read from the record as it stands and only put into words here; a missing or
// unlisted state ends at the last return.
Part vaccinationPart(const QVariant &certificate)
{
    switch (intField(certificate, "vaccinationState", OrvoVaccinationCertificate::VaccinationStateUnknown)) {
    case OrvoVaccinationCertificate::FullyVaccinated:
        return { i18n("Fully vaccinated"), CertificatePresentation::Positive };
    case OrvoVaccinationCertificate::PartiallyVaccinated:
        return { i18n("Partially vaccinated"), CertificatePresentation::Neutral };
    case OrvoVaccinationCertificate::VaccinationTooRecent: {
        // A completed series counts 14 days after its last dose; a pass without doses from its issue.
        const QDate date = field(certificate, "date").toDate();
        // A last dose on 1 March gives 15 March. The issue time is made local before its date is
        // taken, as the day in UTC can differ from the viewer's.
        const QDate from = date.isValid() && intField(certificate, "dose", 0) > 0
            ? date.addDays(14)
            : field(certificate, "certificateIssueDate").toDateTime().toLocalTime().date();
        return { i18n("Too recent: valid from %1", dateText(from)), CertificatePresentation::Neutral };
    }
    case OrvoVaccinationCertificate::VaccinationExpired:
        return { i18n("Expired"), CertificatePresentation::Negative };
    }
    return { i18n("Vaccination state unknown"), CertificatePresentation::Neutral };
}

// Prefers the opposite field to testStart: the state line gives an age in hours and so needs the
// time of the sample, with the start of the test's date only as a substitute.
QDateTime sampleTime(const QVariant &certificate)
{
    const QDateTime taken = field(certificate, "sampleTime").toDateTime();
    return taken.isValid() ? taken : field(certificate, "date").toDate().startOfDay();
}

// On the sheet a test's age counts from the start of the day the sheet shows; a record without a date
// counts from its sample.
QDateTime testStart(const QVariant &certificate)
{
    const QDateTime date = pointInTime(field(certificate, "date"));
    return date.isValid() ? date : field(certificate, "sampleTime").toDateTime();
}

Part testPart(const QVariant &certificate)
{
    switch (intField(certificate, "result", OrvoTestCertificate::Unknown)) {
    case OrvoTestCertificate::Positive:
        // Result and level are crossed: a Positive result gets the Negative level, and a Negative
        // result is Positive while it is recent.
        return { i18nc("test result", "Positive"), CertificatePresentation::Negative };
    case OrvoTestCertificate::Negative: {
        const QDateTime taken = sampleTime(certificate);
        // A sample time ahead of the clock counts as 0 hours. The fraction is dropped, so 47 hours
        // and 59 minutes are 47 and still under the limit of 48.
        const qint64 hours = std::max<qint64>(0, taken.secsTo(now()) / 3600);
        // Counts local calendar days, not blocks of 24 hours: a sample of 10 May 23:00 seen on 14
        // May 01:00 is 74 hours old but 4 days ago.
        const qint64 days = taken.toLocalTime().date().daysTo(now().toLocalTime().date());
        // In hours up to three days, then in days, beyond a year by its date.
        const QString text = hours < 72 ? i18np("Negative, taken %2 (%1 hour ago)", "Negative, taken %2 (%1 hours ago)",
                                                int(hours), dateTimeText(taken))
            : days <= 365               ? i18np("Negative, taken %1 day ago", "Negative, taken %1 days ago", int(days))
                                        : i18n("Negative, taken %1", dateText(taken.toLocalTime().date()));
        // Judged from the sample, as the words say its age; the sheet's date row turns from the start of
        // that day, as it shows only the day.
        return { text, hours < 48 ? CertificatePresentation::Positive : CertificatePresentation::Neutral };
    }
    }
    // Neither positive nor negative: the record's own wording is shown if it has one.
    const QString result = field(certificate, "resultString").toString();
    return { result.isEmpty() ? i18n("Test result unknown") : result, CertificatePresentation::Neutral };
}

Part recoveryPart(const QVariant &certificate)
{
    const QDate until = field(certificate, "validUntil").toDate();
    if (!until.isValid()) {
        return { i18n("Validity unknown"), CertificatePresentation::Neutral };
    }
    if (CertificatePresentation::isValidityOver(certificate, now())) {
        return { i18n("Expired on %1", dateText(until)), CertificatePresentation::Negative };
    }
    return { i18n("Valid until %1", dateText(until)), CertificatePresentation::Positive };
}

} // namespace

// Collects phrases in a fixed order: invalid signature, expiry, the state of the certificate's
// type, then an open signature check. They are joined in that order, and the highest level among
// them sets the icon.
QVariantMap CertificatePresentation::stateLine(const QVariant &certificate)
{
    if (!certificate.isValid()) {
        return {};
    }
    QVector<Part> parts;
    // Plain maps may lack this field; they then count as unchecked and cannot come out Positive.
    const int signature = intField(certificate, "signatureState", OrvoHealthCertificate::UncheckedSignature);
    if (signature == OrvoHealthCertificate::InvalidSignature) {
        parts.append({ i18n("Invalid signature"), Negative });
    }
    const bool expired = isCertificateExpired(certificate, now());
    if (expired) {
        parts.append({ i18n("Certificate expired on %1",
                            dateText(field(certificate, "certificateExpiryDate").toDateTime().toLocalTime().date())),
                       Negative });
    }
    // An empty text means the type had nothing to say; the condition after the switch then leaves
    // the part out.
    Part part { QString(), Positive };
    switch (intField(certificate, "type", -1)) {
    case OrvoHealthCertificate::Vaccination:
        part = vaccinationPart(certificate);
        break;
    case OrvoHealthCertificate::Test:
        part = testPart(certificate);
        break;
    case OrvoHealthCertificate::Recovery:
        part = recoveryPart(certificate);
        break;
    default:
        // An unknown type gives an empty map, unless the signature or the expiry has already put
        // something into the list.
        if (parts.isEmpty()) {
            return {};
        }
    }
    // An expiry is said once, by the certificate's own.
    if (!part.text.isEmpty() && (!expired || part.level != Negative)) {
        parts.append(part);
    }
    // Whatever the state, it holds only as far as the signature does: never green before it is known
    // to be valid, not even for the moment a stored certificate's check takes after the start.
    if (signature == OrvoHealthCertificate::UnknownSignature
        || signature == OrvoHealthCertificate::UncheckedSignature) {
        parts.append({ i18n("signature not verified"), Neutral });
    } else if (signature == OrvoHealthCertificate::PendingSignature) {
        parts.append({ i18n("checking the signature"), Neutral });
    }

    // There is an entry by now: a type's part is dropped only beside an expiry, which has its own
    // entry, and an unknown type without entries has returned.
    QString text = parts.first().text;
    Level level = parts.first().level;
    for (int i = 1; i < parts.size(); ++i) {
        text = i18nc("joins the parts of a certificate's state line", "%1 · %2", text, parts.at(i).text);
        // Levels rise with severity, so a Positive state (0) with an unverified signature (1)
        // becomes Neutral (1).
        level = std::max(level, parts.at(i).level);
    }
    // Indexed by Level, so the order has to follow its values 0 to 2, and a further level needs an
    // icon here.
    static const char *const icons[] = { "dialog-ok", "dialog-warning", "dialog-error-symbolic" };
    return {
        { QStringLiteral("text"), text },
        { QStringLiteral("level"), int(level) },
        { QStringLiteral("icon"), QString::fromLatin1(icons[level]) },
    };
}

// The certificate's own expiry counts for every type. After that a vaccination goes by its state
// and a recovery by validUntil; a test has no such end and gives false however old it is.
bool CertificatePresentation::isExpired(const QVariant &certificate)
{
    if (isCertificateExpired(certificate, now())) {
        return true;
    }
    switch (intField(certificate, "type", -1)) {
    case OrvoHealthCertificate::Vaccination:
        return intField(certificate, "vaccinationState", -1) == OrvoVaccinationCertificate::VaccinationExpired;
    case OrvoHealthCertificate::Recovery:
        return isValidityOver(certificate, now());
    }
    return false;
}

bool CertificatePresentation::isCertificateExpired(const QVariant &certificate, const QDateTime &now)
{
    const QDateTime expiry = field(certificate, "certificateExpiryDate").toDateTime();
    // Compares points in time, so at the exact moment of expiry the certificate still counts as
    // unexpired.
    return expiry.isValid() && now.isValid() && expiry < now;
}

bool CertificatePresentation::isValidityOver(const QVariant &certificate, const QDateTime &now)
{
    const QDate until = field(certificate, "validUntil").toDate();
    // Compares local calendar days, so the last day counts in full: validUntil 10 June is over
    // from the start of 11 June.
    return until.isValid() && now.isValid() && until < now.toLocalTime().date();
}

bool CertificatePresentation::isTestOld(const QVariant &certificate, const QDateTime &now)
{
    const QDateTime start = testStart(certificate);
    // Exactly 48 hours already count as old. A test dated 1 May turns old at the start of 3 May,
    // while the state line, counting from a sample at 18:00, stays Positive until 18:00 that day.
    return start.isValid() && now.isValid() && start.msecsTo(now) >= 2 * msecsPerDay;
}

int CertificatePresentation::daysSince(const QVariant &certificate, const QDateTime &now)
{
    const QDateTime date = pointInTime(field(certificate, "date"));
    // Division truncates toward zero: 2 days and 21 hours give 2, and a date less than a day ahead
    // gives 0. Dates further ahead give negative counts.
    return date.isValid() && now.isValid() ? int(date.msecsTo(now) / msecsPerDay) : 0;
}

QString CertificatePresentation::shortDate(const QVariant &certificate, const QString &name)
{
    const QVariant value = field(certificate, name.toLatin1().constData());
    // A point in time is turned into the local day, so 23:30 UTC on 1 May is 2 May at UTC+2; a
    // plain date has no zone and is taken unchanged.
    const QDate date
        = value.userType() == QMetaType::QDateTime ? value.toDateTime().toLocalTime().date() : value.toDate();
    return date.isValid() ? dateText(date) : QString();
}
