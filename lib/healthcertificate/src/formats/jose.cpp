// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jose.h"

#include <QCryptographicHash>

#include <array>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

bool Jose::base64UrlDecode(const QByteArray &text, QByteArray &out)
{
    static const auto table = [] {
        std::array<signed char, 256> t {};
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        for (int i = 0; i < 64; ++i) {
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        }
        return t;
    }();
    if (text.size() % 4 == 1) {
        return false;
    }
    out.resize(text.size() * 3 / 4);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = table[static_cast<unsigned char>(c)];
        if (value < 0) {
            out.clear();
            return false;
        }
        buffer = (buffer << 6) | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *dst++ = static_cast<unsigned char>(buffer >> bits);
        }
    }
    return true;
}

QByteArray Jose::base64UrlEncode(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

EVP_PKEY *Jose::publicKey(const QJsonObject &jwk)
{
    if (jwk.value(QLatin1String("kty")).toString() != QLatin1String("EC")
        || jwk.value(QLatin1String("crv")).toString() != QLatin1String("P-256")) {
        return nullptr;
    }
    QByteArray x;
    QByteArray y;
    if (!base64UrlDecode(jwk.value(QLatin1String("x")).toString().toLatin1(), x)
        || !base64UrlDecode(jwk.value(QLatin1String("y")).toString().toLatin1(), y) || x.size() != 32
        || y.size() != 32) {
        return nullptr;
    }
    QByteArray point = '\x04' + x + y;
    char group[] = "prime256v1";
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

QByteArray Jose::thumbprint(const QJsonObject &jwk)
{
    const QByteArray canonical = "{\"crv\":\"" + jwk.value(QLatin1String("crv")).toString().toUtf8() + "\",\"kty\":\""
        + jwk.value(QLatin1String("kty")).toString().toUtf8() + "\",\"x\":\""
        + jwk.value(QLatin1String("x")).toString().toUtf8() + "\",\"y\":\""
        + jwk.value(QLatin1String("y")).toString().toUtf8() + "\"}";
    return base64UrlEncode(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256));
}

bool Jose::nestingWithin(const QByteArray &json, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : json) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}
