// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// Public keys for the Linked Data proofs of DIVOC credentials, from the trust folders:
// "<verificationMethod>.pem", or a JSON sidecar {"verificationMethod", "issuers": [...],
// "publicKeyJwk" | "publicKeyFile"} that, where present, decides alone.
namespace DivocKeys {
/// The key trusted for the verification method and the credential's issuer, or null with *reason saying why.
std::shared_ptr<EVP_PKEY> find(const QString &verificationMethod, const QString &issuer, QString *reason);

/// The name a verification method's PEM file has in a trust folder: "%", "/", "\" and control
/// characters percent-encoded; empty where no safe name exists ("." or "..", too long).
QString pemFileName(const QString &verificationMethod);
} // namespace DivocKeys
