// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/readers/trustfilereaders.h"

#include <openssl/ecdsa.h>

using namespace OrvoTrustLists;

// A DER ECDSA signature on its own: an issuer directory's signature file.
bool TrustFileReaders::vciDirectorySignature(TrustFileInput &input, TrustFile &file)
{
    const QByteArray &content = input.content;
    if (input.first != 0x30 || content.size() > 160) {
        return false;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(content.constData());
    ECDSA_SIG *signature = d2i_ECDSA_SIG(nullptr, &p, content.size());
    const bool whole = signature && p == reinterpret_cast<const unsigned char *>(content.constData()) + content.size();
    ECDSA_SIG_free(signature);
    if (!whole) {
        return false;
    }
    file.info.kind = VciDirectorySignature;
    file.signature = content;
    file.info.state = Used;
    return true;
}
