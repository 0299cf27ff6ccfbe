// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// JSON-LD 1.1 expansion and RDF conversion as far as signed credentials and trust lists need it,
// and URDNA2015 canonical N-Quads of the result, as the jsonld.js 4 to 8 family writes them.
// Remote contexts come only from a loader, never from the network; features outside that
// subset (@reverse, @nest, @included, index/id/type maps, @base, @import, @direction) fail
// rather than give a different canonical form.
namespace JsonLd {
/// The "@context" document for a context URL, or nothing when the URL is not known.
using ContextLoader = std::function<std::optional<QJsonObject>(const QString &url)>;

/// The pinned context documents compiled in (W3C credentials v1, security v1 and v2, the
/// Ed25519 2018 suite and the DIVOC vaccination and test contexts with the URLs that share them).
std::optional<QJsonObject> pinnedContext(const QString &url);

/// Caps of the work done for one document; a document beyond them fails.
struct Limits
{
    int maxQuads = 4096;
    int maxBlankNodes = 1024;
    /// Hashing steps of the blank-node labelling; keeps hostile node graphs far below 100 ms.
    int maxHashingWork = 20000;
};

/// The URDNA2015 canonical N-Quads of the document, each line ending in " .\n", sorted;
/// nothing on a failure, which *error then describes.
std::optional<QByteArray> canonicalNQuads(const QJsonObject &document, QString *error = nullptr,
                                          const ContextLoader &loader = pinnedContext, const Limits &limits = {});

/// A JSON object to be canonicalised, read strictly: nothing for invalid JSON, nesting deeper than
/// maxDepth, more than maxValues values, or a key twice in one object (readers disagree on which
/// value counts, so what is shown might not be what was signed).
std::optional<QJsonObject> parseDocument(const QByteArray &json, int maxDepth = 32, int maxValues = 8192);

/// A plain string literal as it stands in N-Quads, quotes included.
QByteArray quotedLiteral(const QString &value);
} // namespace JsonLd
