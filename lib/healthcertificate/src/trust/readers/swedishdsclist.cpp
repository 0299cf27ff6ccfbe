// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"
#include "trust/readers/trustfilereaders.h"

#include <cctype>

using namespace OrvoTrustLists;

// Recognises a signer list that is a compact JWS on a single line and turns it into the fields of
// a TrustFile. base64Line measures the first line without decoding it, so foreign content is
// refused cheaply. swedishDscList then splits that line at its dots, parses header and payload as
// strict JSON, and collects each country's keys as signers. No signature is verified here: the
// signed bytes, signature, algorithm and chain are stored in the TrustFile for that.
bool TrustFileReaders::base64Line(const TrustFileInput &input, Base64Line &line)
{
    const QByteArray &content = input.content;
    if (input.first == '{' || input.first == '[') {
        return false;
    }
    int end = input.start;
    while (end < content.size()) {
        const uchar c = uchar(content.at(end));
        if (!std::isalnum(c) && c != '+' && c != '/' && c != '=' && c != '-' && c != '_' && c != '.') {
            break;
        }
        ++end;
    }
    // The run must stop at a line break or the end of the content. "abc\n" qualifies; "abc def"
    // stops at the blank and is refused.
    const bool lineEnds = end == content.size() || content.at(end) == '\n' || content.at(end) == '\r';
    if (end == input.start || !lineEnds) {
        return false;
    }
    line.end = end;
    line.newline = content.indexOf('\n', end);
    line.head = content.mid(input.start, end - input.start);
    line.restBlank = true;
    for (int i = end; i < content.size() && line.restBlank; ++i) {
        line.restBlank = QChar::isSpace(uchar(content.at(i)));
    }
    return true;
}

// A compact JWS on one line: the Swedish list.
bool TrustFileReaders::swedishDscList(TrustFileInput &input, TrustFile &file)
{
    Base64Line line;
    if (!base64Line(input, line) || !line.restBlank) {
        return false;
    }
    const auto parts = line.head.split('.');
    if (parts.size() != 3) {
        return false;
    }
    Entry &info = file.info;
    // The format counts as recognised from here on. The early returns below answer true, so no
    // later reader is tried and the state stays Malformed, as TrustFiles::read set it.
    info.kind = SwedishDscList;
    const QByteArray headerJson = Base64::decodeAny(parts[0]);
    const QByteArray payloadJson = Base64::decodeAny(parts[1]);
    file.signature = Base64::decodeAny(parts[2]);
    JsonReader header;
    JsonReader payload;
    if (!header.read(headerJson, TrustFiles::maxJsonDepth, TrustFiles::maxJsonNodes)
        || !payload.read(payloadJson, TrustFiles::maxJsonDepth, TrustFiles::maxJsonNodes) || header.hasDuplicateKeys()
        || payload.hasDuplicateKeys()) {
        return true;
    }
    const auto trustList = payload.root()["dsc_trust_list"];
    if (!trustList.isObject()) {
        return true;
    }
    file.algorithm = header.root()["alg"].toString();
    for (auto cert = header.root()["x5c"].first(); cert.isValid(); cert = cert.next()) {
        file.chain.append(Base64::decodeAny(cert.bytes()));
    }
    // A JWS signature covers the encoded text, so the two parts are joined as they stood, not
    // re-encoded from the JSON.
    file.signedData = parts[0] + '.' + parts[1];
    for (auto country = trustList.first(); country.isValid(); country = country.next()) {
        // Made anew for each country, so one country's usage limits don't reach an equal key id of
        // another.
        QHash<QString, unsigned int> limits;
        const auto eku = country["eku"];
        for (auto kid = eku.first(); kid.isValid(); kid = kid.next()) {
            QStringList oids;
            for (auto oid = kid.first(); oid.isValid(); oid = oid.next()) {
                oids.append(oid.toString());
            }
            limits.insert(kid.key(), TrustFiles::kindsOfOids(oids));
        }
        for (auto key = country["keys"].first(); key.isValid(); key = key.next()) {
            const QString kidText = key["kid"].toString();
            const QByteArray encoded = key["x5c"].first().bytes();
            if (encoded.isEmpty()) {
                continue;
            }
            // A key id without an "eku" entry may sign all kinds.
            const unsigned int kinds = limits.value(kidText, TrustFiles::allKinds);
            // Without a stated key id it must be computed from the certificate, which forces
            // decoding now. Otherwise the Base64 text is kept and TrustStore decodes it on lookup.
            if (kidText.isEmpty()) {
                const QByteArray der = Base64::decodeAny(encoded);
                file.signers.append(qMakePair(TrustFiles::keyId(der), SignerEntry { der, kinds }));
            } else {
                // This constructor copies the bytes, so the entry does not depend on payload,
                // which ends with this function.
                file.signers.append(
                    qMakePair(Base64::decodeAny(kidText.toLatin1()),
                              SignerEntry { QByteArray(encoded.constData(), encoded.size()), kinds, true }));
            }
        }
    }
    info.issuer = payload.root()["iss"].toString();
    info.date = TrustFiles::numericTime(payload.root()["iat"].toDouble());
    info.signatureExpiry = TrustFiles::numericTime(payload.root()["exp"].toDouble());
    info.state = file.signers.isEmpty() ? NoSigners : Used;
    return true;
}
