// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

// The New Zealand COVID Pass: "NZCP:/1/", Base32, COSE_Sign1, CWT with a verifiable credential.
namespace NzcpDecoder {
/// The record for a trimmed payload, or nothing when it is not a valid pass.
QVariant decode(const QByteArray &payload);
} // namespace NzcpDecoder
