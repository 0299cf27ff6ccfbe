// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Documents made on the fly for the extractor's tests and benchmarks.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTransform>
#include <QVector>

#include <qrencode.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cmath>
#include <functional>

namespace DocumentFixtures {

/// A certificate-like text: "HC1:" and @p length characters of the Base45 alphabet.
inline QString hc1Payload(int seed, int length = 560)
{
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    // The same seed gives the same text on every run, so a test can build the document and its
    // expected payload from separate calls.
    QRandomGenerator rng { quint32(seed) + 1 };
    QString text = QStringLiteral("HC1:");
    for (int i = 0; i < length; ++i) {
        // sizeof counts the closing NUL, hence the minus one: 45 characters, and bounded(45)
        // yields the indices 0 to 44.
        text.append(QLatin1Char(alphabet[rng.bounded(int(sizeof(alphabet) - 1))]));
    }
    return text;
}

/// Module matrix of a QR code: true for dark modules.
struct QrMatrix
{
    // Modules along one side. The vector holds width * width entries row by row, and at() leaves
    // it to the caller to keep x and y below width.
    int width = 0;
    QVector<bool> dark;
    bool at(int x, int y) const { return dark[y * width + x]; }
};

// Binary data goes in with its length, so zero bytes survive; the string variant ends at the first
// NUL. Version 0 lets the library choose the smallest code that fits. When encoding fails the
// result is a matrix of width 0.
inline QrMatrix qrMatrix(const QByteArray &data, bool binary = false, QRecLevel level = QR_ECLEVEL_Q)
{
    QRcode *code = binary
        ? QRcode_encodeData(data.size(), reinterpret_cast<const unsigned char *>(data.constData()), 0, level)
        : QRcode_encodeString(data.constData(), 0, level, QR_MODE_8, 1);
    QrMatrix matrix;
    if (!code) {
        return matrix;
    }
    matrix.width = code->width;
    matrix.dark.resize(code->width * code->width);
    for (int i = 0; i < matrix.dark.size(); ++i) {
        // Only the lowest bit of each byte tells dark from light; libqrencode uses the others to
        // mark what a module is for.
        matrix.dark[i] = code->data[i] & 1;
    }
    // The matrix has its own copy by now, and the library's memory has to be given back with its
    // own function.
    QRcode_free(code);
    return matrix;
}

/// The code as a grey picture with a quiet zone of four modules.
inline QImage qrImage(const QrMatrix &matrix, int moduleSize)
{
    const int margin = 4;
    // A code of 21 modules at 4 pixels each gives (21 + 8) * 4 = 116 pixels a side.
    const int side = (matrix.width + 2 * margin) * moduleSize;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            if (!matrix.at(x, y)) {
                continue;
            }
            for (int dy = 0; dy < moduleSize; ++dy) {
                uchar *line = image.scanLine((y + margin) * moduleSize + dy);
                // One byte is one pixel in this format, so a module is a run of moduleSize zero
                // bytes, repeated on moduleSize lines.
                memset(line + (x + margin) * moduleSize, 0, size_t(moduleSize));
            }
        }
    }
    return image;
}

inline QImage qrImage(const QString &text, int moduleSize)
{
    return qrImage(qrMatrix(text.toUtf8()), moduleSize);
}

/// The code scaled smoothly to @p moduleSize pixels a module, which need not be whole, so that module
/// edges are grey and off the pixel grid; @p quietZone modules of white around it (0: cut at its edge).
inline QImage smoothQrImage(const QrMatrix &matrix, qreal moduleSize, int quietZone)
{
    // One pixel stands for one module here; the enlargement is left to the painter, whose
    // smoothing makes the grey edges.
    QImage modules(matrix.width, matrix.width, QImage::Format_RGB32);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            modules.setPixel(x, y, matrix.at(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    // Rounded up so that a partly covered last row still fits: 105 modules with a quiet zone of 4
    // at 2.86 pixels need 113 * 2.86 = 323.18, so 324.
    const int side = int(std::ceil((matrix.width + 2 * quietZone) * moduleSize));
    QImage out(side, side, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(
        QRectF(quietZone * moduleSize, quietZone * moduleSize, matrix.width * moduleSize, matrix.width * moduleSize),
        modules);
    painter.end();
    return out.convertToFormat(QImage::Format_Grayscale8);
}

inline QImage rotated(const QImage &image, qreal degrees)
{
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const QTransform turn = QTransform().rotate(degrees);
    const QRect bounds = turn.mapRect(source.rect());
    // The turned picture's bounding box with 20 white pixels added on every side, so that no
    // corner is cut off.
    QImage out(bounds.size() + QSize(40, 40), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre of the output and the picture is drawn centred on it, which
    // makes the turn go round the middle.
    painter.translate(out.width() / 2.0, out.height() / 2.0);
    painter.rotate(degrees);
    painter.drawImage(QPointF(-source.width() / 2.0, -source.height() / 2.0), source);
    return out;
}

// The quiet zone is part of the picture and turns dark with it, so the code ends up light on a
// wholly dark ground.
inline QImage inverted(const QImage &image)
{
    QImage out = image;
    out.invertPixels();
    return out;
}

/// Every colour channel scaled by @p factor, as a dim scan or an underexposed photo.
inline QImage dimmed(const QImage &image, qreal factor)
{
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The product is cut down to a whole number: 255 at a factor of 0.45 is 114.75 and
            // becomes 114.
            line[x] = qRgb(int(qRed(line[x]) * factor), int(qGreen(line[x]) * factor), int(qBlue(line[x]) * factor));
        }
    }
    return out;
}

/// A photo-like picture: the code tilted on a grey, noisy background, slightly blurred.
inline QImage photo(const QImage &code, const QSize &size, qreal degrees, int seed = 7)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(QColor(150, 140, 130));
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The bright sheet of paper on which the code lies; the darker background stays visible
        // around it.
        painter.fillRect(QRect(size.width() / 8, size.height() / 10, size.width() * 3 / 4, size.height() * 4 / 5),
                         QColor(235, 232, 225));
        // The code takes 70 percent of the shorter side: in a picture of 1280 x 960 it is 672
        // pixels wide, whatever its size before.
        const qreal scale = 0.7 * std::min(size.width(), size.height()) / code.width();
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.rotate(degrees);
        painter.scale(scale, scale);
        QImage tinted = code.convertToFormat(QImage::Format_RGB32);
        painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), tinted);
    }
    // 3x3 box blur, then noise.
    const QImage sharp = out;
    QRandomGenerator rng { quint32(seed) };
    // The outermost pixels lack a full set of neighbours and keep their unblurred value.
    for (int y = 1; y < out.height() - 1; ++y) {
        // The first scanLine() call detaches this image from the shared copy in sharp, so the blur
        // goes on reading pixels it has not changed.
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 1; x < out.width() - 1; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const QRgb *src = reinterpret_cast<const QRgb *>(sharp.constScanLine(y + dy));
                for (int dx = -1; dx <= 1; ++dx) {
                    r += qRed(src[x + dx]);
                    g += qGreen(src[x + dx]);
                    b += qBlue(src[x + dx]);
                }
            }
            // Values from -18 to 18, as the upper bound is exclusive. One value serves all three
            // channels, so the brightness varies and the tint stays.
            const int noise = rng.bounded(-18, 19);
            dst[x] = qRgb(qBound(0, r / 9 + noise, 255), qBound(0, g / 9 + noise, 255), qBound(0, b / 9 + noise, 255));
        }
    }
    return out;
}

