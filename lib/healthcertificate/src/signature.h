#pragma once

#include "orvohealthcertificate.h"

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>

namespace CoseSign1 {
struct Message
{
    QByteArray protectedBytes; // as received, since the signature covers them
    QCborMap protectedHeader;
    QCborMap unprotectedHeader;
    QByteArray payload;
    QByteArray signature;
};

/// Checks the message against the trusted signers with its key id.
OrvoHealthCertificate::SignatureValidation verify(const Message &message, OrvoHealthCertificate::CertificateType kind,
                                                  const QDateTime &issuedAt);

/// The bytes a COSE_Sign1 signature covers.
QByteArray signedBytes(const QByteArray &protectedBytes, const QByteArray &payload);
} // namespace CoseSign1
