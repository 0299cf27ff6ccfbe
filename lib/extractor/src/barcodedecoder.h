// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QImage>
#include <QRect>
#include <QVariant>
#include <QVector>

#include <vector>

namespace Tripdoc {

struct DecodedBarcode
{
    /// QString for text content, QByteArray for binary content.
    QVariant payload;
    /// Bounding box in the coordinates of the image given to decodeBarcodes().
    QRect boundingBox;
};

enum class DecodeMode
{
    /// Pictures and photos: any angle, any scale.
    Picture,
    /// Rendered pages: codes are upright and sharp, most of the page is text.
    Page,
};

struct DecodeResult
{
    QVector<DecodedBarcode> codes;
    /// A symbol was located but could not be read, so a sharper picture may help.
    bool unreadSymbol = false;
};

/// Finds every QR, Aztec, Data Matrix and PDF417 code in @p image, light-on-dark ones included.
DecodeResult decodeBarcodes(const QImage &image, DecodeMode mode = DecodeMode::Picture);

/// A grey copy of @p image for the reader; transparent pixels count as white.
QImage grayscaleOf(const QImage &image);

struct CellGroup
{
    /// Bounding box in cells.
    QRect cells;
    int count = 0;
};

/// The groups of marked cells of a grid of @p columns × @p rows, cells up to
/// @p reach apart joined into one group (a code's plain patches leave gaps). Clears @p marked.
QVector<CellGroup> markedCellGroups(std::vector<char> &marked, int columns, int rows, int reach);

/// Text when @p bytes are UTF-8 without control characters other than white space, else the bytes.
QVariant payloadFromBytes(const QByteArray &bytes);

} // namespace Tripdoc
