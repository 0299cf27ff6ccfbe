// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcodedecoder.h"
#include "extractorlimits.h"

#include <QTextCodec>

#include <barcodecodec.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace Tripdoc {

namespace {

QImage toGrayscale(const QImage &image, qreal *scale)
{
    QImage scaled = image;
    *scale = 1.0;
    const int longSide = std::max(image.width(), image.height());
    if (longSide > Limits::MaxDecodeSide) {
        scaled
            = image.scaled(Limits::MaxDecodeSide, Limits::MaxDecodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        *scale = qreal(image.width()) / scaled.width();
    }
    return grayscaleOf(scaled);
}

// Where a picture handed to the reader lies in the one given to decodeBarcodes():
// original = (point - margin) * scale.
struct Frame
{
    qreal scale = 1.0;
    int margin = 0;
};

enum class Effort
{
    Quick,
    Thorough,
    GlobalThreshold,
};

void read(const QImage &gray, const Frame &frame, Effort effort, const QSize &bounds, DecodeResult *out)
{
    const Barquill::BarcodeCodec *codec = Barquill::barcodeCodec();
    if (gray.isNull() || !codec) {
        return;
    }
    Barquill::BarcodeCodec::Hints hints;
    hints.tryRotate = effort != Effort::Quick;
    hints.globalThreshold = effort == Effort::GlobalThreshold;
    for (const Barquill::BarcodeCodec::Symbol &symbol : codec->read(gray, hints)) {
        if (!symbol.valid) {
            out->unreadSymbol = out->unreadSymbol || symbol.located;
            continue;
        }
        const auto map = [&frame](int v) { return int((v - frame.margin) * frame.scale); };
        const QRect box = QRect(QPoint(map(symbol.box.left()), map(symbol.box.top())),
                                QPoint(map(symbol.box.right()), map(symbol.box.bottom())))
            & QRect(QPoint(0, 0), bounds);
        out->codes.append({ symbol.isText ? QVariant(symbol.text) : payloadFromBytes(symbol.bytes), box });
    }
}

QImage padded(const QImage &gray, int margin, uchar shade)
{
    QImage out(gray.width() + 2 * margin, gray.height() + 2 * margin, QImage::Format_Grayscale8);
    if (out.isNull()) {
        return out;
    }
    out.fill(shade);
    for (int y = 0; y < gray.height(); ++y) {
        memcpy(out.scanLine(y + margin) + margin, gray.constScanLine(y), size_t(gray.width()));
    }
    return out;
}

// Twice the picture less a 3x3 blur of it: compression blur and grey module
// edges get back some of their edge.
QImage sharpened(const QImage &gray)
{
    QImage out(gray.size(), QImage::Format_Grayscale8);
    if (out.isNull()) {
        return out;
    }
    const int width = gray.width();
    const int height = gray.height();
    for (int y = 0; y < height; ++y) {
        const uchar *rows[3] = { gray.constScanLine(std::max(0, y - 1)), gray.constScanLine(y),
                                 gray.constScanLine(std::min(height - 1, y + 1)) };
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int l = std::max(0, x - 1);
            const int r = std::min(width - 1, x + 1);
            int sum = 0;
            for (const uchar *row : rows) {
                sum += row[l] + row[x] + row[r];
            }
            dst[x] = uchar(std::clamp(2 * rows[1][x] - sum / 9, 0, 255));
        }
    }
    return out;
}

QImage doubled(const QImage &gray, Qt::TransformationMode mode)
{
    // Smooth scaling hands back RGB32 even for a grey picture.
    return grayscaleOf(gray.scaled(gray.size() * 2, Qt::IgnoreAspectRatio, mode));
}

// Pictures larger than this get no retries: their codes are large enough
// for the plain reads, and each retry would cost as much as those.
constexpr int MaxLadderSide = 2000;

constexpr int Cell = 8;
// In pixels: 21 modules of one and a half pixels.
constexpr int SmallestCode = 32;

// The part of the picture outside @p taken that looks like a code: groups of
// cells of strong contrast and about as much dark as light, each group as
// large as the smallest code. A cell is of strong contrast when its range is
// at least the picture's range divided by @p share.
QRect codeLikeRegion(const QImage &gray, const QVector<QRect> &taken, int share)
{
    const int columns = gray.width() / Cell;
    const int rows = gray.height() / Cell;
    if (columns < 4 || rows < 4) {
        return {};
    }
    // Every other pixel of every other line is enough to tell a cell's tone.
    struct Tone
    {
        int lo = 255;
        int hi = 0;
        int sum = 0;
    };
    std::vector<Tone> tones(size_t(columns) * size_t(rows));
    const uchar *const bits = gray.constBits();
    const qsizetype stride = gray.bytesPerLine();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const uchar *cell = bits + row * Cell * stride + column * Cell;
            int cellLo = 255, cellHi = 0, sum = 0;
            for (int y = 0; y < Cell; y += 2, cell += 2 * stride) {
                for (int x = 0; x < Cell; x += 2) {
                    cellLo = std::min(cellLo, int(cell[x]));
                    cellHi = std::max(cellHi, int(cell[x]));
                    sum += cell[x];
                }
            }
            tones[size_t(row) * columns + column] = { cellLo, cellHi, sum };
        }
    }
    int lo = 255, hi = 0;
    for (const Tone &tone : tones) {
        lo = std::min(lo, tone.lo);
        hi = std::max(hi, tone.hi);
    }
    // The codes read count too, so that a noisy background is no code.
    const int contrast = std::max(24, (hi - lo) / share);
    constexpr int samples = (Cell / 2) * (Cell / 2);

    std::vector<char> codeLike(size_t(columns) * size_t(rows), 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QPoint centre(column * Cell + Cell / 2, row * Cell + Cell / 2);
            if (std::any_of(taken.cbegin(), taken.cend(), [&centre](const QRect &r) { return r.contains(centre); })) {
                continue;
            }
            const Tone &tone = tones[size_t(row) * columns + column];
            const int range = tone.hi - tone.lo;
            const int mean = tone.sum / samples - tone.lo;
            codeLike[size_t(row) * columns + column] = range >= contrast && mean >= range / 4 && mean <= range * 3 / 4;
        }
    }

    QRect region;
    const auto groups = markedCellGroups(codeLike, columns, rows, 2);
    for (const CellGroup &group : groups) {
        const QRect box(group.cells.x() * Cell, group.cells.y() * Cell, group.cells.width() * Cell,
                        group.cells.height() * Cell);
        if (box.width() >= SmallestCode && box.height() >= SmallestCode) {
            region |= box;
        }
    }
    if (region.isEmpty()) {
        return {};
    }
    return region.adjusted(-2 * Cell, -2 * Cell, 2 * Cell, 2 * Cell) & gray.rect();
}

