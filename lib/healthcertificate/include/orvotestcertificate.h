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

// Holds one test record, from sample time to result, as a value without setters that Qt's property
// system can read. OrvoCertificateData carries the fields and, as a friend, can wrap itself
// through the private constructor; the accessors here are the public view of it. Certificates are
// compared with operator== and turn into a QVariant for callers that handle several certificate
// types alike.
class OrvoCertificateData;

class OrvoTestCertificate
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
    Q_PROPERTY(QString testType READ testType CONSTANT)
    Q_PROPERTY(QString testName READ testName CONSTANT)
    Q_PROPERTY(QUrl testUrl READ testUrl CONSTANT)
    Q_PROPERTY(Result result READ result CONSTANT)
    Q_PROPERTY(QString resultString READ resultString CONSTANT)
    Q_PROPERTY(QString testCenter READ testCenter CONSTANT)
    Q_PROPERTY(QDateTime sampleTime READ sampleTime CONSTANT)
    Q_PROPERTY(QString vhlLink READ vhlLink CONSTANT)

public:
    // The EU decoder sets Negative or Positive for the two result codes it knows and leaves the
    // field alone for others. A reader must therefore handle Unknown and not take "not Positive"
    // for Negative.
    enum Result
    {
        Unknown = 0,
        Negative = 1,
        Positive = 2,
    };
    // Registers the names with the meta-object, so QML and debug output can use them. It has to
    // follow the enum it names.
    Q_ENUM(Result)

    OrvoTestCertificate();
    OrvoTestCertificate(const OrvoTestCertificate &other);
    // noexcept lets containers move certificates when they grow; a move need not touch the
    // reference count.
    OrvoTestCertificate(OrvoTestCertificate &&other) noexcept;
    ~OrvoTestCertificate();
    OrvoTestCertificate &operator=(const OrvoTestCertificate &other);
    OrvoTestCertificate &operator=(OrvoTestCertificate &&other) noexcept;

    bool operator==(const OrvoTestCertificate &other) const;
    bool operator!=(const OrvoTestCertificate &other) const { return !(*this == other); }
    // Not explicit, so a certificate can be passed or returned where a QVariant is expected.
    operator QVariant() const;

    OrvoHealthCertificate::CertificateType type() const { return OrvoHealthCertificate::Test; }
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
    QString testType() const;
    QString testName() const;
    QUrl testUrl() const;
    Result result() const;
    QString resultString() const;
    QString testCenter() const;
    /// A Verifiable Health Link ("vhlink:/..."), kept as text; never opened.
    QString vhlLink() const;

    /// Sample collection time; date() is its day.
    QDateTime sampleTime() const;
    /// A nucleic-acid amplification test (PCR), as opposed to a rapid test.
    bool isNucleicAcidTest() const;

private:
    friend class OrvoCertificateData;
    // Explicit, so a bare data pointer cannot turn into a certificate by accident.
    explicit OrvoTestCertificate(OrvoCertificateData *data);
    // Shares the data among copies and does not detach on write: the record should be complete
    // before it is wrapped, or later changes show in each copy.
    QExplicitlySharedDataPointer<OrvoCertificateData> d;
};

// One shared-data pointer: a QVariant holds it without an allocation of its own.
Q_DECLARE_TYPEINFO(OrvoTestCertificate, Q_MOVABLE_TYPE);
Q_DECLARE_METATYPE(OrvoTestCertificate)
