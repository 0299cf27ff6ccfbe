// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pdfanswer.h"
#include "extractorlimits.h"

#include <algorithm>

namespace Tripdoc {

namespace {

// "SPA1", the code count, then per code: page, kind (0 text, 1 bytes),
// payload size, payload, picture width and height, grey pixels; then "END.".
// Numbers are unsigned little-endian, 4 bytes; width and height 2 bytes.
constexpr char Magic[] = "SPA1";
// Written last and checked right before the end of the data, so an answer cut off anywhere fails
// to decode.
constexpr char Trailer[] = "END.";
// Page, kind, payload size, picture width and height: 13 bytes for each code besides its payload
// and pixels.
constexpr int RecordHeaderSize = 4 + 1 + 4 + 2 + 2;

// Appends the low bytes of the value, lowest first: 300 in 2 bytes becomes 0x2C, 0x01. Higher
// bytes are dropped, so the value has to fit.
void putNumber(QByteArray *out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out->append(char(value >> (8 * i)));
    }
}

// Walks through the answer from front to back. A failed call leaves the position where it was, and
// the position never passes the end of the data.
class Reader
{
public:
    explicit Reader(const QByteArray &data)
        : m_data(data)
    { }

    bool take(qint64 count, QByteArray *out = nullptr)
    {
        // Compared with what is left rather than by adding to the position, so a huge count cannot
        // overflow the sum.
        if (count < 0 || count > m_data.size() - m_at) {
            return false;
        }
        if (out) {
            *out = m_data.mid(int(m_at), int(count));
        }
        m_at += count;
        return true;
    }

    // Takes at most 4 bytes, as the shift has to stay below 32 bits. Too little data leaves the
    // value untouched.
    bool number(int bytes, quint32 *value)
    {
        if (bytes > m_data.size() - m_at) {
            return false;
        }
        *value = 0;
        for (int i = 0; i < bytes; ++i) {
            *value |= quint32(uchar(m_data[int(m_at + i)])) << (8 * i);
        }
        m_at += bytes;
        return true;
    }

    bool atEnd() const { return m_at == m_data.size(); }

private:
    // Only a reference: the array has to outlive the reader.
    const QByteArray &m_data;
    qint64 m_at = 0;
};

} // namespace

qint64 maxPdfAnswerSize()
{
    // 64 bits wide, so that the products below are computed in 64 bits too.
    constexpr qint64 side = Limits::MaxAnswerPictureSide;
    return 4 + 4 + Limits::MaxPdfCodes * (RecordHeaderSize + Limits::MaxPayloadBytes + side * side) + 4;
}

QByteArray encodePdfAnswer(const QVector<PdfCode> &codes)
{
    QByteArray out(Magic, 4);
    const int count = std::min(int(codes.size()), Limits::MaxPdfCodes);
    putNumber(&out, quint32(count), 4);
    for (int i = 0; i < count; ++i) {
        const PdfCode &code = codes[i];
        const bool text = code.payload.userType() == QMetaType::QString;
        QByteArray payload = text ? code.payload.toString().toUtf8() : code.payload.toByteArray();
        payload.truncate(Limits::MaxPayloadBytes);
        QImage picture = code.picture;
        constexpr int side = Limits::MaxAnswerPictureSide;
        if (picture.width() > side || picture.height() > side) {
            picture = picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // One byte per pixel, as the format wants. A null picture stays null and is written as 0 x
        // 0 without pixels.
        picture = picture.convertToFormat(QImage::Format_Grayscale8);

        putNumber(&out, quint32(code.page), 4);
        out.append(char(text ? 0 : 1));
        putNumber(&out, quint32(payload.size()), 4);
        out.append(payload);
        putNumber(&out, quint32(picture.width()), 2);
        putNumber(&out, quint32(picture.height()), 2);
        // Row by row, because QImage pads its scan lines to 4 bytes: a row 5 pixels wide takes 8
        // bytes in memory but 5 in the answer.
        for (int y = 0; y < picture.height(); ++y) {
            out.append(reinterpret_cast<const char *>(picture.constScanLine(y)), picture.width());
        }
    }
    out.append(Trailer, 4);
    return out;
}

std::optional<QVector<PdfCode>> decodePdfAnswer(const QByteArray &answer)
{
    Reader in(answer);
    QByteArray magic;
    quint32 count = 0;
    if (!in.take(4, &magic) || magic != QByteArray(Magic, 4) || !in.number(4, &count)
        || count > quint32(Limits::MaxPdfCodes)) {
        return std::nullopt;
    }
    QVector<PdfCode> codes;
    int lastPage = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 page = 0, kind = 0, size = 0, width = 0, height = 0;
        QByteArray payload, pixels;
        // The order matters: each number is read and bounded before it is used to take bytes. The
        // page is compared unsigned before the cast to int; several codes may share a page, but
        // pages may not go backwards.
        if (!in.number(4, &page) || page >= quint32(Limits::MaxPdfPages) || int(page) < lastPage || !in.number(1, &kind)
            || kind > 1 || !in.number(4, &size) || size > quint32(Limits::MaxPayloadBytes) || !in.take(size, &payload)
            || !in.number(2, &width) || !in.number(2, &height) || width > quint32(Limits::MaxAnswerPictureSide)
            || height > quint32(Limits::MaxAnswerPictureSide) || !in.take(qint64(width) * height, &pixels)) {
            return std::nullopt;
        }
        lastPage = int(page);
        QImage picture;
        if (width > 0 && height > 0) {
            picture = QImage(int(width), int(height), QImage::Format_Grayscale8);
        }
        // Null for an empty picture or when QImage could not allocate it; the code is then kept
        // without one.
        if (!picture.isNull()) {
            for (int y = 0; y < int(height); ++y) {
                memcpy(picture.scanLine(y), pixels.constData() + qsizetype(y) * width, width);
            }
        }
        codes.append({ int(page), picture, kind == 0 ? QVariant(QString::fromUtf8(payload)) : QVariant(payload) });
    }
    QByteArray trailer;
    // Bytes after the trailer make the whole answer invalid.
    if (!in.take(4, &trailer) || trailer != QByteArray(Trailer, 4) || !in.atEnd()) {
        return std::nullopt;
    }
    return codes;
}

} // namespace Tripdoc
