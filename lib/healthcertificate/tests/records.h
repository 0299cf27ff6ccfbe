// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"

// The record a payload parses into, for the tests of the schemes.
namespace Records {
inline OrvoVaccinationCertificate vaccinationOf(const QByteArray &payload)
{
    const QVariant v = OrvoHealthCertificateParser::parse(payload);
    return v.userType() == qMetaTypeId<OrvoVaccinationCertificate>() ? v.value<OrvoVaccinationCertificate>()
                                                                     : OrvoVaccinationCertificate();
}

inline OrvoTestCertificate testOf(const QByteArray &payload)
{
    const QVariant v = OrvoHealthCertificateParser::parse(payload);
    return v.userType() == qMetaTypeId<OrvoTestCertificate>() ? v.value<OrvoTestCertificate>() : OrvoTestCertificate();
}

/// The record's signature state, or -1 when the bytes yield no vaccination or test record.
inline int signatureOf(const QByteArray &payload)
{
    const QVariant v = OrvoHealthCertificateParser::parse(payload);
    if (v.userType() == qMetaTypeId<OrvoTestCertificate>()) {
        return v.value<OrvoTestCertificate>().signatureState();
    }
    if (v.userType() == qMetaTypeId<OrvoVaccinationCertificate>()) {
        return v.value<OrvoVaccinationCertificate>().signatureState();
    }
    return -1;
}
} // namespace Records
