// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "nzcpdecoder.h"
#include "cbor.h"
#include "orvocertificatedata_p.h"
#include "signature.h"
#include "truststore.h"

#include <QCborArray>
#include <QCborMap>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace {
// Turns the text of an "NZCP:/1/" pass into a certificate record: Base32 to bytes, CBOR to a
// tagged four-part COSE array, then the protected header and the claims, each decoded from its own
// byte string. Input of the wrong shape gives an empty QVariant, while an unknown key or a failed
// signature still gives a record whose signatureState says so. verify works on the raw header and
// payload bytes instead of re-encoded maps, because the signature covers those exact bytes.
constexpr int algES256 = -7;

// RFC 4648 Base32, upper case, no padding.
bool base32Decode(const QByteArray &text, QByteArray &out)
{
    // Eight characters carry five bytes; a shorter last group of 2, 4, 5 or 7 characters carries
    // 1, 2, 3 or 4. No whole number of bytes ends in 1, 3 or 6 characters.
    const int rest = text.size() % 8;
    if (text.isEmpty() || rest == 1 || rest == 3 || rest == 6) {
        return false;
    }
    out.clear();
    out.reserve(text.size() * 5 / 8);
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : text) {
        int value = 0;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= '2' && c <= '7') {
            value = c - '2' + 26;
        } else {
            return false;
        }
        // At most 7 bits wait here, so 12 is the peak after adding five. Bytes already written
        // drift out of the top of the unsigned buffer, and the mask below hides the rest. "ME"
        // gives 12 and 4: 12 * 32 + 4 = 388 in 10 bits, and 388 >> 2 = 97, which is 'a'.
        buffer = (buffer << 5) | quint32(value);
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((buffer >> bits) & 0xff));
        }
    }
    return true;
}

// "did:web:nzcp.identity.health.nz" -> "nzcp.identity.health.nz"
QString didHost(const QString &did)
{
    if (!did.startsWith(QLatin1String("did:web:"))) {
        return did;
    }
    // The path is cut off at the first colon before percent-decoding, so an encoded port survives:
    // "did:web:host%3A8080:path" becomes "host:8080".
    return QUrl::fromPercentEncoding(did.mid(8).section(QLatin1Char(':'), 0, 0).toUtf8());
}

// A missing or non-string value gives an empty string; runs of white space shrink to one space.
QString text(const QCborMap &map, QLatin1String key)
{
    return map.value(key).toString().simplified();
}

bool isPublicCovidPass(const QCborMap &vc)
{
    const QCborArray types = vc.value(QLatin1String("type")).toArray();
    for (const auto &type : types) {
        if (type.toString() == QLatin1String("PublicCovidPass")) {
            return true;
        }
    }
    return false;
}

// Both alg and kid belong in the protected header: a kid found only outside it
// names a key, but the signature does not cover the choice, so it never verifies.
OrvoHealthCertificate::SignatureValidation verify(const QString &iss, const QCborMap &protectedHeader,
                                                  const QCborMap &unprotectedHeader, const QByteArray &protectedBytes,
                                                  const QByteArray &payload, const QByteArray &signature, bool *chosen)
{
    // In COSE headers, label 4 is the key id and label 1 the algorithm.
    const QCborValue protectedKid = protectedHeader.value(4);
    const QCborValue kid = protectedKid.isByteArray() ? protectedKid : unprotectedHeader.value(4);
    if (!kid.isByteArray()) {
        return OrvoHealthCertificate::UnknownSignature;
    }
    const auto keys
        = TrustStore::instance().issuerKeys(TrustStore::Scheme::Nzcp, iss, QString::fromUtf8(kid.toByteArray()));
    // This comes before the algorithm check, so a pass whose key is not known counts as unknown,
    // not invalid, whatever its algorithm.
    if (keys.isEmpty()) {
        return OrvoHealthCertificate::UnknownSignature;
    }
    // A missing algorithm reads as 0 and is refused like any other that is not ES256.
    if (!protectedKid.isByteArray() || protectedHeader.value(1).toInteger(0) != algES256) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    // Keys from several trust files add up: any one that verifies makes the signature valid.
    const QByteArray data = CoseSign1::signedBytes(protectedBytes, payload);
    // *chosen is written only for the key that verifies; on every other path the caller's value
    // stays.
    for (const auto &key : keys) {
        if (Ecdsa::verifyES256(key->key, data, signature)) {
            *chosen = key->chosen;
            return OrvoHealthCertificate::ValidSignature;
        }
    }
    return OrvoHealthCertificate::InvalidSignature;
}
} // namespace

