// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QVariant>

// SMART Health Cards: "shc:/" digits, a compact JWS, raw deflate, FHIR JSON.
namespace ShcDecoder {
/// The record for a trimmed payload, or nothing when it is not a valid card.
/// A single chunk "shc:/C/N/..." is remembered in memory; the chunk that
/// completes a card returns that card.
QVariant decode(const QByteArray &payload);

/// Forgets the chunks seen so far, so tests and fuzzing start from nothing.
void forgetChunks();
} // namespace ShcDecoder
