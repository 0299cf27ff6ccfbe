// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes the hard pictures hard.sh reads: dense codes drawn the way real
// certificate pictures come, finely and smoothly scaled, cut at their edge,
// compressed, blurred, turned, seen at a slant, pale or light on dark.
#include "documentfixtures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <cmath>
#include <cstdio>

using namespace DocumentFixtures;

namespace {

// Generates a repeatable set of 72 degraded QR pictures, with a list of the text each one holds.
// For each index main derives a set of traits by modular arithmetic, and picture turns them into
// an image: geometry first, then blur, then tone. nameOf puts the same traits into the file name,
// so a failed read can be traced to its cause. The index and a fixed random seed determine
// everything, so changing a formula changes the set that earlier results were measured on.
struct Traits
{
    // Pixels per module; fractional values make module edges fall between pixels.
    qreal moduleSize = 3;
    // White margin around the code, in modules; 0 cuts the picture at the code's edge.
    int quietZone = 4;
    int quality = 80; // 0 for PNG
    int blur = 0; // box blur passes
    qreal degrees = 0;
    qreal slant = 0; // keystone, in parts of the code's side
    int dark = 0;
    int light = 255;
    bool inverted = false;
};

// Each pass replaces a pixel by the mean of its 3 x 3 neighbourhood, so a single 255 among zeros
// becomes 28. The input must have one byte per pixel. Coordinates are clamped at the border, which
// repeats edge pixels and keeps the divisor at 9.
QImage blurred(const QImage &gray, int passes)
{
    QImage out = gray;
    for (int pass = 0; pass < passes; ++pass) {
        // Shares its data with out until scanLine() below detaches out, so the pass reads values
        // it has not yet changed.
        const QImage in = out;
        for (int y = 0; y < in.height(); ++y) {
            uchar *dst = out.scanLine(y);
            for (int x = 0; x < in.width(); ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    const uchar *src = in.constScanLine(qBound(0, y + dy, in.height() - 1));
                    for (int dx = -1; dx <= 1; ++dx) {
                        sum += src[qBound(0, x + dx, in.width() - 1)];
                    }
                }
                dst[x] = uchar(sum / 9);
            }
        }
    }
    return out;
}

