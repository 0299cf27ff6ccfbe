// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

// ICAO Visible Digital Seals for non-constrained environments (VDS-NC): JSON in a byte-mode QR code,
// signed with ES256 over its canonical form by a barcode signer of a country signing CA.
namespace IcaoDecoder {
QVariant decode(const QByteArray &payload);
} // namespace IcaoDecoder
