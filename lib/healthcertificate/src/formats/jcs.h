// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "formats/jsonreader.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <functional>

// The JSON Canonicalization Scheme (RFC 8785): members sorted by their keys' UTF-16 code units, no
// white space, numbers as ECMAScript writes them, strings with the fewest escapes, UTF-8.
namespace Jcs {
/// Appends the canonical form of the value; false for what the scheme cannot represent
/// (duplicate keys, lone surrogates, numbers outside the double range).
bool serialize(const JsonReader::Value &value, QByteArray &out);
/// Narrower rules for a Qt JSON value, as a caller's own format needs them.
struct Rules
{
    /// Nesting of arrays and objects refused beyond this.
    int maxDepth = 64;
    /// Numbers this refuses are refused; all finite ones otherwise.
    std::function<bool(double)> acceptNumber;
    /// Lone surrogates are copied as they are instead of refusing the text.
    bool loneSurrogates = false;
};
/// Appends the canonical form of a Qt JSON value (whose objects cannot hold a key twice).
bool serialize(const QJsonValue &value, QString &out, const Rules &rules = {});
/// A whole JSON text in canonical form; false when it is not valid UTF-8 JSON within the bounds.
bool canonicalize(const QByteArray &json, QByteArray &out, int maxDepth = 32, int maxValues = 8192);
/// A number as ECMAScript's Number.prototype.toString writes it; false for NaN and the infinities.
bool number(double value, QByteArray &out);
/// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isUtf8(const QByteArray &text);
} // namespace Jcs