// The part of the picture, outside the codes already read, that may hold a
// light-on-dark code. Empty for the usual picture of one code on paper, which
// then costs no second read.
QRect lightOnDarkCandidates(const QImage &gray, const QVector<DecodedBarcode> &codes, const Frame &frame)
{
    QVector<QRect> taken;
    for (const DecodedBarcode &code : codes) {
        const QRect box = code.boundingBox;
        taken.append(QRect(int(box.x() / frame.scale) + frame.margin, int(box.y() / frame.scale) + frame.margin,
                           int(box.width() / frame.scale), int(box.height() / frame.scale))
                         .adjusted(-Cell, -Cell, Cell, Cell));
    }
    // The usual picture is one code and its margin: no room for another.
    if (taken.size() == 1) {
        const QRect box = taken.front() & gray.rect();
        if (box.left() < SmallestCode && box.top() < SmallestCode && gray.width() - box.right() <= SmallestCode
            && gray.height() - box.bottom() <= SmallestCode) {
            return {};
        }
    }
    return codeLikeRegion(gray, taken, 2);
}

// A picture or page may show a light-on-dark code beside the ones read.
void readLightOnDark(const QImage &gray, const Frame &frame, Effort effort, const QSize &bounds, DecodeResult *out)
{
    const QRect region = lightOnDarkCandidates(gray, out->codes, frame);
    if (region.isEmpty()) {
        return;
    }
    QImage part = gray.copy(region);
    part.invertPixels();
    DecodeResult inverted;
    read(part, frame, effort, bounds, &inverted);
    const QPoint shift(int(region.x() * frame.scale), int(region.y() * frame.scale));
    for (DecodedBarcode &code : inverted.codes) {
        code.boundingBox = code.boundingBox.translated(shift) & QRect(QPoint(0, 0), bounds);
        const QPoint centre = code.boundingBox.center();
        const bool known = std::any_of(out->codes.cbegin(), out->codes.cend(),
                                       [&centre](const DecodedBarcode &c) { return c.boundingBox.contains(centre); });
        if (!known) {
            out->codes.append(code);
        }
    }
}

// Small pictures whose code the plain reads miss: a dense code at a few
// pixels a module with grey module edges, a code cut at its edge, visible
// compression blur. Each step recovered codes that none before it read; they
// run cheapest first and stop at the first code read.
void readHarder(const QImage &gray, qreal scale, const QSize &bounds, DecodeResult *out)
{
    const auto found = [&](const QImage &picture, const Frame &frame, Effort effort) {
        read(picture, frame, effort, bounds, out);
        return !out->codes.isEmpty();
    };
    // A white quiet zone for codes cut at their edge.
    const int margin = std::max(16, std::max(gray.width(), gray.height()) / 10);
    const QImage framed = padded(gray, margin, 255);
    if (found(framed, { scale, margin }, Effort::Thorough) || found(framed, { scale, margin }, Effort::GlobalThreshold)
        || found(sharpened(gray), { scale, 0 }, Effort::Thorough)) {
        return;
    }
    if (std::max(gray.width(), gray.height()) > Limits::MaxUpscaleSide) {
        return;
    }
    // Codes of one or two pixels a module are lost by the reader's own
    // binariser; doubling the picture brings them back. Nearest-neighbour and
    // smooth doubling each read codes the other does not.
    const Frame twice { scale / 2, 0 };
    if (found(doubled(gray, Qt::FastTransformation), twice, Effort::Thorough)
        || found(doubled(gray, Qt::SmoothTransformation), twice, Effort::Thorough)
        || found(doubled(framed, Qt::SmoothTransformation), { scale / 2, 2 * margin }, Effort::Thorough)) {
        return;
    }
    // The same for a light-on-dark code, which the plain inverted read missed.
    QImage larger = doubled(gray, Qt::FastTransformation);
    larger.invertPixels();
    found(larger, twice, Effort::Thorough);
}

} // namespace

