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
#include <QVariant>

// Holds one recovery record as a read-only value that both C++ code and Qt's property system can
// read. The class offers no setters: the fields live in OrvoCertificateData, which as a friend can
// reach the private constructor and wrap a filled record. The data type is only declared here, so
// the constructors, destructor and assignments that handle its pointer have to be defined where
// the full type is known.
class OrvoCertificateData;

class OrvoRecoveryCertificate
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
    Q_PROPERTY(QDate dateOfPositiveTest READ dateOfPositiveTest CONSTANT)
    Q_PROPERTY(QDate validFrom READ validFrom CONSTANT)
    Q_PROPERTY(QDate validUntil READ validUntil CONSTANT)
    Q_PROPERTY(QString country READ country CONSTANT)

public:
    OrvoRecoveryCertificate();
    OrvoRecoveryCertificate(const OrvoRecoveryCertificate &other);
    OrvoRecoveryCertificate(OrvoRecoveryCertificate &&other) noexcept;
    ~OrvoRecoveryCertificate();
    OrvoRecoveryCertificate &operator=(const OrvoRecoveryCertificate &other);
    OrvoRecoveryCertificate &operator=(OrvoRecoveryCertificate &&other) noexcept;

    bool operator==(const OrvoRecoveryCertificate &other) const;
    // Negates operator==, so the two cannot disagree and a new field has to be compared in one
    // place only.
    bool operator!=(const OrvoRecoveryCertificate &other) const { return !(*this == other); }
    operator QVariant() const;

    OrvoHealthCertificate::CertificateType type() const { return OrvoHealthCertificate::Recovery; }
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

    QDate dateOfPositiveTest() const;
    QDate validFrom() const;
    QDate validUntil() const;
    /// Issuing country (ISO 3166 alpha-2).
    QString country() const;

private:
    friend class OrvoCertificateData;
    explicit OrvoRecoveryCertificate(OrvoCertificateData *data);
    // Counts references and deletes the data with the last one. It never detaches by itself, so
    // writing through one copy would change the others too.
    QExplicitlySharedDataPointer<OrvoCertificateData> d;
};

// One shared-data pointer: a QVariant holds it without an allocation of its own.
Q_DECLARE_TYPEINFO(OrvoRecoveryCertificate, Q_MOVABLE_TYPE);
// Needs the complete class with a public default constructor, copy constructor and destructor, so
// it stays below the class.
Q_DECLARE_METATYPE(OrvoRecoveryCertificate)
