// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvohealthcertificate.h"
#include "orvorecoverycertificate.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"

#include <QSharedData>

// One data block for all three kinds; each record reads only its own fields.
class OrvoCertificateData : public QSharedData
{
public:
    enum Scheme
    {
        Dcc,
        Shc,
        Nzcp,
        Icvp,
        Ddcc,
        Icao,
        Divoc,
    };
    Scheme scheme = Dcc;
    OrvoHealthCertificate::CertificateType type = OrvoHealthCertificate::Vaccination;
    QByteArray rawData;
    QString name;
    QDate dateOfBirth;
    // As written, where it may be partial; empty where dateOfBirth says all.
    QString dateOfBirthText;
    QString standardizedName;
    QString disease;
    QString certificateIssuer;
    QString certificateId;
    QDateTime certificateIssueDate;
    QDateTime certificateExpiryDate;
    OrvoHealthCertificate::SignatureValidation signatureState = OrvoHealthCertificate::UncheckedSignature;
    QString signerName;
    bool signerChosen = false;
    QString country;
    QString vhlLink;

    // vaccination
    QDate date;
    QString vaccineType;
    QString vaccine;
    QUrl vaccineUrl;
    QString manufacturer;
    int dose = 0;
    int totalDoses = 0;
    QString batch;
    QString nationality;
    // Doses of the primary series where the scheme does not state it (SHC).
    int seriesDoses = 0;
    QString doseText;
    // Without a stated validFrom a WHO vaccination counts this many days after its date.
    int daysUntilValid = 0;

    // test
    QDateTime sampleTime;
    QString testType;
    QString testName;
    QUrl testUrl;
    OrvoTestCertificate::Result result = OrvoTestCertificate::Unknown;
    QString resultString;
    QString testCenter;
    bool nucleicAcid = false;

    // recovery, and a vaccination's own validity where the scheme states one
    QDate dateOfPositiveTest;
    QDate validFrom;
    QDate validUntil;

    // Worked out once when the record is made: the store compares it very often.
    QDateTime relevantUntil;

    // Wraps the data in the record of its kind.
    static QVariant toVariant(OrvoCertificateData *data);
    // The data of the record in the variant, or null when it holds none.
    static const OrvoCertificateData *of(const QVariant &record);
};

// The rules are beside OrvoHealthCertificate::relevantUntil.
QDateTime computeRelevantUntil(const OrvoCertificateData &data);
