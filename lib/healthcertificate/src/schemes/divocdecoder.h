// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

// DIVOC: "B64:", standard Base64 of a ZIP whose entry certificate.json is a W3C verifiable
// credential with a Linked Data proof (RsaSignature2018 or Ed25519Signature2018).
namespace DivocDecoder {
/// The record for a trimmed payload, or nothing when it is not a DIVOC credential.
QVariant decode(const QByteArray &payload);
} // namespace DivocDecoder
