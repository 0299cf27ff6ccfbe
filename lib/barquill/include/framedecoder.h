// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "scanresult.h"

#include <QVideoFrame>
#include <QVideoSurfaceFormat>

namespace Barquill {

/// Decodes the first barcode of formats in frame, synchronously. Planar and
/// packed YUV frames are read by their luminance alone; other formats are
/// converted by Qt. Returns an empty result where nothing is found.
ScanResult decodeFrame(const QVideoFrame &frame, Format::BarcodeFormats formats,
                       QVideoSurfaceFormat::Direction direction = QVideoSurfaceFormat::TopToBottom);

/// A memory frame with what decodeFrame() reads of frame: the luminance plane
/// of planar YUV formats, the bytes of packed ones, an image of anything else.
/// Invalid where frame cannot be read.
QVideoFrame copyForDecoding(const QVideoFrame &frame);

} // namespace Barquill
