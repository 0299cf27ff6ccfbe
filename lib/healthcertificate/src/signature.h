// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvohealthcertificate.h"

#include <QByteArray>
#include <QCborMap>
#include <QDateTime>

typedef struct evp_pkey_st EVP_PKEY;

namespace Ecdsa {
/// ECDSA P-256 with SHA-256 over data; the signature as raw r and s, 32 bytes each.
bool verifyES256(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature);
} // namespace Ecdsa

namespace Rsa {
/// RSASSA-PSS with SHA-256, MGF1-SHA-256 and a 32-byte salt over data.
bool verifyPS256(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature);
} // namespace Rsa

namespace Ed25519 {
/// Pure Ed25519 over data.
bool verify(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature);
} // namespace Ed25519

namespace SignatureCheck {
/// Whether this thread decodes without signature checks (see OrvoHealthCertificateParser::Check).
bool skipped();

/// Skips the checks on this thread for as long as it lives.
class Skip
{
public:
    Skip();
    ~Skip();
    Skip(const Skip &) = delete;
    Skip &operator=(const Skip &) = delete;

private:
    bool m_before;
};
} // namespace SignatureCheck

namespace CoseSign1 {
struct Message
{
    QByteArray protectedBytes; // as received, since the signature covers them
    QCborMap protectedHeader;
    QCborMap unprotectedHeader;
    QByteArray payload;
    QByteArray signature;
};

/// Checks the message against the trusted signers with its key id; names the signer that verifies it, and whether
/// it is trusted only through a file the user chose to use.
OrvoHealthCertificate::SignatureValidation verify(const Message &message, OrvoHealthCertificate::CertificateType kind,
                                                  const QDateTime &issuedAt, QString *signerName = nullptr,
                                                  bool *signerChosen = nullptr);

/// The bytes a COSE_Sign1 signature covers.
QByteArray signedBytes(const QByteArray &protectedBytes, const QByteArray &payload);
} // namespace CoseSign1
