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
} // namespace OrvoHealthCertificateParser
