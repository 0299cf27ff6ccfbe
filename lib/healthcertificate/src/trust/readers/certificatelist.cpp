// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"
#include "trust/readers/trustfilereaders.h"

using namespace OrvoTrustLists;

// Shared by certificateList() and germanDscList(). It only appends signers; the caller sets the
// kind and calls settle() afterwards.
void TrustFileReaders::addListedCertificates(const JsonReader::Value &root, TrustFile &file)
{
    for (auto cert = root["certificates"].first(); cert.isValid(); cert = cert.next()) {
        // An entry without a type is accepted; one with another type than DSC is skipped.
        if (cert["certificateType"].isValid() && !cert["certificateType"].equals("DSC")) {
            continue;
        }
        const QByteArray encoded = cert["rawData"].bytes();
        if (encoded.isEmpty()) {
            continue;
        }
        const QByteArray kid = Base64::decodeAny(cert["kid"].bytes());
        // Without a usable kid the key id has to come from the certificate, so it is decoded at
        // once. With a kid, the Base64 text is stored undecoded, as a copy that does not depend on
        // the reader's memory.
        if (kid.isEmpty()) {
            const QByteArray der = Base64::decodeAny(encoded);
            file.signers.append(qMakePair(TrustFiles::keyId(der), SignerEntry { der }));
        } else {
            file.signers.append(qMakePair(
                kid, SignerEntry { QByteArray(encoded.constData(), encoded.size()), TrustFiles::allKinds, true }));
        }
    }
}

// {"certificates": [...]} without the German list's signature line.
bool TrustFileReaders::certificateList(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    // False means the content is of another kind, while true claims it.
    if (!json || !json->root().isObject() || !json->root()["certificates"].isArray()) {
        return false;
    }
    file.info.kind = CertificateList;
    addListedCertificates(json->root(), file);
    TrustFiles::settle(file);
    return true;
}
