// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/readers/trustfilereaders.h"

using namespace OrvoTrustLists;

// The SMART issuer directory: every issuer's key set, signed by a signature file beside it.
bool TrustFileReaders::vciDirectory(TrustFileInput &input, TrustFile &file)
{
    const JsonReader *json = input.json();
    if (!json || !json->root().isObject() || !json->root()["issuerInfo"].isArray()) {
        return false;
    }
    const auto root = json->root();
    file.info.kind = VciDirectory;
    file.content = input.content;
    for (auto entry = root["issuerInfo"].first(); entry.isValid(); entry = entry.next()) {
        const auto issuer = entry["issuer"];
        const QString iss = issuer["iss"].toString();
        if (!iss.isEmpty()) {
            addShcKeySet(entry, iss, issuer["name"].toString(), file);
        }
    }
    file.info.date = TrustFiles::isoTime(root["time"].toString());
    file.info.issuer = root["directory"].toString();
    TrustFiles::settle(file);
    return true;
}