// A quality of -1 leaves the choice to the format's writer. If Qt cannot write the format the
// array stays empty, which images() checks for.
inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return data;
}

// Positions and widths are in millimetres from the top left corner of the page. The tests fill
// this by position in braces, so the order of the fields matters.
struct PdfCode
{
    QrMatrix matrix;
    QPointF topLeftMm;
    // Width of the whole square including the quiet zone, not of the modules alone.
    qreal widthMm = 50;
    bool vector = false;
    /// Drawn as a square image in place of the matrix when set.
    QImage picture = {};
};

/// An A4 PDF without margins at @p dpi, whose pages draw(writer, painter) paints.
template<typename Draw>
QByteArray a4Pdf(int dpi, Draw draw)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is declared after the writer and so is destroyed first; both must be gone
        // before data is returned, as the end of the PDF is written only then.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(dpi);
        QPainter painter(&writer);
        draw(writer, painter);
    }
    return data;
}

/// An A4 PDF; page i holds the codes of pages[i] (an empty list gives a page of text only).
inline QByteArray pdf(const QVector<QVector<PdfCode>> &pages)
{
    return a4Pdf(600, [&pages](QPdfWriter &writer, QPainter &painter) {
        // Must agree with the resolution passed to a4Pdf(). At 600 dpi a millimetre is about 23.6
        // dots, so a code 50 mm wide covers about 1181.
        const qreal dotsPerMm = 600 / 25.4;
        for (int i = 0; i < pages.size(); ++i) {
            // The writer starts out on its first page; a new one is begun only for those that
            // follow.
            if (i > 0) {
                writer.newPage();
            }
            painter.setFont(QFont(QStringLiteral("Sans"), 12));
            painter.drawText(QPointF(20 * dotsPerMm, 20 * dotsPerMm),
                             QStringLiteral("Certificate, page %1").arg(i + 1));
            for (const PdfCode &code : pages[i]) {
                const QRectF target(code.topLeftMm * dotsPerMm, QSizeF(code.widthMm, code.widthMm) * dotsPerMm);
                if (!code.picture.isNull()) {
                    painter.drawImage(target, code.picture);
                    continue;
                }
                if (!code.vector) {
                    painter.drawImage(target, qrImage(code.matrix, 1));
                    continue;
                }
                // Four quiet modules on each side, as in qrImage(), so that a code drawn as
                // rectangles has the same module size as an embedded one of equal width.
                const int modules = code.matrix.width + 8;
                const qreal step = target.width() / modules;
                for (int y = 0; y < code.matrix.width; ++y) {
                    for (int x = 0; x < code.matrix.width; ++x) {
                        if (code.matrix.at(x, y)) {
                            painter.fillRect(
                                QRectF(target.left() + (x + 4) * step, target.top() + (y + 4) * step, step, step),
                                Qt::black);
                        }
                    }
                }
            }
        }
    });
}

inline QByteArray zip(const QVector<QPair<QString, QByteArray>> &files)
{
    QByteArray data;
    QBuffer buffer(&data);
    QuaZip archive(&buffer);
    archive.open(QuaZip::mdCreate);
    for (const auto &entry : files) {
        // One entry is open at a time: each is closed before the next is begun, and the archive
        // after all of them, since that writes the directory.
        QuaZipFile file(&archive);
        file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
        file.write(entry.second);
        file.close();
    }
    archive.close();
    return data;
}

// The manifest is an empty object and there is no signature; extractPkPass() looks at neither.
inline QByteArray pkpass(const QJsonObject &pass)
{
    return zip({ { QStringLiteral("pass.json"), QJsonDocument(pass).toJson() },
                 { QStringLiteral("manifest.json"), QByteArrayLiteral("{}") } });
}

} // namespace DocumentFixtures
