// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "signature.h"
#include "orvohealthcertificateclock.h"
#include "truststore.h"

#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace {
// COSE algorithm identifiers. CoseSign1::verify turns down a message with another algorithm as
// InvalidSignature before a key is tried.
constexpr int algES256 = -7;
constexpr int algPS256 = -37;

// Writes a CBOR item head: major type in the top three bits, then the length in its shortest form,
// big-endian. A byte string (major 2) of 300 bytes gives 0x59 0x01 0x2C. A longer form would
// change the signed bytes, so signatures would stop verifying. The length must fit in 32 bits.
void appendHead(QByteArray &out, unsigned char major, quint64 length)
{
    const unsigned char type = major << 5;
    if (length < 24) {
        out.append(char(type | length));
    } else if (length < 0x100) {
        out.append(char(type | 24));
        out.append(char(length));
    } else if (length < 0x10000) {
        out.append(char(type | 25));
        out.append(char(length >> 8));
        out.append(char(length));
    } else {
        out.append(char(type | 26));
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.append(char(length >> shift));
        }
    }
}

// The protected header wins where both carry a value.
QCborValue headerValue(const CoseSign1::Message &message, int key)
{
    // Undefined is what QCborMap returns for a missing key, so a protected null still counts as
    // present and hides the unprotected value.
    const QCborValue value = message.protectedHeader.value(key);
    return value.isUndefined() ? message.unprotectedHeader.value(key) : value;
}
// Held per thread, so a Skip on one thread leaves decoding on the others unaffected.
// CoseSign1::verify does not consult it.
thread_local bool checksSkipped = false;
} // namespace

bool SignatureCheck::skipped()
{
    return checksSkipped;
}

// Remembers the earlier state so that Skips can nest: an inner one saves true and puts true back,
// and the outer one then restores false. They must end on the thread that made them, in reverse
// order.
SignatureCheck::Skip::Skip()
    : m_before(checksSkipped)
{
    checksSkipped = true;
}

SignatureCheck::Skip::~Skip()
{
    checksSkipped = m_before;
}

bool Rsa::verifyPS256(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature)
{
    // The base id of a key restricted to PSS is a different one, so such a key is refused here
    // too.
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA || signature.isEmpty()) {
        return false;
    }
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX *pctx = nullptr;
    // The order matters: OpenSSL accepts the MGF1 digest and the salt length only once PSS padding
    // is set. The comparisons with 1 treat errors, which may be negative, like a mismatch.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, &pctx, EVP_sha256(), nullptr, key) == 1
        && EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) == 1
        && EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) == 1 && EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, 32) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), signature.size(),
                            reinterpret_cast<const unsigned char *>(data.constData()), data.size())
            == 1;
    // Frees pctx as well, which belongs to ctx. A null ctx is fine here.
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool Ed25519::verify(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature)
{
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_ED25519 || signature.size() != 64) {
        return false;
    }
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so the digest must be null and the data must go in with a
    // single call.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), signature.size(),
                            reinterpret_cast<const unsigned char *>(data.constData()), data.size())
            == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

bool Ecdsa::verifyES256(EVP_PKEY *key, const QByteArray &data, const QByteArray &signature)
{
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_EC || signature.size() != 64) {
        return false;
    }
    // COSE carries r and s side by side; OpenSSL wants the DER form.
    const auto *raw = reinterpret_cast<const unsigned char *>(signature.constData());
    ECDSA_SIG *sig = ECDSA_SIG_new();
    BIGNUM *r = BN_bin2bn(raw, 32, nullptr);
    BIGNUM *s = BN_bin2bn(raw + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s only when it succeeds, so on failure they are freed
    // separately; afterwards ECDSA_SIG_free(sig) releases them too.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return false;
    }
    // With a null pointer i2d_ECDSA_SIG allocates the buffer itself, hence the OPENSSL_free below.
    // The DER length varies: an r or s with its top bit set gains a zero byte, so two such values
    // make 72 bytes.
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    if (derLength <= 0) {
        return false;
    }
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    const bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, der, derLength, reinterpret_cast<const unsigned char *>(data.constData()), data.size())
            == 1;
    EVP_MD_CTX_free(ctx);
    OPENSSL_free(der);
    return ok;
}

// Builds the CBOR array of four that was signed: context string, protected header, external data,
// payload. The protected bytes go in as received, because encoding the parsed map again could give
// other bytes.
QByteArray CoseSign1::signedBytes(const QByteArray &protectedBytes, const QByteArray &payload)
{
    QByteArray out;
    // The 24 spare bytes cover the array head, the context string and the heads of the byte
    // strings, 23 at most.
    out.reserve(protectedBytes.size() + payload.size() + 24);
    appendHead(out, 4, 4);
    appendHead(out, 3, 10);
    out.append("Signature1");
    appendHead(out, 2, protectedBytes.size());
    out.append(protectedBytes);
    // No external data is used, but its empty byte string still has to be there.
    appendHead(out, 2, 0);
    appendHead(out, 2, payload.size());
    out.append(payload);
    return out;
}

OrvoHealthCertificate::SignatureValidation CoseSign1::verify(const Message &message,
                                                             OrvoHealthCertificate::CertificateType kind,
                                                             const QDateTime &issuedAt, QString *signerName,
                                                             bool *signerChosen)
{
    // Without a key id, or with one the trust store does not know, the result is UnknownSignature;
    // failures after that give InvalidSignature.
    const QCborValue kidValue = headerValue(message, 4);
    if (!kidValue.isByteArray()) {
        return OrvoHealthCertificate::UnknownSignature;
    }
    const auto signers = TrustStore::instance().signers(kidValue.toByteArray());
    if (signers.isEmpty()) {
        return OrvoHealthCertificate::UnknownSignature;
    }

    // A missing or non-integer algorithm becomes 0, which matches neither constant.
    const qint64 alg = headerValue(message, 1).toInteger(0);
    if (alg != algES256 && alg != algPS256) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    const QByteArray data = signedBytes(message.protectedBytes, message.payload);
    // Without a usable issue time the signer must be valid now: a forger
    // could otherwise drop the time to revive an expired signer.
    const qint64 signedAt
        = (issuedAt.isValid() ? issuedAt : OrvoHealthCertificateClock::currentDateTimeUtc()).toSecsSinceEpoch();
    // Several signers can share a key id, so one that does not fit or verify just moves the search
    // on to the next.
    for (const auto &signer : signers) {
        // Both ends of the validity period count as valid, in whole seconds.
        if (signedAt < signer->notBefore || signedAt > signer->notAfter) {
            continue;
        }
        // The kinds field has one bit per certificate type, at the position of its enum value: a
        // type with value 2 needs the bit 4.
        if (!(signer->kinds & (1u << kind))) {
            continue;
        }
        const bool ok = alg == algES256 ? Ecdsa::verifyES256(signer->key, data, message.signature)
                                        : Rsa::verifyPS256(signer->key, data, message.signature);
        if (ok) {
            if (signerName) {
                *signerName = signer->name;
            }
            if (signerChosen) {
                *signerChosen = signer->chosen;
            }
            return OrvoHealthCertificate::ValidSignature;
        }
    }
    return OrvoHealthCertificate::InvalidSignature;
}
