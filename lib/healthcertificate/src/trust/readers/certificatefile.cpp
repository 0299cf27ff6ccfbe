// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/pki.h"
#include "trust/readers/trustfilereaders.h"

#include <openssl/x509.h>

using namespace OrvoTrustLists;

namespace {
// A certificate on its own: its key usage says what it may sign, and it may be a CA of ICAO seals.
void addPlain(TrustFile &file, const QByteArray &der)
{
    file.certificates.append(der);
    SignerEntry entry { der };
    entry.role = SignerRole::Unstated;
    entry.icaoAnchor = true;
    file.signers.append(qMakePair(TrustFiles::keyId(der), entry));
}
} // namespace

bool TrustFileReaders::pemCertificates(TrustFileInput &input, TrustFile &file)
{
    if (!input.content.contains("-----BEGIN CERTIFICATE-----")) {
        return false;
    }
    file.info.kind = Certificate;
    for (const QByteArray &der : TrustFiles::pemCertificates(input.content)) {
        addPlain(file, der);
    }
    file.info.state = file.signers.isEmpty() ? Malformed : Used;
    return true;
}

bool TrustFileReaders::derCertificate(TrustFileInput &input, TrustFile &file)
{
    if (input.first != 0x30) {
        return false;
    }
    X509 *cert = Pki::parseDer(input.content);
    if (!cert) {
        return false;
    }
    X509_free(cert);
    file.info.kind = Certificate;
    addPlain(file, input.content);
    file.info.state = Used;
    return true;
}

// DER that is neither a certificate nor a signature file.
bool TrustFileReaders::damagedDer(TrustFileInput &input, TrustFile &file)
{
    if (input.first != 0x30) {
        return false;
    }
    file.info.kind = Certificate;
    return true;
}
