// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVariant>

namespace Barquill {

enum class BarcodeType
{
    QRCode,
    Aztec,
    DataMatrix,
    PDF417,
};

// Encodes a payload as a barcode and draws it sharp: a whole number of pixels
// per module, dark modules on a light quiet zone, centred in the requested area.
class BarcodeRenderer
{
public:
    /// The payload bytes: a QByteArray as it is, anything else as UTF-8 text.
    static QByteArray payload(const QVariant &content);

    /// One pixel per module, quiet zone included, 0 for dark and 255 for light
    /// (Format_Grayscale8). Null for an empty or unencodable payload.
    static QImage encode(const QByteArray &payload, BarcodeType type);

    /// Starts encode() of a symbol about to be shown on a thread of its own; the next
    /// encode() of the same payload and type takes that result instead of encoding again.
    static void prepare(const QByteArray &payload, BarcodeType type);

    /// Scales a symbol from encode() into an image of exactly size; the area
    /// around the symbol and its quiet zone stays transparent.
    static QImage draw(const QImage &symbol, const QSize &size);

    static QImage render(const QVariant &content, BarcodeType type, const QSize &size);

    /// Largest image side draw() produces.
    static constexpr int MaxSide = 16384;
    /// Longest payload encode() tries.
    static constexpr int MaxPayload = 7089;
};

} // namespace Barquill
