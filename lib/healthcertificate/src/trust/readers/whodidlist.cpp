// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"
#include "trust/readers/trustfilereaders.h"

using namespace OrvoTrustLists;

// A DID document whose methods carry certificates: a list of the WHO trust network. One whose id is no DID is
// damaged.
bool TrustFileReaders::whoDidList(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    if (!json || !json->root().isObject() || !json->root()["verificationMethod"].isArray()) {
        return false;
    }
    const auto root = json->root();
    const QString id = root["id"].toString();
    // Kind and state stay Unrecognised and Malformed, as TrustFiles::read set them, and returning
    // true keeps later readers from trying the document.
    if (!id.startsWith(QLatin1String("did:"))) {
        return true;
    }
    bool x509 = false;
    for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
        x509 = x509 || method["publicKeyJwk"]["x5c"].isArray();
    }
    // A DID document without certificates is left to the readers after this one, the next being
    // nzcpDid.
    if (!x509) {
        return false;
    }
    Entry &info = file.info;
    info.kind = WhoDidList;
    for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
        // Plain DID strings refer to other documents.
        if (!method.isObject()) {
            continue;
        }
        const QString methodId = method["id"].toString();
        const int hash = methodId.indexOf(QLatin1Char('#'));
        // "did:web:h:DSC#abc=" gives "abc="; a method id without '#' falls back to the "kid" of
        // its JWK.
        const QString kidText = hash >= 0 ? methodId.mid(hash + 1) : method["publicKeyJwk"]["kid"].toString();
        const QByteArray encoded = method["publicKeyJwk"]["x5c"].first().bytes();
        const QByteArray kid = Base64::decodeAny(kidText.toLatin1());
        if (encoded.isEmpty() || kid.isEmpty()) {
            continue;
        }
        // Decoding and hashing every certificate is costly, so it happens only for a full read. A
        // mismatch is noted for the listing and the entry is still added.
        if (input.full && kid != TrustFiles::keyId(Base64::decodeAny(encoded))) {
            info.kidMismatches.append(kidText);
        }
        SignerEntry entry { QByteArray(encoded.constData(), encoded.size()), TrustFiles::allKinds, true };
        // The last segment before the key id names the entry's role: DSC, or one of the CAs.
        const QString path = hash >= 0 ? methodId.left(hash) : id;
        // "did:web:h:v2:trustlist:D:SWE:DSC" gives "DSC". Without a colon lastIndexOf is -1, so
        // the whole path is taken.
        const QString usage = path.mid(path.lastIndexOf(QLatin1Char(':')) + 1);
        if (usage == QLatin1String("DSC")) {
            entry.role = SignerRole::DocumentSigner;
        } else if (usage == QLatin1String("SCA") || usage == QLatin1String("CSCA") || usage == QLatin1String("DECA")) {
            entry.role = SignerRole::Authority;
            entry.icaoAnchor = usage == QLatin1String("CSCA");
        } else {
            entry.role = SignerRole::Unstated;
        }
        file.signers.append(qMakePair(kid, entry));
    }
    // did:web:<host>:v2:trustlist:<domain>:<participant>[:<usage>]
    const QStringList segments = id.split(QLatin1Char(':'));
    // In "did:web:h:v2:trustlist:D:SWE" the word is segment 4 of 0 to 6, so segment 6, "SWE", is
    // the issuer. An id without it, or too short after it, gives its last segment.
    const int list = segments.indexOf(QStringLiteral("trustlist"));
    info.issuer = list >= 0 && list + 2 < segments.size() ? segments.at(list + 2) : segments.last();
    info.date = TrustFiles::isoTime(root["proof"]["created"].toString());
    // If every method was skipped above, this leaves the list at NoSigners rather than Malformed.
    TrustFiles::settle(file);
    return true;
}
