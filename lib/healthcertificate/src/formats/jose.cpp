// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jose.h"
#include "formats/base64.h"

#include <QCryptographicHash>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

// Handles EC P-256 keys written as JWK. publicKey() joins the two coordinates into a curve point,
// has OpenSSL build a key from it and checks that key before handing it out. thumbprint() hashes
// the JWK's text members and builds no key.
EVP_PKEY *Jose::publicKey(const QJsonObject &jwk)
{
    if (jwk.value(QLatin1String("kty")).toString() != QLatin1String("EC")
        || jwk.value(QLatin1String("crv")).toString() != QLatin1String("P-256")) {
        return nullptr;
    }
    QByteArray x;
    QByteArray y;
    // Both coordinates must have their full 32 bytes, leading zeros included, as the point has no
    // separator between them.
    if (!Base64::decodeUrl(jwk.value(QLatin1String("x")).toString().toLatin1(), x)
        || !Base64::decodeUrl(jwk.value(QLatin1String("y")).toString().toLatin1(), y) || x.size() != 32
        || y.size() != 32) {
        return nullptr;
    }
    // The uncompressed form of a point: 0x04, then x and y, 65 bytes in all.
    QByteArray point = '\x04' + x + y;
    char group[] = "prime256v1";
    // The parameters point into group and point without copying, so both must outlive the fromdata
    // call.
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), static_cast<size_t>(point.size())),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
    if (!ctx || EVP_PKEY_fromdata_init(ctx) != 1 || EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        key = nullptr;
    }
    // Also reached on failure; freeing a null context does nothing.
    EVP_PKEY_CTX_free(ctx);
    if (!key) {
        return nullptr;
    }
    // fromdata takes any bytes; a point off the curve must not become a key.
    EVP_PKEY_CTX *check = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    const bool onCurve = check && EVP_PKEY_public_check(check) == 1;
    EVP_PKEY_CTX_free(check);
    if (!onCurve) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

// The hash covers this exact text, so the members stand in alphabetical order without white space.
// Other members of the JWK have no influence.
QByteArray Jose::thumbprint(const QJsonObject &jwk)
{
    const QByteArray canonical = "{\"crv\":\"" + jwk.value(QLatin1String("crv")).toString().toUtf8() + "\",\"kty\":\""
        + jwk.value(QLatin1String("kty")).toString().toUtf8() + "\",\"x\":\""
        + jwk.value(QLatin1String("x")).toString().toUtf8() + "\",\"y\":\""
        + jwk.value(QLatin1String("y")).toString().toUtf8() + "\"}";
    return Base64::encodeUrl(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256));
}
