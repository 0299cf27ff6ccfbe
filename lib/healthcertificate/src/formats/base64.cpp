// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/base64.h"

#include <array>

namespace {
// Qt's decoder took the first check of the shipped trust folders from 9.5 to 12.5 ms, past its bound of 10 ms, and
// that of 2,000 PEM certificates from 3.6 to 6.3 ms.
const std::array<signed char, 256> &table()
{
    static const auto t = [] {
        std::array<signed char, 256> t {};
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            t[uchar(alphabet[i])] = static_cast<signed char>(i);
        }
        // Both alphabets share the table: '-' and '_' get the values of '+' and '/'.
        t[uchar('-')] = 62;
        t[uchar('_')] = 63;
        return t;
    }();
    return t;
}
} // namespace

QByteArray Base64::decodeAny(const char *text, int size)
{
    const auto &t = table();
    // Room for the largest possible result; truncate() cuts it to what was written.
    QByteArray out((size * 3) / 4 + 3, Qt::Uninitialized);
    char *to = out.data();
    uint buffer = 0;
    int bits = 0;
    const auto *in = reinterpret_cast<const uchar *>(text);
    int i = 0;
    while (i < size) {
        // Four characters at a time where nothing needs skipping.
        if (bits == 0 && i + 4 <= size) {
            const int a = t[in[i]];
            const int b = t[in[i + 1]];
            const int c = t[in[i + 2]];
            const int d = t[in[i + 3]];
            // A character outside the alphabet gives -1, whose sign bit survives the OR, so one
            // test covers all four.
            if ((a | b | c | d) >= 0) {
                const uint chunk = (uint(a) << 18) | (uint(b) << 12) | (uint(c) << 6) | uint(d);
                *to++ = char(chunk >> 16);
                *to++ = char(chunk >> 8);
                *to++ = char(chunk);
                i += 4;
                continue;
            }
        }
        // Skipped characters leave buffer and bits alone, so a group broken by a line end still
        // joins up. The fast path resumes once bits is back at 0.
        const int value = t[in[i++]];
        if (value < 0) {
            continue;
        }
        buffer = (buffer << 6) | uint(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *to++ = char(buffer >> bits);
            // Keeps only the bits not yet written. Those left at the end are dropped: "TQ" gives
            // the byte 'M' and four unused bits.
            buffer &= (1u << bits) - 1;
        }
    }
    out.truncate(int(to - out.constData()));
    return out;
}

QByteArray Base64::decodeAny(const QByteArray &text)
{
    return decodeAny(text.constData(), text.size());
}

bool Base64::decodeUrl(const QByteArray &text, QByteArray &out)
{
    // One character over a multiple of four carries six bits, too few for a byte.
    if (text.size() % 4 == 1) {
        return false;
    }
    const auto &t = table();
    for (const char c : text) {
        // The shared table also accepts '+' and '/', so they are refused by hand; '=' already
        // fails in the table.
        if (t[uchar(c)] < 0 || c == '+' || c == '/') {
            out.clear();
            return false;
        }
    }
    out = decodeAny(text);
    return true;
}

QByteArray Base64::encodeUrl(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
