// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/readers/trustfilereaders.h"

#include <QCborStreamReader>

using namespace OrvoTrustLists;

namespace {
// Reads {"c": [{"i": kid, "c": DER}, ...]}; false on anything else, duplicate keys included.
bool readEuList(const QByteArray &content, QVector<QPair<QByteArray, QByteArray>> &entries)
{
    // The parser is strict: an unknown or repeated key or a wrong type ends it with false. Entries
    // appended before that stay in the vector, so the caller must not use them after a failure.
    QCborStreamReader reader(content);
    // A whole text or byte string, however it is chunked.
    auto readWhole = [&](auto &out, auto readChunk) {
        out.clear();
        auto chunk = (reader.*readChunk)();
        // A string counts as complete only when the reader reports EndOfString after its last
        // chunk; an error status also ends the loop but gives false. The method pointer lets the
        // same loop serve text and bytes.
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = (reader.*readChunk)();
        }
        return chunk.status == QCborStreamReader::EndOfString;
    };
    auto readKey = [&](QString &key) { return reader.isString() && readWhole(key, &QCborStreamReader::readString); };
    auto readBytes = [&](QByteArray &bytes) {
        return reader.isByteArray() && readWhole(bytes, &QCborStreamReader::readByteArray);
    };
    if (!reader.isMap() || !reader.enterContainer()) {
        return false;
    }
    bool seenList = false;
    while (reader.hasNext()) {
        QString key;
        // "c" is the only key allowed in the outer map, and only once.
        if (!readKey(key) || key != QLatin1String("c") || seenList) {
            return false;
        }
        seenList = true;
        if (!reader.isArray() || !reader.enterContainer()) {
            return false;
        }
        while (reader.hasNext()) {
            if (!reader.isMap() || !reader.enterContainer()) {
                return false;
            }
            QByteArray kid;
            QByteArray der;
            bool seenKid = false;
            bool seenDer = false;
            while (reader.hasNext()) {
                QString field;
                if (!readKey(field)) {
                    return false;
                }
                // A second "i" or "c" does not match its branch, because the flag is already set,
                // and ends in the final else.
                if (field == QLatin1String("i") && !seenKid) {
                    seenKid = readBytes(kid);
                    if (!seenKid) {
                        return false;
                    }
                } else if (field == QLatin1String("c") && !seenDer) {
                    seenDer = readBytes(der);
                    if (!seenDer) {
                        return false;
                    }
                } else {
                    return false;
                }
            }
            // The certificate is required, but the kid may be missing and is then left empty for
            // euTrustList() to fill in.
            if (!reader.leaveContainer() || !seenDer) {
                return false;
            }
            entries.append(qMakePair(kid, der));
        }
        if (!reader.leaveContainer()) {
            return false;
        }
    }
    // The offset check refuses bytes after the map, and seenList refuses an empty map.
    return reader.leaveContainer() && reader.lastError() == QCborError::NoError
        && reader.currentOffset() == content.size() && seenList;
}
} // namespace

// A CBOR map: an EU list.
bool TrustFileReaders::euTrustList(TrustFileInput &input, TrustFile &file)
{
    // These are the first bytes a CBOR map can have: 0xa0 to 0xb7 hold the size themselves, 0xb8
    // to 0xbb are followed by it, and 0xbf opens a map of indefinite length.
    if (!((input.first >= 0xa0 && input.first <= 0xbb) || input.first == 0xbf)) {
        return false;
    }
    file.info.kind = EuTrustList;
    QVector<QPair<QByteArray, QByteArray>> entries;
    if (!readEuList(input.content, entries)) {
        // The file is still claimed as an EU list, but it gets no signers and no hash.
        return true;
    }
    for (const auto &entry : qAsConst(entries)) {
        // An empty kid is replaced by the key id computed from the certificate.
        file.signers.append(qMakePair(entry.first.isEmpty() ? TrustFiles::keyId(entry.second) : entry.first,
                                      SignerEntry { entry.second }));
    }
    // The hash covers the file exactly as read, not the parsed entries.
    file.sha256 = TrustFiles::sha256(input.content);
    file.info.state = file.signers.isEmpty() ? NoSigners : Used;
    return true;
}
