// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvocertificatedata_p.h"
#include "orvohealthcertificateclock.h"

namespace {
// Gives the three record classes their bodies over a shared OrvoCertificateData block, and turns
// blocks into QVariants and back. A filled block enters toVariant, which works out relevantUntil,
// wraps the block in the class that its type selects and returns that as a variant; of gets the
// block out again. Most getters come from two macros and read the block, or one shared empty block
// when the record has none. vaccinationState instead weighs the block against
// OrvoHealthCertificateClock, so its answer can change while the block stays the same.
const OrvoCertificateData &emptyData()
{
    // Built on the first call and kept until the program ends. It is returned by reference because
    // a temporary would make the conditional in the getters copy a whole block on each call.
    static const OrvoCertificateData empty;
    return empty;
}
} // namespace

// Copying, moving and destroying are defined here because the shared pointer needs
// OrvoCertificateData as a complete type for them. Equality tries the pointers first, which
// settles copies of one record and two empty records, then compares the payload bytes and nothing
// else: the same payload read with and without its signature check gives equal records. With no
// text of its own, a dateOfBirth of 4 May 1980 reads as 1980-05-04.
#define ORVO_RECORD_COMMON(Class, Kind)                                                                                \
    Class::Class() = default;                                                                                          \
    Class::Class(OrvoCertificateData *data)                                                                            \
        : d(data)                                                                                                      \
    { }                                                                                                                \
    Class::Class(const Class &other) = default;                                                                        \
    Class::Class(Class &&other) noexcept = default;                                                                    \
    Class::~Class() = default;                                                                                         \
    Class &Class::operator=(const Class &other) = default;                                                             \
    Class &Class::operator=(Class &&other) noexcept = default;                                                         \
    bool Class::operator==(const Class &other) const                                                                   \
    {                                                                                                                  \
        return d == other.d || rawData() == other.rawData();                                                           \
    }                                                                                                                  \
    Class::operator QVariant() const                                                                                   \
    {                                                                                                                  \
        return QVariant::fromValue(*this);                                                                             \
    }                                                                                                                  \
    QString Class::name() const                                                                                        \
    {                                                                                                                  \
        return (d ? *d : emptyData()).name;                                                                            \
    }                                                                                                                  \
    QDate Class::dateOfBirth() const                                                                                   \
    {                                                                                                                  \
        return (d ? *d : emptyData()).dateOfBirth;                                                                     \
    }                                                                                                                  \
    QString Class::dateOfBirthText() const                                                                             \
    {                                                                                                                  \
        const OrvoCertificateData &data = d ? *d : emptyData();                                                        \
        return data.dateOfBirthText.isEmpty() ? data.dateOfBirth.toString(Qt::ISODate) : data.dateOfBirthText;         \
    }                                                                                                                  \
    QString Class::standardizedName() const                                                                            \
    {                                                                                                                  \
        return (d ? *d : emptyData()).standardizedName;                                                                \
    }                                                                                                                  \
    QString Class::disease() const                                                                                     \
    {                                                                                                                  \
        return (d ? *d : emptyData()).disease;                                                                         \
    }                                                                                                                  \
    QString Class::certificateIssuer() const                                                                           \
    {                                                                                                                  \
        return (d ? *d : emptyData()).certificateIssuer;                                                               \
    }                                                                                                                  \
    QString Class::certificateId() const                                                                               \
    {                                                                                                                  \
        return (d ? *d : emptyData()).certificateId;                                                                   \
    }                                                                                                                  \
    QDateTime Class::certificateIssueDate() const                                                                      \
    {                                                                                                                  \
        return (d ? *d : emptyData()).certificateIssueDate;                                                            \
    }                                                                                                                  \
    QDateTime Class::certificateExpiryDate() const                                                                     \
    {                                                                                                                  \
        return (d ? *d : emptyData()).certificateExpiryDate;                                                           \
    }                                                                                                                  \
    OrvoHealthCertificate::SignatureValidation Class::signatureState() const                                           \
    {                                                                                                                  \
        return (d ? *d : emptyData()).signatureState;                                                                  \
    }                                                                                                                  \
    QByteArray Class::rawData() const                                                                                  \
    {                                                                                                                  \
        return (d ? *d : emptyData()).rawData;                                                                         \
    }                                                                                                                  \
    QString Class::signerName() const                                                                                  \
    {                                                                                                                  \
        return (d ? *d : emptyData()).signerName;                                                                      \
    }                                                                                                                  \
    bool Class::signerChosen() const                                                                                   \
    {                                                                                                                  \
        return (d ? *d : emptyData()).signerChosen;                                                                    \
    }

