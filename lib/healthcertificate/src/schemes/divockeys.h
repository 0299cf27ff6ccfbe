// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

// Public keys for the Linked Data proofs of DIVOC credentials, from the trust folders:
// "<verificationMethod>.pem" (for any issuer), or a JSON sidecar {"verificationMethod", "issuers": [...],
// "publicKeyJwk" | "publicKeyFile"} for the issuers it lists.
namespace DivocKeys {
struct Key
{
    std::shared_ptr<EVP_PKEY> key;
    /// Trusted only through a file the user chose to use although its publisher cannot be verified.
    bool chosen = false;
};
/// Every key trusted for the verification method and the credential's issuer, from every trust file that gives
/// one (those of verified or installed files first); none with *reason saying why.
std::vector<Key> find(const QString &verificationMethod, const QString &issuer, QString *reason);

/// The name a verification method's PEM file has in a trust folder: "%", "/", "\" and control
/// characters percent-encoded; empty where no safe name exists ("." or "..", too long).
QString pemFileName(const QString &verificationMethod);
} // namespace DivocKeys