QVariant NzcpDecoder::decode(const QByteArray &payload)
{
    // Other versions are not read.
    if (!payload.startsWith("NZCP:/1/")) {
        return {};
    }
    QByteArray bytes;
    if (!base32Decode(payload.mid(8), bytes)) {
        return {};
    }
    const QCborValue cose = Cbor::decode(bytes);
    // Tag 18 marks a COSE_Sign1 message; an untagged array is refused.
    if (!cose.isTag() || cose.tag() != QCborTag(18)) {
        return {};
    }
    const QCborArray array = cose.taggedValue().toArray();
    // The order is fixed: protected header, unprotected header, payload, signature. A null
    // unprotected header is accepted and becomes an empty map when passed to verify.
    if (array.size() != 4 || !array.at(0).isByteArray() || !array.at(2).isByteArray() || !array.at(3).isByteArray()
        || !(array.at(1).isMap() || array.at(1).isNull())) {
        return {};
    }
    const QByteArray protectedBytes = array.at(0).toByteArray();
    const QCborValue protectedHeader = Cbor::decode(protectedBytes);
    const QCborValue claimsValue = Cbor::decode(array.at(2).toByteArray());
    if (!protectedHeader.isMap() || !claimsValue.isMap()) {
        return {};
    }
    const QCborMap claims = claimsValue.toMap();
    const QString iss = claims.value(1).toString();
    const QCborMap vc = claims.value(QLatin1String("vc")).toMap();
    const QCborMap subject = vc.value(QLatin1String("credentialSubject")).toMap();
    if (!iss.startsWith(QLatin1String("did:")) || !isPublicCovidPass(vc) || subject.isEmpty()) {
        return {};
    }

    std::unique_ptr<OrvoCertificateData> d(new OrvoCertificateData);
    d->scheme = OrvoCertificateData::Nzcp;
    d->type = OrvoHealthCertificate::Vaccination;
    const QString given = text(subject, QLatin1String("givenName"));
    const QString family = text(subject, QLatin1String("familyName"));
    // Trimming removes the joining space when either name is absent.
    d->name = QStringList { given, family }.join(QLatin1Char(' ')).trimmed();
    const QString dob = text(subject, QLatin1String("dob"));
    d->dateOfBirth = dob.size() == 10 ? QDate::fromString(dob, Qt::ISODate) : QDate();
    d->country = QStringLiteral("NZ");
    d->disease = QStringLiteral("COVID-19");
    d->certificateIssuer = didHost(iss);
    // Claim 7 is the token id. Only 16 bytes make a UUID; at any other length certificateId is
    // left unset.
    const QByteArray cti = claims.value(7).toByteArray();
    if (cti.size() == 16) {
        d->certificateId = QStringLiteral("urn:uuid:") + QUuid::fromRfc4122(cti).toString(QUuid::WithoutBraces);
    }
    // Claim 5 is the "not before" time, used here as the issue date; claim 4 is the expiry.
    d->certificateIssueDate = Cbor::toDateTime(claims.value(5));
    d->certificateExpiryDate = Cbor::toDateTime(claims.value(4));
    d->signatureState = SignatureCheck::skipped()
        ? OrvoHealthCertificate::PendingSignature
        : verify(iss, protectedHeader.toMap(), array.at(1).toMap(), protectedBytes, array.at(2).toByteArray(),
                 array.at(3).toByteArray(), &d->signerChosen);
    // The issuer is only the pass's own statement until a key confirms it, so it becomes the
    // signer's name only after a valid signature.
    if (d->signatureState == OrvoHealthCertificate::ValidSignature) {
        d->signerName = d->certificateIssuer;
    }
    d->rawData = payload;
    return OrvoCertificateData::toVariant(d.release());
}