// One name serves as getter and as block member, so the two must be spelled alike. A record
// without a block returns the member's default: 0 for dose, a null date for validFrom, Unknown for
// result.
#define ORVO_FIELD(Class, Type, field)                                                                                 \
    Type Class::field() const                                                                                          \
    {                                                                                                                  \
        return (d ? *d : emptyData()).field;                                                                           \
    }

ORVO_RECORD_COMMON(OrvoVaccinationCertificate, Vaccination)
ORVO_FIELD(OrvoVaccinationCertificate, QDate, date)
ORVO_FIELD(OrvoVaccinationCertificate, QString, country)
ORVO_FIELD(OrvoVaccinationCertificate, QString, vaccineType)
ORVO_FIELD(OrvoVaccinationCertificate, QString, vaccine)
ORVO_FIELD(OrvoVaccinationCertificate, QUrl, vaccineUrl)
ORVO_FIELD(OrvoVaccinationCertificate, QString, manufacturer)
ORVO_FIELD(OrvoVaccinationCertificate, int, dose)
ORVO_FIELD(OrvoVaccinationCertificate, int, totalDoses)
ORVO_FIELD(OrvoVaccinationCertificate, QString, batch)
ORVO_FIELD(OrvoVaccinationCertificate, QString, nationality)
ORVO_FIELD(OrvoVaccinationCertificate, QString, doseText)
ORVO_FIELD(OrvoVaccinationCertificate, QDate, validFrom)
ORVO_FIELD(OrvoVaccinationCertificate, QDate, validUntil)
ORVO_FIELD(OrvoVaccinationCertificate, QString, vhlLink)

// The EU rules, and where a scheme says less:
// - an NZ pass states no doses, only that it may be used: not yet valid before its
//   nbf (too recent), expired after its exp, else fully vaccinated;
// - an SHC card states no series size: the series of its vaccine (one dose for
//   single-dose vaccines, else two) takes its place, so a first of two doses is
//   partial and the dose completing the series counts after 14 days.
OrvoVaccinationCertificate::VaccinationState OrvoVaccinationCertificate::vaccinationState() const
{
    if (!d) {
        return VaccinationStateUnknown;
    }
    // Read once, so that all comparisons in a call see the same moment. It is UTC, so the day
    // limits below turn at midnight UTC and not at local midnight.
    const QDateTime now = OrvoHealthCertificateClock::currentDateTimeUtc();
    if (d->scheme == OrvoCertificateData::Nzcp) {
        // Without an expiry nothing says whether the pass may still be used, so it is not reported
        // as vaccinated.
        if (!d->certificateExpiryDate.isValid()) {
            return VaccinationStateUnknown;
        }
        // The expiry instant itself still counts. This test comes before the one on the issue
        // date, so an expired pass is never called too recent.
        if (d->certificateExpiryDate < now) {
            return VaccinationExpired;
        }
        // A pass without an issue date has no waiting time and counts at once.
        return d->certificateIssueDate.isValid() && now < d->certificateIssueDate ? VaccinationTooRecent
                                                                                  : FullyVaccinated;
    }
    // A WHO certificate's own validity decides where it states one: too recent before validFrom,
    // expired after validUntil. An ICVP certificate has no dose number: without validFrom it counts
    // from its date (plus ten days for yellow fever), and is valid for life without validUntil.
    if (d->scheme == OrvoCertificateData::Icvp || d->scheme == OrvoCertificateData::Ddcc) {
        const QDate today = now.date();
        // The last day is included: a validUntil of 30 June holds on 30 June and has expired on 1
        // July.
        if (d->validUntil.isValid() && today > d->validUntil) {
            return VaccinationExpired;
        }
        if (d->validFrom.isValid() && today < d->validFrom) {
            return VaccinationTooRecent;
        }
        // An ICVP record is settled inside this block. A Ddcc record that passes both date tests
        // goes on to the dose rules below, so it still needs a dose number and a date, and the 14
        // days apply to it too.
        if (d->scheme == OrvoCertificateData::Icvp) {
            if (d->validFrom.isValid()) {
                return FullyVaccinated;
            }
            if (!d->date.isValid()) {
                return VaccinationStateUnknown;
            }
            // With daysUntilValid at 10 and a date of 1 June, 11 June is the first day that
            // counts; with the default of 0 the day of vaccination itself does.
            return today < d->date.addDays(d->daysUntilValid) ? VaccinationTooRecent : FullyVaccinated;
        }
    }
    if (d->scheme == OrvoCertificateData::Icao) {
        // The card states no series: the latest dose counts after 14 days.
        if (!d->date.isValid()) {
            return VaccinationStateUnknown;
        }
        // A dose of 1 March is too recent through 14 March and counts from 15 March.
        return now.date() < d->date.addDays(14) ? VaccinationTooRecent : FullyVaccinated;
    }
    // The schemes left here (Dcc, Shc, Ddcc, Divoc) are judged by dose number. 0 is the block's
    // default, so a dose that was never filled in ends as unknown and not as partial.
    if (d->dose <= 0 || !d->date.isValid()) {
        return VaccinationStateUnknown;
    }
    // Asked before the doses are counted, so an expired certificate reports as expired even when
    // its series is incomplete.
    if (d->certificateExpiryDate.isValid() && d->certificateExpiryDate < now) {
        return VaccinationExpired;
    }
    const int series = d->scheme == OrvoCertificateData::Shc ? d->seriesDoses : d->totalDoses;
    // With a series of 2, dose 1 stops here; with a series of 1 the same dose goes on to the
    // 14-day test.
    if (d->dose < series) {
        return PartiallyVaccinated;
    }
    // A dose beyond the series is a booster, which counts at once; the dose
    // that completes a series counts after 14 days.
    if (d->dose == series && now.date() < d->date.addDays(14)) {
        // Dose 2 of 2 given on 1 March ends here up to 14 March, while dose 3 of 2 given on that
        // day skips the wait.
        return VaccinationTooRecent;
    }
    return FullyVaccinated;
}