QImage picture(const QrMatrix &matrix, const Traits &t)
{
    QImage modules(matrix.width, matrix.width, QImage::Format_RGB32);
    for (int y = 0; y < matrix.width; ++y) {
        for (int x = 0; x < matrix.width; ++x) {
            modules.setPixel(x, y, matrix.at(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    // Module coordinates to pixels: scaled, turned about the centre, then slanted.
    const qreal w = matrix.width;
    const qreal q = t.quietZone;
    // Chained QTransform calls take effect last one first: the centre moves to the origin, the
    // code is turned and then moved back. With operator* the left side applies first, so scaling
    // follows the turn.
    QTransform place = QTransform().translate(w / 2, w / 2).rotate(t.degrees).translate(-w / 2, -w / 2)
        * QTransform::fromScale(t.moduleSize, t.moduleSize);
    if (t.slant != 0) {
        const qreal s = t.slant * w;
        QTransform keystone;
        // Pulls both top corners inwards and leaves the bottom ones in place. With 100 modules, no
        // margin and a slant of 0.04, the top edge shrinks from 100 to 92.
        QTransform::quadToQuad(QPolygonF({ { -q, -q }, { w + q, -q }, { w + q, w + q }, { -q, w + q } }),
                               QPolygonF({ { -q + s, -q }, { w + q - s, -q }, { w + q, w + q }, { -q, w + q } }),
                               keystone);
        // As the left operand the keystone acts first, on module coordinates, which is why the
        // corners above are given in modules.
        place = keystone * place;
    }
    const QPolygonF outline = place.map(QPolygonF(QRectF(-q, -q, w + 2 * q, w + 2 * q)));
    const QRectF bounds = outline.boundingRect();
    // A fractional offset keeps module edges off the pixel grid.
    place *= QTransform::fromTranslate(-bounds.left() + 0.37, -bounds.top() + 0.61);
    // The extra pixel makes room for the fractional offset. Only the modules are painted, so the
    // white fill supplies both the quiet zone and the corners around a turned code.
    QImage canvas(bounds.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(place);
        painter.drawImage(QRectF(0, 0, w, w), modules);
    }
    QImage gray = canvas.convertToFormat(QImage::Format_Grayscale8);
    gray = blurred(gray, t.blur);
    for (int y = 0; y < gray.height(); ++y) {
        uchar *line = gray.scanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // Maps 0 to dark and 255 to light in a straight line: with 70 and 190, a value of 128
            // becomes 130, or 125 when inverted.
            const int v = t.dark + line[x] * (t.light - t.dark) / 255;
            line[x] = uchar(t.inverted ? 255 - v : v);
        }
    }
    return gray;
}

QString nameOf(int index, const Traits &t)
{
    QString name = QStringLiteral("hard-%1-m%2-q%3")
                       .arg(index, 2, 10, QLatin1Char('0'))
                       .arg(t.moduleSize, 0, 'f', 2)
                       .arg(t.quietZone);
    if (t.blur) {
        name += QStringLiteral("-blur%1").arg(t.blur);
    }
    if (t.degrees != 0) {
        name += QStringLiteral("-rot%1").arg(t.degrees, 0, 'f', 0);
    }
    if (t.slant != 0) {
        name += QStringLiteral("-slant");
    }
    // The default range of 255 gets no suffix, while the pale pictures made in main span at most
    // 229 - 70 = 159.
    if (t.light - t.dark < 200) {
        name += QStringLiteral("-pale");
    }
    if (t.inverted) {
        name += QStringLiteral("-inv");
    }
    name += t.quality ? QStringLiteral("-j%1.jpg").arg(t.quality) : QStringLiteral(".png");
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        fprintf(stderr, "usage: tripdoc-hardpictures FOLDER\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    QDir().mkpath(folder.path());
    QFile index(folder.filePath(QStringLiteral("pictures.tsv")));
    if (!index.open(QIODevice::WriteOnly)) {
        return 1;
    }
    // Declared after the file it writes to, so it is destroyed first and flushes its text while
    // the file is still open.
    QTextStream list(&index);

    // Every trait in turn, each met together with the others: a picture set
    // that spreads over the whole range rather than a grid of all of it.
    constexpr int count = 72;
    QRandomGenerator rng(20261221);
    for (int i = 0; i < count; ++i) {
        Traits t;
        // 7 and 72 share no factor, so each step from 0 to 71 occurs once and the sizes spread
        // evenly from 1.5 to 4. Index 7 gives 49 and thus 3.23, and its file is named
        // hard-07-m3.23-q2-inv-j60.jpg.
        t.moduleSize = 1.5 + 2.5 * ((i * 7) % count) / (count - 1);
        t.quietZone = i % 5;
        t.quality = (i % 6 == 5) ? 0 : 30 + (i * 13) % 61;
        t.blur = (i % 4 == 1) ? 1 : (i % 11 == 3) ? 2 : 0;
        // Small turns are 2 to 11 degrees, large ones 20 to 45. A number is drawn only when a
        // condition holds, so changing a condition shifts the angles of later pictures.
        t.degrees = (i % 7 == 2) ? rng.bounded(2, 12) : (i % 9 == 4) ? rng.bounded(20, 46) : 0;
        t.slant = (i % 8 == 6) ? 0.04 + 0.02 * (i % 3) : 0;
        if (i % 5 == 3) {
            t.dark = 70 + (i * 17) % 50;
            t.light = 190 + (i * 11) % 40;
        }
        t.inverted = i % 10 == 7;
        const QString payload = hc1Payload(100 + i, 420 + (i * 53) % 600);
        const QImage image = picture(qrMatrix(payload.toUtf8()), t);
        const QString name = nameOf(i, t);
        QFile file(folder.filePath(name));
        const QByteArray data = t.quality ? encoded(image, "jpeg", t.quality) : encoded(image, "png");
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
        list << name << '\t' << payload << '\n';
    }
    return 0;
}
