// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QCborValue>
#include <QDateTime>

namespace Cbor {
/// Decodes one complete CBOR item; Undefined when the bytes are malformed,
/// followed by trailing bytes, or nested deeper than the certificate formats need.
QCborValue decode(const QByteArray &data);

/// A NumericDate (seconds since 1970, integer or float) as UTC time.
QDateTime toDateTime(const QCborValue &value);

/// An integer, also when written as a float; fallback otherwise.
qint64 toInteger(const QCborValue &value, qint64 fallback = 0);
} // namespace Cbor
