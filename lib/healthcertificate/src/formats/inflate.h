// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>

namespace Inflate {
enum class Framing
{
    Zlib,
    Raw
};

/// Inflates at most maxSize bytes; false for damaged data or output past maxSize (a deflate bomb).
bool decompress(const QByteArray &in, QByteArray &out, Framing framing, int maxSize);
} // namespace Inflate
