// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QJsonObject>

typedef struct evp_pkey_st EVP_PKEY;

// The small part of JOSE the health-card schemes use: EC P-256 keys as JWK.
namespace Jose {
/// An EC P-256 public key from a JWK ("kty" "EC", "crv" "P-256", x and y), or null.
/// The caller owns the key.
EVP_PKEY *publicKey(const QJsonObject &jwk);

/// The RFC 7638 thumbprint of an EC JWK, base64url: the key id the schemes expect.
QByteArray thumbprint(const QJsonObject &jwk);
} // namespace Jose
