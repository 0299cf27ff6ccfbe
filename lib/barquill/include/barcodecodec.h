// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "barcoderenderer.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

namespace Barquill {

// Reading codes from pictures and drawing the symbols other than QR codes, in a module loaded
// when first needed: most starts do neither, and then load no barcode reader.
class BarcodeCodec
{
public:
    struct Hints
    {
        /// Also at 90, 180 and 270 degrees, and in downscaled copies.
        bool tryRotate = true;
        /// One threshold for the whole picture instead of a local one.
        bool globalThreshold = false;
    };

    struct Symbol
    {
        /// Whether it was read; a symbol located but not read says only that it is there.
        bool valid = false;
        bool located = false;
        /// The reader took the content for text.
        bool isText = false;
        QString text;
        QByteArray bytes;
        /// The corners' bounding box, in the picture's pixels.
        QRect box;
    };

    virtual ~BarcodeCodec() = default;

    /// Every QR, Aztec, Data Matrix and PDF417 symbol in a Format_Grayscale8 picture.
    virtual QVector<Symbol> read(const QImage &gray, const Hints &hints) const = 0;
    /// An Aztec, Data Matrix or PDF417 symbol of @p payload's bytes as BarcodeRenderer::encode()
    /// gives it, with a quiet zone of @p margin modules; null when it does not fit.
    virtual QImage write(const QByteArray &payload, BarcodeType type, int margin) const = 0;
};

/// The codec, its module loaded on first use; null, with the reason in @p error, when it cannot be.
const BarcodeCodec *barcodeCodec(QString *error = nullptr);

} // namespace Barquill
