// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "scanresult.h"

namespace Barquill {

// Builds, compares and strips the value that carries one decoded barcode. Each factory fills
// either text or bytes and sets the matching flag, so empty content still differs from no content.
// Full equality builds on the content comparison and adds place and format, which lets callers
// tell a moved code from a new one.
ScanResult ScanResult::fromText(const QString &text, const QRect &rect, Format::BarcodeFormat format)
{
    ScanResult result;
    result.m_text = text;
    result.m_hasText = true;
    result.m_boundingRect = rect;
    result.m_format = format;
    return result;
}

ScanResult ScanResult::fromBinaryData(const QByteArray &data, const QRect &rect, Format::BarcodeFormat format)
{
    ScanResult result;
    result.m_binaryData = data;
    result.m_hasBinaryData = true;
    result.m_boundingRect = rect;
    result.m_format = format;
    return result;
}

bool ScanResult::contentEquals(const ScanResult &other) const
{
    return m_hasText == other.m_hasText && m_hasBinaryData == other.m_hasBinaryData && m_text == other.m_text
        && m_binaryData == other.m_binaryData;
}

ScanResult ScanResult::withoutPosition() const
{
    // The copy keeps content, flags and format, so it still matches the source under
    // contentEquals().
    ScanResult result = *this;
    result.m_boundingRect = QRect();
    return result;
}

bool ScanResult::operator==(const ScanResult &other) const
{
    return contentEquals(other) && m_boundingRect == other.m_boundingRect && m_format == other.m_format;
}

} // namespace Barquill