// date and isNucleicAcidTest are written out below: the block's own date member holds the day of a
// vaccination, and the flag has a different name in the block.
ORVO_RECORD_COMMON(OrvoTestCertificate, Test)
ORVO_FIELD(OrvoTestCertificate, QString, country)
ORVO_FIELD(OrvoTestCertificate, QString, testType)
ORVO_FIELD(OrvoTestCertificate, QString, testName)
ORVO_FIELD(OrvoTestCertificate, QUrl, testUrl)
ORVO_FIELD(OrvoTestCertificate, OrvoTestCertificate::Result, result)
ORVO_FIELD(OrvoTestCertificate, QString, resultString)
ORVO_FIELD(OrvoTestCertificate, QString, testCenter)
ORVO_FIELD(OrvoTestCertificate, QDateTime, sampleTime)
ORVO_FIELD(OrvoTestCertificate, QString, vhlLink)

QDate OrvoTestCertificate::date() const
{
    // The day as it reads in the zone sampleTime carries, without a shift to UTC: a time held as
    // 00:30 on 2 June at +02:00 gives 2 June, though it is still 1 June in UTC.
    return d ? d->sampleTime.date() : QDate();
}

bool OrvoTestCertificate::isNucleicAcidTest() const
{
    // An empty record counts as not nucleic-acid. The same flag chooses between 72 and 48 hours in
    // computeRelevantUntil.
    return d && d->nucleicAcid;
}

ORVO_RECORD_COMMON(OrvoRecoveryCertificate, Recovery)
ORVO_FIELD(OrvoRecoveryCertificate, QDate, dateOfPositiveTest)
ORVO_FIELD(OrvoRecoveryCertificate, QDate, validFrom)
ORVO_FIELD(OrvoRecoveryCertificate, QDate, validUntil)
ORVO_FIELD(OrvoRecoveryCertificate, QString, country)

const OrvoCertificateData *OrvoCertificateData::of(const QVariant &record)
{
    // constData is untyped and static_cast checks nothing, so the type id must match exactly
    // before each cast. A further record class needs a branch here as well as a case in toVariant.
    const int type = record.userType();
    if (type == qMetaTypeId<OrvoVaccinationCertificate>()) {
        // The pointer is borrowed: it stays good while the variant or a copy of its record holds
        // the block. It is null for a default-made record, so callers must test it even when the
        // type fits.
        return static_cast<const OrvoVaccinationCertificate *>(record.constData())->d.data();
    }
    if (type == qMetaTypeId<OrvoTestCertificate>()) {
        return static_cast<const OrvoTestCertificate *>(record.constData())->d.data();
    }
    if (type == qMetaTypeId<OrvoRecoveryCertificate>()) {
        return static_cast<const OrvoRecoveryCertificate *>(record.constData())->d.data();
    }
    return nullptr;
}

QVariant OrvoCertificateData::toVariant(OrvoCertificateData *data)
{
    // data must not be null and must be completely filled by now: the result is stored, and a
    // later change to a date, the type or nucleicAcid would not update it. This comes before the
    // wrapping, while the block can still be written directly.
    data->relevantUntil = computeRelevantUntil(*data);
    switch (data->type) {
    case OrvoHealthCertificate::Vaccination:
        // The record's shared pointer takes the block over, and the record turns into a QVariant
        // through its conversion operator. The caller must not delete the block or wrap it a
        // second time.
        return OrvoVaccinationCertificate(data);
    case OrvoHealthCertificate::Test:
        return OrvoTestCertificate(data);
    case OrvoHealthCertificate::Recovery:
        return OrvoRecoveryCertificate(data);
    }
    // Reached for a type value that no case handles. No record has taken the block over, so it is
    // freed here and the caller gets a null variant.
    delete data;
    return {};
}
