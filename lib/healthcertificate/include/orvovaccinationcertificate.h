// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvohealthcertificate.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>

class OrvoCertificateData;

class OrvoVaccinationCertificate
{
    Q_GADGET
    Q_PROPERTY(OrvoHealthCertificate::CertificateType type READ type CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QDate dateOfBirth READ dateOfBirth CONSTANT)
    Q_PROPERTY(QString dateOfBirthText READ dateOfBirthText CONSTANT)
    Q_PROPERTY(QString standardizedName READ standardizedName CONSTANT)
    Q_PROPERTY(QString disease READ disease CONSTANT)
    Q_PROPERTY(QString certificateIssuer READ certificateIssuer CONSTANT)
    Q_PROPERTY(QString certificateId READ certificateId CONSTANT)
    Q_PROPERTY(QDateTime certificateIssueDate READ certificateIssueDate CONSTANT)
    Q_PROPERTY(QDateTime certificateExpiryDate READ certificateExpiryDate CONSTANT)
    Q_PROPERTY(OrvoHealthCertificate::SignatureValidation signatureState READ signatureState CONSTANT)
    Q_PROPERTY(QByteArray rawData READ rawData CONSTANT)
    Q_PROPERTY(QString signerName READ signerName CONSTANT)
    Q_PROPERTY(bool signerChosen READ signerChosen CONSTANT)
    Q_PROPERTY(QDate date READ date CONSTANT)
    Q_PROPERTY(QString country READ country CONSTANT)
    Q_PROPERTY(QString vaccineType READ vaccineType CONSTANT)
    Q_PROPERTY(QString vaccine READ vaccine CONSTANT)
    Q_PROPERTY(QUrl vaccineUrl READ vaccineUrl CONSTANT)
    Q_PROPERTY(QString manufacturer READ manufacturer CONSTANT)
    Q_PROPERTY(int dose READ dose CONSTANT)
    Q_PROPERTY(int totalDoses READ totalDoses CONSTANT)
    Q_PROPERTY(QString batch READ batch CONSTANT)
    Q_PROPERTY(QString nationality READ nationality CONSTANT)
    Q_PROPERTY(QString doseText READ doseText CONSTANT)
    Q_PROPERTY(QDate validFrom READ validFrom CONSTANT)
    Q_PROPERTY(QDate validUntil READ validUntil CONSTANT)
    Q_PROPERTY(QString vhlLink READ vhlLink CONSTANT)
    // Judged against the clock at each read, so it is not constant.
    Q_PROPERTY(VaccinationState vaccinationState READ vaccinationState)

public:
    enum VaccinationState
    {
        PartiallyVaccinated = 0, ///< more doses of the series are due
        VaccinationTooRecent = 1, ///< the series is complete, its last dose less than 14 days old
        FullyVaccinated = 2, ///< the series is complete (or a booster was given)
        VaccinationExpired = 3, ///< the certificate's expiry lies in the past
        VaccinationStateUnknown = 4, ///< dose or date missing
    };
    Q_ENUM(VaccinationState)

    OrvoVaccinationCertificate();
    OrvoVaccinationCertificate(const OrvoVaccinationCertificate &other);
    OrvoVaccinationCertificate(OrvoVaccinationCertificate &&other) noexcept;
    ~OrvoVaccinationCertificate();
    OrvoVaccinationCertificate &operator=(const OrvoVaccinationCertificate &other);
    OrvoVaccinationCertificate &operator=(OrvoVaccinationCertificate &&other) noexcept;

    bool operator==(const OrvoVaccinationCertificate &other) const;
    bool operator!=(const OrvoVaccinationCertificate &other) const { return !(*this == other); }
    operator QVariant() const;

    OrvoHealthCertificate::CertificateType type() const { return OrvoHealthCertificate::Vaccination; }
    QString name() const;
    QDate dateOfBirth() const;
    /// The date of birth as written (YYYY, YYYY-MM or YYYY-MM-DD), also where it is only partly known.
    QString dateOfBirthText() const;
    /// The name in the ICAO 9303 transliteration the certificate gives (family<<given), or empty.
    QString standardizedName() const;
    QString disease() const;
    QString certificateIssuer() const;
    QString certificateId() const;
    QDateTime certificateIssueDate() const;
    QDateTime certificateExpiryDate() const;
    OrvoHealthCertificate::SignatureValidation signatureState() const;
    QByteArray rawData() const;
    /// Who signed it, where the signature is valid: the signer's organisation and country, or the issuer's name.
    QString signerName() const;
    /// The signer is trusted only through a file whose publisher cannot be verified and that the user chose to use.
    bool signerChosen() const;

    QDate date() const;
    QString country() const;
    QString vaccineType() const;
    QString vaccine() const;
    QUrl vaccineUrl() const;
    QString manufacturer() const;
    int dose() const;
    int totalDoses() const;
    QString batch() const;
    /// The holder's nationality: ISO 3166 alpha-2 where the certificate gives a country code, else as written.
    QString nationality() const;
    /// The dose as the scheme words it ("Primary", "Booster"), where it gives no number.
    QString doseText() const;
    /// The certificate's own validity, where the scheme states one.
    QDate validFrom() const;
    QDate validUntil() const;
    /// A Verifiable Health Link ("vhlink:/..."), kept as text; never opened.
    QString vhlLink() const;
    VaccinationState vaccinationState() const;

private:
    friend class OrvoCertificateData;
    explicit OrvoVaccinationCertificate(OrvoCertificateData *data);
    QExplicitlySharedDataPointer<OrvoCertificateData> d;
};

// One shared-data pointer: a QVariant holds it without an allocation of its own.
Q_DECLARE_TYPEINFO(OrvoVaccinationCertificate, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(OrvoVaccinationCertificate)
