// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

class OrvoHealthCertificate
{
    Q_GADGET
public:
    enum CertificateType
    {
        Vaccination = 0,
        Test = 1,
        Recovery = 2,
    };
    Q_ENUM(CertificateType)

    enum SignatureValidation
    {
        ValidSignature = 0, ///< a trusted signer verifies the certificate
        InvalidSignature = 1, ///< a signer with the certificate's key id exists, but verification or a check fails
        UnknownSignature = 2, ///< no trusted signer has the certificate's key id
        UncheckedSignature = 3, ///< the scheme carries no signature to check
        PendingSignature = 4, ///< decoded without its signature check, which is still to come
    };
    Q_ENUM(SignatureValidation)

    /// The time until which the certificate in @p certificate stays relevant, or an invalid QDateTime.
    static QDateTime relevantUntil(const QVariant &certificate);

    /// Adds a folder of signer certificates (PEM or DER), trust lists in their published forms, SMART Health
    /// Card issuer key sets and NZ COVID Pass issuer DID documents to the trust store (see OrvoTrustLists).
    static void addTrustDirectory(const QString &path);
};

Q_DECLARE_METATYPE(OrvoHealthCertificate::CertificateType)
Q_DECLARE_METATYPE(OrvoHealthCertificate::SignatureValidation)
