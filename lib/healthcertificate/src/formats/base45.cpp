// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base45.h"

#include <array>

namespace {
// Turns Base45 text into bytes. decode() looks each character up in a table built at compile time
// from the alphabet's order, where -1 marks characters outside it. Three characters then give two
// bytes and a final pair gives one.
constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

constexpr std::array<signed char, 256> makeTable()
{
    std::array<signed char, 256> table {};
    for (auto &v : table) {
        v = -1;
    }
    for (int i = 0; i < 45; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }
    return table;
}
constexpr auto table = makeTable();
} // namespace

bool Base45::decode(const QByteArray &text, QByteArray &out)
{
    const int n = text.size();
    if (n % 3 == 1) {
        return false;
    }
    out.resize(n / 3 * 2 + (n % 3 == 2 ? 1 : 0));
    char *dst = out.data();
    const auto *src = reinterpret_cast<const unsigned char *>(text.constData());
    int i = 0;
    for (; i + 3 <= n; i += 3) {
        const int c = table[src[i]], d = table[src[i + 1]], e = table[src[i + 2]];
        if (c < 0 || d < 0 || e < 0) {
            return false;
        }
        // The first character counts least: "BB8" is 11 + 11 * 45 + 8 * 2025 = 16706 = 0x4142, the
        // bytes "AB".
        const int v = c + d * 45 + e * 45 * 45;
        if (v > 0xffff) {
            return false;
        }
        *dst++ = static_cast<char>(v >> 8);
        *dst++ = static_cast<char>(v & 0xff);
    }
    if (i < n) {
        const int c = table[src[i]], d = table[src[i + 1]];
        if (c < 0 || d < 0) {
            return false;
        }
        // A pair reaches 44 + 44 * 45 = 2024, but must fit the one byte it stands for.
        const int v = c + d * 45;
        if (v > 0xff) {
            return false;
        }
        *dst++ = static_cast<char>(v);
    }
    return true;
}
