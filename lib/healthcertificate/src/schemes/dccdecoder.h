// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

// The EU Digital COVID Certificate: "HC1:", Base45, zlib, COSE_Sign1, CWT, HCERT.
namespace DccDecoder {
/// The record for a trimmed payload, or nothing when it is not a valid DCC.
QVariant decode(const QByteArray &payload);
} // namespace DccDecoder
