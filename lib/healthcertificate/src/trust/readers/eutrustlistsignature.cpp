// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/cbor.h"
#include "trust/readers/trustfilereaders.h"

#include <QCborArray>
#include <QCborMap>

using namespace OrvoTrustLists;

// A COSE_Sign1 (tagged or not): an EU list's signature file.
bool TrustFileReaders::euTrustListSignature(TrustFileInput &input, TrustFile &file)
{
    // 0xd2 is CBOR tag 18 (0xc0 + 18), the tag of COSE_Sign1, and 0x84 is an array of four items.
    if (input.first != 0xd2 && input.first != 0x84) {
        return false;
    }
    Entry &info = file.info;
    info.kind = EuTrustListSignature;
    QCborValue cose = Cbor::decode(input.content);
    if (cose.isTag()) {
        cose = cose.tag() == QCborTag(18) ? cose.taggedValue() : QCborValue();
    }
    const QCborArray array = cose.toArray();
    // The four items are protected header, unprotected header, payload and signature. A wrong
    // shape still returns true, leaving the file claimed but not marked as used.
    if (array.size() != 4 || !array.at(0).isByteArray() || !array.at(2).isByteArray() || !array.at(3).isByteArray()) {
        return true;
    }
    // Header and payload are byte strings that contain CBOR themselves, so each is decoded a
    // second time.
    const QCborMap protectedHeader = Cbor::decode(array.at(0).toByteArray()).toMap();
    const QCborMap payload = Cbor::decode(array.at(2).toByteArray()).toMap();
    const QByteArray hash = payload.value(2).toByteArray();
    if (hash.size() != 32) {
        return true;
    }
    file.signedHash = hash;
    // The signature covers the original bytes, and encoding the maps again might not reproduce
    // them.
    file.protectedBytes = array.at(0).toByteArray();
    file.payload = array.at(2).toByteArray();
    file.signature = array.at(3).toByteArray();
    file.algorithm = QString::number(protectedHeader.value(1).toInteger());
    file.signatureKid = protectedHeader.value(4).toByteArray();
    // The kid in the protected header wins; the unprotected one is only a fallback.
    if (file.signatureKid.isEmpty()) {
        file.signatureKid = array.at(1).toMap().value(4).toByteArray();
    }
    info.date = Cbor::toDateTime(payload.value(5));
    info.signatureExpiry = Cbor::toDateTime(payload.value(4));
    // This only says that the file was read; the signature is not checked here.
    info.state = Used;
    return true;
}
