// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <barcoderenderer.h>
#include <scanresult.h>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVideoFrame>

namespace BarquillTest {

/// A text of Base45 characters after "HC1:", length characters in all, the same for the same seed.
QByteArray hc1Payload(int length, quint32 seed = 1);

/// The payloads of the public test certificates; empty where the folder is absent.
QList<QByteArray> sharedPayloads();

/// Reads the one barcode in image (drawn over background, as a screen would show it).
/// Returns the bytes it holds; null where none is found.
QByteArray readBack(const QImage &image, Barquill::BarcodeType type, const QColor &background = Qt::black);

/// A grey 8-bit picture of size with the QR code of payload (scale pixels per
/// module) placed with its top-left module corner at topLeft.
QImage scene(const QSize &size, const QByteArray &payload, int scale, const QPoint &topLeft, QRect *codeRect = nullptr);

/// The picture as a memory video frame of format; planar formats get noise in
/// their chroma planes and every row gets padding beyond its pixels.
QVideoFrame toFrame(const QImage &gray, QVideoFrame::PixelFormat format);

} // namespace BarquillTest
