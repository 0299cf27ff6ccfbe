// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jose.h"
#include "trust/readers/trustfilereaders.h"

#include <QJsonObject>

using namespace OrvoTrustLists;

// Adds the usable keys of one set under its issuer. A set without an issuer adds nothing, as its
// keys could not be assigned to anyone.
void TrustFileReaders::addShcKeySet(const JsonReader::Value &set, const QString &issuer, const QString &name,
                                    TrustFile &file)
{
    if (issuer.isEmpty()) {
        return;
    }
    int added = 0;
    for (auto jwk = set["keys"].first(); jwk.isValid(); jwk = jwk.next()) {
        // A missing "use" or "alg" is read as "sig" or "ES256", so only a stated different value
        // excludes a key.
        const QString use = jwk["use"].isValid() ? jwk["use"].toString() : QStringLiteral("sig");
        const QString alg = jwk["alg"].isValid() ? jwk["alg"].toString() : QStringLiteral("ES256");
        if (use != QLatin1String("sig") || alg != QLatin1String("ES256") || !jwk["kty"].equals("EC")
            || !jwk["crv"].equals("P-256")) {
            continue;
        }
        KeyEntry key;
        key.scheme = TrustScheme::Shc;
        key.issuer = issuer;
        key.x = jwk["x"].toString();
        key.y = jwk["y"].toString();
        if (jwk["kid"].isValid()) {
            key.kid = jwk["kid"].toString();
        } else {
            // These four members are what the standard JWK thumbprint of an EC key is made from;
            // other members of the key must stay out, or the result would differ.
            const QJsonObject object { { QStringLiteral("kty"), QStringLiteral("EC") },
                                       { QStringLiteral("crv"), QStringLiteral("P-256") },
                                       { QStringLiteral("x"), key.x },
                                       { QStringLiteral("y"), key.y } };
            key.kid = QString::fromLatin1(Jose::thumbprint(object));
            key.kidIsThumbprint = true;
        }
        file.keys.append(key);
        ++added;
    }
    // The name is kept only if the set gave at least one key, so no name appears for an issuer
    // without keys.
    if (added > 0 && !name.trimmed().isEmpty()) {
        file.names.insert(issuer, name.trimmed());
    }
}

// A SMART issuer's key set, or an array of them.
bool TrustFileReaders::shcKeySet(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    if (!json) {
        return false;
    }
    const auto root = json->root();
    // A single set needs "iss" as a string; an object without it is left to other readers.
    if (root.isObject() && root["iss"].isString()) {
        file.info.kind = ShcKeySet;
        addShcKeySet(root, root["iss"].toString(), root["name"].toString(), file);
        file.info.issuer = root["iss"].toString();
    } else if (root.isArray()) {
        // Every JSON array is claimed as key sets, and elements without an issuer add nothing. The
        // file's own issuer is not set here, since each element may name a different one.
        file.info.kind = ShcKeySet;
        for (auto set = root.first(); set.isValid(); set = set.next()) {
            addShcKeySet(set, set["iss"].toString(), set["name"].toString(), file);
        }
    } else {
        return false;
    }
    TrustFiles::settle(file);
    return true;
}
