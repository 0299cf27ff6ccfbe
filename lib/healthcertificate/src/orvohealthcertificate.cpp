#include "orvohealthcertificate.h"
#include "orvohealthcertificateclock.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "truststore.h"

namespace {
QDateTime fixedNow;
}

QDateTime OrvoHealthCertificateClock::currentDateTimeUtc()
{
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTimeUtc();
}

void OrvoHealthCertificateClock::setCurrentDateTime(const QDateTime &dt)
{
    fixedNow = dt.toUTC();
}

// How long a certificate stays relevant, which orders the store (longest first):
// - a test for 72 hours after its sample was taken if it is a nucleic-acid test, else for 48 hours;
// - a recovery until the end of its "valid until" day (UTC);
// - a vaccination until the certificate expires, or one year after the vaccination without an expiry.
QDateTime OrvoHealthCertificate::relevantUntil(const QVariant &certificate)
{
    const int type = certificate.userType();
    if (type == qMetaTypeId<OrvoTestCertificate>()) {
        const auto test = certificate.value<OrvoTestCertificate>();
        const QDateTime sample = test.sampleTime();
        if (!sample.isValid()) {
            return {};
        }
        return sample.toUTC().addSecs((test.isNucleicAcidTest() ? 72 : 48) * 3600);
    }
    if (type == qMetaTypeId<OrvoRecoveryCertificate>()) {
        const QDate until = certificate.value<OrvoRecoveryCertificate>().validUntil();
        return until.isValid() ? QDateTime(until, QTime(23, 59, 59, 999), Qt::UTC) : QDateTime();
    }
    if (type == qMetaTypeId<OrvoVaccinationCertificate>()) {
        const auto vaccination = certificate.value<OrvoVaccinationCertificate>();
        if (vaccination.certificateExpiryDate().isValid()) {
            return vaccination.certificateExpiryDate();
        }
        const QDate date = vaccination.date();
        return date.isValid() ? QDateTime(date.addYears(1), QTime(0, 0), Qt::UTC) : QDateTime();
    }
    return {};
}

void OrvoHealthCertificate::addTrustDirectory(const QString &path)
{
    TrustStore::instance().addDirectory(path);
}
