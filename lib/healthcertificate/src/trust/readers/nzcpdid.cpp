// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/readers/trustfilereaders.h"

#include <QSet>

using namespace OrvoTrustLists;

// A DID document with plain keys: an NZ COVID Pass issuer. Only keys its assertionMethod lists may sign passes.
bool TrustFileReaders::nzcpDid(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    // Here verificationMethod must be an array; jsonIssuerKey() takes the documents where it is a
    // string.
    if (!json || !json->root().isObject() || !json->root()["verificationMethod"].isArray()) {
        return false;
    }
    const auto root = json->root();
    const QString id = root["id"].toString();
    if (!id.startsWith(QLatin1String("did:"))) {
        return true;
    }
    file.info.kind = NzcpDid;
    // A reference may be relative: with the id "did:web:a", "#k1" becomes "did:web:a#k1". Both
    // lists go through this, so either spelling matches the other.
    auto absolute = [&](const QString &ref) { return ref.startsWith(QLatin1Char('#')) ? id + ref : ref; };
    QSet<QString> assertion;
    for (auto method = root["assertionMethod"].first(); method.isValid(); method = method.next()) {
        // An entry is either a reference or a whole method object with its own id.
        assertion.insert(absolute(method.isObject() ? method["id"].toString() : method.toString()));
    }
    const QString prefix = id + QLatin1Char('#');
    for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
        const QString methodId = absolute(method["id"].toString());
        const auto jwk = method["publicKeyJwk"];
        // A key counts only if it belongs to this very DID, is listed for assertions and is an EC
        // key on P-256. Others are skipped without refusing the document.
        if (!methodId.startsWith(prefix) || !assertion.contains(methodId) || !jwk["kty"].equals("EC")
            || !jwk["crv"].equals("P-256")) {
            continue;
        }
        KeyEntry key;
        key.scheme = TrustScheme::Nzcp;
        key.issuer = id;
        // The kid is the part after the "#": "did:web:a#k1" has a prefix of 10 characters, which
        // leaves "k1".
        key.kid = methodId.mid(prefix.size());
        key.x = jwk["x"].toString();
        key.y = jwk["y"].toString();
        key.kidIsThumbprint = true;
        file.keys.append(key);
    }
    file.info.issuer = id;
    TrustFiles::settle(file);
    return true;
}
