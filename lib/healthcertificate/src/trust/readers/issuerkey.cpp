// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/readers/trustfilereaders.h"

using namespace OrvoTrustLists;

// A key read by the scheme that names it (DIVOC), not through the index.
bool TrustFileReaders::pemIssuerKey(TrustFileInput &input, TrustFile &file)
{
    if (!input.content.contains("-----BEGIN PUBLIC KEY-----")
        || input.content.contains("-----BEGIN CERTIFICATE-----")) {
        return false;
    }
    file.info.kind = IssuerKey;
    file.info.state = Used;
    return true;
}

// A key description of a scheme that looks up its own keys (DIVOC).
bool TrustFileReaders::jsonIssuerKey(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    if (!json || !json->root().isObject() || !json->root()["verificationMethod"].isString()) {
        return false;
    }
    file.info.kind = IssuerKey;
    file.info.state = Used;
    return true;
}
