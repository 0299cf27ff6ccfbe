// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>

namespace Barquill {

// Barcode formats the scanner looks for; reachable in QML as Format.QRCode etc.
class Format
{
    Q_GADGET
public:
    enum BarcodeFormat
    {
        NoFormat = 0,
        Aztec = 1 << 0,
        Codabar = 1 << 1,
        Code39 = 1 << 2,
        Code93 = 1 << 3,
        Code128 = 1 << 4,
        DataBar = 1 << 5,
        DataBarExpanded = 1 << 6,
        DataMatrix = 1 << 7,
        EAN8 = 1 << 8,
        EAN13 = 1 << 9,
        ITF = 1 << 10,
        MaxiCode = 1 << 11,
        PDF417 = 1 << 12,
        QRCode = 1 << 13,
        UPCA = 1 << 14,
        UPCE = 1 << 15,
        MatrixCodes = Aztec | DataMatrix | MaxiCode | PDF417 | QRCode,
    };
    Q_DECLARE_FLAGS(BarcodeFormats, BarcodeFormat)
    Q_FLAG(BarcodeFormats)
};

// What a scan found: text, or bytes that are no text, and where in the frame.
class ScanResult
{
    Q_GADGET
    Q_PROPERTY(bool hasText READ hasText)
    Q_PROPERTY(QString text READ text)
    Q_PROPERTY(bool hasBinaryData READ hasBinaryData)
    Q_PROPERTY(QByteArray binaryData READ binaryData)
    Q_PROPERTY(QRect boundingRect READ boundingRect)

public:
    ScanResult() = default;
    static ScanResult fromText(const QString &text, const QRect &rect, Format::BarcodeFormat format);
    static ScanResult fromBinaryData(const QByteArray &data, const QRect &rect, Format::BarcodeFormat format);

    bool hasText() const { return m_hasText; }
    QString text() const { return m_text; }
    bool hasBinaryData() const { return m_hasBinaryData; }
    QByteArray binaryData() const { return m_binaryData; }
    bool hasContent() const { return m_hasText || m_hasBinaryData; }
    /// In the coordinates of the video frame; empty where nothing was found.
    QRect boundingRect() const { return m_boundingRect; }
    Format::BarcodeFormat format() const { return m_format; }

    /// Same text or same bytes, wherever found.
    bool contentEquals(const ScanResult &other) const;
    ScanResult withoutPosition() const;

    bool operator==(const ScanResult &other) const;

private:
    QString m_text;
    QByteArray m_binaryData;
    QRect m_boundingRect;
    Format::BarcodeFormat m_format = Format::NoFormat;
    bool m_hasText = false;
    bool m_hasBinaryData = false;
};

} // namespace Barquill

Q_DECLARE_OPERATORS_FOR_FLAGS(Barquill::Format::BarcodeFormats)
Q_DECLARE_METATYPE(Barquill::ScanResult)
