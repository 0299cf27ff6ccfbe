// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>

// The library's one Base64: a table decoder four characters at a time, as trust lists are megabytes of it.
namespace Base64 {
/// Standard or URL-safe alphabet alike, as the trust lists mix them; padding, line breaks and anything else outside
/// the alphabet are skipped.
QByteArray decodeAny(const char *text, int size);
QByteArray decodeAny(const QByteArray &text);
/// Strict base64url without padding, as JOSE writes it; false on any other character or a dangling one.
bool decodeUrl(const QByteArray &text, QByteArray &out);
/// base64url without padding, as JOSE writes it.
QByteArray encodeUrl(const QByteArray &data);
} // namespace Base64
