// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvohealthcertificate.h"
#include "orvocertificatedata_p.h"
#include "orvohealthcertificateclock.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "trust/truststore.h"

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
// - a vaccination until the certificate expires, or one year after the vaccination without an expiry
//   (an NZ pass until its exp, an SHC card without exp a year after its latest dose; a WHO certificate
//   without exp until the end of its own validUntil day).
QDateTime computeRelevantUntil(const OrvoCertificateData &data)
{
    switch (data.type) {
    case OrvoHealthCertificate::Test:
        if (!data.sampleTime.isValid()) {
            return {};
        }
        return data.sampleTime.toUTC().addSecs((data.nucleicAcid ? 72 : 48) * 3600);
    case OrvoHealthCertificate::Recovery:
        return data.validUntil.isValid() ? QDateTime(data.validUntil, QTime(23, 59, 59, 999), Qt::UTC) : QDateTime();
    case OrvoHealthCertificate::Vaccination:
        if (data.certificateExpiryDate.isValid()) {
            return data.certificateExpiryDate;
        }
        if (data.validUntil.isValid()) {
            return QDateTime(data.validUntil, QTime(23, 59, 59, 999), Qt::UTC);
        }
        return data.date.isValid() ? QDateTime(data.date.addYears(1), QTime(0, 0), Qt::UTC) : QDateTime();
    }
    return {};
}

QDateTime OrvoHealthCertificate::relevantUntil(const QVariant &certificate)
{
    const OrvoCertificateData *data = OrvoCertificateData::of(certificate);
    return data ? data->relevantUntil : QDateTime();
}

void OrvoHealthCertificate::addTrustDirectory(const QString &path)
{
    TrustStore::instance().addDirectory(path);
}