QImage grayscaleOf(const QImage &image)
{
    if (image.format() == QImage::Format_Grayscale8 || image.isNull()) {
        return image;
    }
    const bool opaque = !image.hasAlphaChannel();
    const QImage::Format format = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    // Done here rather than by QImage, which hands large pictures to a pool of
    // as many threads as there are cores: starting them costs more than the work.
    QImage gray(source.size(), QImage::Format_Grayscale8);
    if (gray.isNull()) {
        return gray;
    }
    const int width = source.width();
    const int height = source.height();
    for (int y = 0; y < height; ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *dst = gray.scanLine(y);
        if (opaque) {
            for (int x = 0; x < width; ++x) {
                dst[x] = uchar(qGray(src[x]));
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Transparent pixels count as white paper, not as black.
            const int a = 255 - qAlpha(src[x]);
            dst[x] = uchar(qGray(qRed(src[x]) + a, qGreen(src[x]) + a, qBlue(src[x]) + a));
        }
    }
    return gray;
}

QVector<CellGroup> markedCellGroups(std::vector<char> &marked, int columns, int rows, int reach)
{
    QVector<CellGroup> groups;
    std::vector<int> pending;
    for (int start = 0; start < int(marked.size()); ++start) {
        if (!marked[size_t(start)]) {
            continue;
        }
        marked[size_t(start)] = 0;
        pending.assign(1, start);
        CellGroup group;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            const int row = at / columns;
            const int column = at % columns;
            ++group.count;
            group.cells |= QRect(column, row, 1, 1);
            for (int y = std::max(0, row - reach); y <= std::min(rows - 1, row + reach); ++y) {
                for (int x = std::max(0, column - reach); x <= std::min(columns - 1, column + reach); ++x) {
                    const size_t next = size_t(y) * columns + x;
                    if (marked[next]) {
                        marked[next] = 0;
                        pending.push_back(int(next));
                    }
                }
            }
        }
        groups.append(group);
    }
    return groups;
}

QVariant payloadFromBytes(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        return bytes;
    }
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') && c != QLatin1Char('\r')
            && c != QLatin1Char('\t')) {
            return bytes;
        }
    }
    return text;
}

DecodeResult decodeBarcodes(const QImage &image, DecodeMode mode)
{
    DecodeResult result;
    if (image.isNull()) {
        return result;
    }
    QString missing;
    if (!Barquill::barcodeCodec(&missing)) {
        static std::once_flag reported;
        std::call_once(reported, [&missing] { qWarning("Pictures are not read: %s", qPrintable(missing)); });
        return result;
    }
    qreal scale = 1.0;
    QImage gray = toGrayscale(image, &scale);
    if (gray.isNull()) {
        return result;
    }
    const QSize bounds = image.size();
    const Frame frame { scale, 0 };

    if (mode == DecodeMode::Page) {
        // Codes on a rendered page are upright and sharp: the quick pass finds
        // them, and the thorough one is only worth its time where the quick
        // one located a symbol it could not read.
        read(gray, frame, Effort::Quick, bounds, &result);
        if (!result.codes.isEmpty()) {
            readLightOnDark(gray, frame, Effort::Quick, bounds, &result);
            return result;
        }
        if (!result.unreadSymbol) {
            gray.invertPixels();
            read(gray, frame, Effort::Quick, bounds, &result);
            gray.invertPixels();
        }
        if (result.codes.isEmpty() && result.unreadSymbol) {
            read(gray, frame, Effort::Thorough, bounds, &result);
        }
        return result;
    }

    read(gray, frame, Effort::Thorough, bounds, &result);
    if (!result.codes.isEmpty()) {
        readLightOnDark(gray, frame, Effort::Thorough, bounds, &result);
        return result;
    }
    gray.invertPixels();
    read(gray, frame, Effort::Thorough, bounds, &result);
    gray.invertPixels();
    // Blank paper, flat colour and the like show no code to retry on.
    if (!result.codes.isEmpty() || std::max(gray.width(), gray.height()) > MaxLadderSide
        || codeLikeRegion(gray, {}, 4).isEmpty()) {
        return result;
    }
    readHarder(gray, scale, bounds, &result);
    return result;
}

} // namespace Tripdoc
