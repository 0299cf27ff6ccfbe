// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

namespace OrvoHealthCertificateParser {
/// Decodes a certificate payload; the result holds one record, or nothing
/// when the bytes are not a certificate of a known scheme ("HC1:" with an EU DCC
/// or a WHO ICVP or DDCC payload,
/// SMART Health Card "shc:/", NZ COVID Pass "NZCP:/1/", ICAO VDS-NC JSON, DIVOC "B64:"). A chunk of a chunked
/// health card yields nothing but is kept in memory for this run (a few dozen
/// at most, oldest dropped first); the chunk that completes a card yields it.
QVariant parse(const QByteArray &data);

/// Whether parse() checks the signature.
enum class Check
{
    Signature,
    /// Only decoded: signatureState is PendingSignature, and what the trust lists alone tell (the signer, a
    /// SMART issuer's name from its directory) stays empty until the payload is parsed with its check. Reads
    /// no trust list, so it is fast from the first call on.
    DecodeOnly,
};
QVariant parse(const QByteArray &data, Check check);
} // namespace OrvoHealthCertificateParser
