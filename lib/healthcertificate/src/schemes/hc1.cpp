// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "schemes/hc1.h"
#include "formats/base45.h"
#include "formats/cbor.h"
#include "formats/inflate.h"
#include "orvocertificatedata_p.h"

#include <QCborArray>

namespace {
constexpr int vhlSubClaim = 5;
// No QR code holds more; a larger inflated size is a deflate bomb.
constexpr int maxInflatedSize = 64 * 1024;

bool inflate(const QByteArray &in, QByteArray &out)
{
    // Deflate with the zlib header (0x78 ..) is the only compression the format knows.
    if (in.size() < 2 || static_cast<unsigned char>(in[0]) != 0x78) {
        return false;
    }
    return Inflate::decompress(in, out, Inflate::Framing::Zlib, maxInflatedSize);
}

bool readCose(const QByteArray &bytes, CoseSign1::Message &message)
{
    QCborValue cose = Cbor::decode(bytes);
    // Tag 18 (COSE_Sign1), sometimes inside tag 61 (CWT), sometimes no tag at all.
    for (int i = 0; i < 2 && cose.isTag(); ++i) {
        const auto tag = cose.tag();
        if (tag != QCborTag(18) && tag != QCborTag(61)) {
            return false;
        }
        cose = cose.taggedValue();
    }
    const QCborArray array = cose.toArray();
    // A value that is still tagged after two rounds is no array and fails here. The element types
    // are tested first because toByteArray() gives an empty array for a wrong type instead of
    // failing.
    if (!cose.isArray() || array.size() != 4 || !array.at(0).isByteArray() || !array.at(2).isByteArray()
        || !array.at(3).isByteArray()) {
        return false;
    }
    message.protectedBytes = array.at(0).toByteArray();
    // An empty byte string stands for an empty header, so the default map stays. The raw bytes are
    // kept beside the map because a COSE signature covers them exactly as encoded.
    if (!message.protectedBytes.isEmpty()) {
        const QCborValue header = Cbor::decode(message.protectedBytes);
        if (!header.isMap()) {
            return false;
        }
        message.protectedHeader = header.toMap();
    }
    const QCborValue unprotectedHeader = array.at(1);
    if (unprotectedHeader.isMap()) {
        message.unprotectedHeader = unprotectedHeader.toMap();
    } else if (!unprotectedHeader.isNull()) {
        return false;
    }
    message.payload = array.at(2).toByteArray();
    message.signature = array.at(3).toByteArray();
    return true;
}
} // namespace

bool Hc1::open(const QByteArray &payload, Envelope &envelope)
{
    if (!payload.startsWith("HC1:")) {
        return false;
    }
    QByteArray compressed;
    if (!Base45::decode(payload.mid(4), compressed)) {
        return false;
    }
    QByteArray coseBytes;
    if (!inflate(compressed, coseBytes)) {
        return false;
    }
    if (!readCose(coseBytes, envelope.message)) {
        return false;
    }
    const QCborValue claimsValue = Cbor::decode(envelope.message.payload);
    if (!claimsValue.isMap()) {
        return false;
    }
    envelope.claims = claimsValue.toMap();
    return true;
}

void Hc1::finish(OrvoCertificateData &d, const Envelope &envelope, const QByteArray &payload)
{
    const QCborMap &claims = envelope.claims;
    // -260 is the HCERT claim. Where it is missing or no map, toMap() gives an empty map and the
    // lookup an undefined value, so the link just stays unset.
    const QCborValue link = claims.value(-260).toMap().value(vhlSubClaim);
    if (link.isString() && link.toString().startsWith(QLatin1String("vhlink:/"))) {
        d.vhlLink = link.toString();
    }
    d.rawData = payload;
    d.certificateIssueDate = Cbor::toDateTime(claims.value(6));
    d.certificateExpiryDate = Cbor::toDateTime(claims.value(4));
    d.signatureState = SignatureCheck::skipped()
        ? OrvoHealthCertificate::PendingSignature
        : CoseSign1::verify(envelope.message, d.type, d.certificateIssueDate, &d.signerName, &d.signerChosen);
}
