// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"
#include "trust/readers/trustfilereaders.h"

#include <algorithm>
#include <cctype>

using namespace OrvoTrustLists;

// A line of Base64 and then JSON: the German list.
bool TrustFileReaders::germanDscList(TrustFileInput &input, TrustFile &file)
{
    Base64Line line;
    // With nothing after the first line there is no list to sign, so the content is left to
    // another reader.
    if (!base64Line(input, line) || line.restBlank) {
        return false;
    }
    const QByteArray &content = input.content;
    const QByteArray &head = line.head;
    const int newline = line.newline;
    const int brace = content.indexOf('{', newline);
    // Only white space may stand between the first line and the brace. The cast to uchar matters
    // because isalnum() is undefined for negative values.
    if (head.isEmpty() || brace < 0 || !content.mid(newline, brace - newline).trimmed().isEmpty()
        || !std::all_of(head.cbegin(), head.cend(),
                        [](char c) { return std::isalnum(uchar(c)) || c == '+' || c == '/' || c == '='; })) {
        return false;
    }
    file.info.kind = GermanDscList;
    file.signature = Base64::decodeAny(head);
    // Surrounding white space is not part of the signed data, so a final newline makes no
    // difference.
    file.signedData = content.mid(newline + 1).trimmed();
    JsonReader reader;
    // The whole input is not JSON because of its first line, so a separate reader starts at the
    // brace. Duplicate keys are refused, since they leave open which value counts.
    if (!reader.read(content.mid(brace), TrustFiles::maxJsonDepth, TrustFiles::maxJsonNodes)
        || reader.hasDuplicateKeys()) {
        return true;
    }
    addListedCertificates(reader.root(), file);
    TrustFiles::settle(file);
    return true;
}
