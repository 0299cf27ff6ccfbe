// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>

namespace Base45 {
/// Decodes Base45 text (RFC 9285); false on any character or group outside the encoding.
bool decode(const QByteArray &text, QByteArray &out);
} // namespace Base45
