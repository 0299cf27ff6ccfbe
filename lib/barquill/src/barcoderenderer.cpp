// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcoderenderer.h"
#include "barcodecodec.h"

#include <QMutex>
#include <QPainter>

#include <qrencode.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

namespace Barquill {

namespace {

constexpr uchar Dark = 0;
constexpr uchar Light = 255;

int quietZone(BarcodeType type)
{
    switch (type) {
    case BarcodeType::QRCode:
        return 4;
    case BarcodeType::Aztec:
        // Aztec needs none by its standard, but screens with rounded corners
        // and dark themes make a small one worth its room.
        return 2;
    case BarcodeType::DataMatrix:
        return 1;
    case BarcodeType::PDF417:
        return 2;
    }
    return 4;
}

QImage lightSymbol(int width, int height, int margin)
{
    QImage image(width + 2 * margin, height + 2 * margin, QImage::Format_Grayscale8);
    if (!image.isNull()) {
        image.fill(Light);
    }
    return image;
}

// A SMART Health Card must be "shc:/" in 8-bit mode followed by its digits
// in numeric mode, two segments exactly, as the scheme's readers expect.
bool isHealthCard(const QByteArray &payload)
{
    if (payload.size() <= 5 || !payload.startsWith("shc:/")) {
        return false;
    }
    return std::all_of(payload.cbegin() + 5, payload.cend(), [](char c) { return c >= '0' && c <= '9'; });
}

QRcode *encodeHealthCard(const QByteArray &payload, QRecLevel level)
{
    QRinput *input = QRinput_new2(0, level);
    if (!input) {
        return nullptr;
    }
    const auto *data = reinterpret_cast<const unsigned char *>(payload.constData());
    QRcode *code = nullptr;
    if (QRinput_append(input, QR_MODE_8, 5, data) == 0
        && QRinput_append(input, QR_MODE_NUM, payload.size() - 5, data + 5) == 0) {
        code = QRcode_encodeInput(input);
    }
    QRinput_free(input);
    return code;
}

QImage encodeQr(const QByteArray &payload)
{
    // Level Q as recommended for the EU certificates; longer payloads fall back
    // to lower levels rather than to no code at all.
    for (QRecLevel level : { QR_ECLEVEL_Q, QR_ECLEVEL_M, QR_ECLEVEL_L }) {
        QRcode *code = nullptr;
        if (isHealthCard(payload)) {
            code = encodeHealthCard(payload, level);
        } else if (payload.contains('\0') || (payload.startsWith('{') && payload.endsWith('}'))) {
            // Bytes as they are, and JSON (an ICAO seal) as the one byte-mode segment its readers expect.
            code = QRcode_encodeData(payload.size(), reinterpret_cast<const unsigned char *>(payload.constData()), 0,
                                     level);
        } else {
            // Splits the text into numeric, alphanumeric and 8-bit segments, which
            // keeps a Base45 "HC1:" payload in the compact alphanumeric mode.
            code = QRcode_encodeString(payload.constData(), 0, level, QR_MODE_8, 1);
        }
        if (!code) {
            continue;
        }
        const std::unique_ptr<QRcode, decltype(&QRcode_free)> guard(code, &QRcode_free);
        const int width = code->width;
        const int margin = quietZone(BarcodeType::QRCode);
        QImage image = lightSymbol(width, width, margin);
        if (image.isNull()) {
            return {};
        }
        for (int y = 0; y < width; ++y) {
            const unsigned char *src = code->data + y * width;
            uchar *dst = image.scanLine(y + margin) + margin;
            for (int x = 0; x < width; ++x) {
                if (src[x] & 1) {
                    dst[x] = Dark;
                }
            }
        }
        return image;
    }
    return {};
}

QImage encodeOther(const QByteArray &payload, BarcodeType type)
{
    const BarcodeCodec *codec = barcodeCodec();
    return codec ? codec->write(payload, type, quietZone(type)) : QImage();
}

QImage encodeSymbol(const QByteArray &payload, BarcodeType type)
{
    return type == BarcodeType::QRCode ? encodeQr(payload) : encodeOther(payload, type);
}

// A symbol encoded ahead on another thread, until encode() asks for it.
struct Prepared
{
    QMutex mutex;
    QByteArray payload;
    BarcodeType type = BarcodeType::QRCode;
    std::future<QImage> symbol;
};

Prepared &preparedSymbol()
{
    static Prepared prepared;
    return prepared;
}

} // namespace

QByteArray BarcodeRenderer::payload(const QVariant &content)
{
    if (content.userType() == QMetaType::QByteArray) {
        return content.toByteArray();
    }
    if (content.canConvert<QString>()) {
        return content.toString().toUtf8();
    }
    return {};
}

QImage BarcodeRenderer::encode(const QByteArray &payload, BarcodeType type)
{
    // No symbol holds more than 7089 characters (numeric QR at level L); longer
    // payloads are refused before the encoders spend time on them.
    if (payload.isEmpty() || payload.size() > MaxPayload) {
        return {};
    }
    {
        Prepared &prepared = preparedSymbol();
        QMutexLocker locker(&prepared.mutex);
        if (prepared.symbol.valid() && prepared.type == type && prepared.payload == payload) {
            std::future<QImage> symbol = std::move(prepared.symbol);
            prepared.payload.clear();
            locker.unlock();
            return symbol.get();
        }
    }
    return encodeSymbol(payload, type);
}

void BarcodeRenderer::prepare(const QByteArray &payload, BarcodeType type)
{
    if (payload.isEmpty() || payload.size() > MaxPayload) {
        return;
    }
    Prepared &prepared = preparedSymbol();
    QMutexLocker locker(&prepared.mutex);
    prepared.payload = payload;
    prepared.type = type;
    prepared.symbol = std::async(std::launch::async, encodeSymbol, payload, type);
}

QImage BarcodeRenderer::draw(const QImage &symbol, const QSize &size)
{
    if (symbol.isNull() || size.isEmpty() || size.width() > MaxSide || size.height() > MaxSide) {
        return {};
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);

    const int scale = std::min(size.width() / symbol.width(), size.height() / symbol.height());
    if (scale < 1) {
        // Too small for one pixel per module: shown whole, though hardly readable.
        const QImage small = symbol.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&image);
        painter.drawImage((size.width() - small.width()) / 2, (size.height() - small.height()) / 2, small);
        return image;
    }

    const int width = symbol.width() * scale;
    const int height = symbol.height() * scale;
    const int left = (size.width() - width) / 2;
    const int top = (size.height() - height) / 2;
    const QRgb dark = qRgb(0, 0, 0);
    const QRgb light = qRgb(255, 255, 255);

    for (int y = 0; y < symbol.height(); ++y) {
        const uchar *src = symbol.constScanLine(y);
        auto *first = reinterpret_cast<QRgb *>(image.scanLine(top + y * scale)) + left;
        QRgb *dst = first;
        for (int x = 0; x < symbol.width(); ++x) {
            dst = std::fill_n(dst, scale, src[x] < 128 ? dark : light);
        }
        for (int row = 1; row < scale; ++row) {
            std::memcpy(reinterpret_cast<QRgb *>(image.scanLine(top + y * scale + row)) + left, first,
                        width * sizeof(QRgb));
        }
    }
    return image;
}

QImage BarcodeRenderer::render(const QVariant &content, BarcodeType type, const QSize &size)
{
    return draw(encode(payload(content), type), size);
}

} // namespace Barquill
