// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentfixtures.h"
#include "hostiledocuments.h"

#include <certificatefixtures.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace DocumentFixtures;

namespace {

// A scanned document at its longest: one picture per page (grey paper, lines of "text", specks of
// dust, as a scanner at 150 dpi gives them), the code printed on the last page only. The slowest
// legitimate document the reader has to finish, which sets its time limit.
QByteArray scannedPdf(const QImage &code, int pages)
{
    return a4Pdf(150, [&code, pages](QPdfWriter &writer, QPainter &painter) {
        const QRect page(0, 0, 1240, 1754);
        quint32 seed = 1;
        for (int i = 0; i < pages; ++i) {
            if (i > 0) {
                writer.newPage();
            }
            QImage scan(page.size(), QImage::Format_Grayscale8);
            scan.fill(235);
            {
                QPainter ink(&scan);
                ink.setPen(QColor(60, 60, 60));
                ink.setFont(QFont(QStringLiteral("Serif"), 9));
                for (int line = 0; line < 40; ++line) {
                    ink.drawText(QPoint(120, 140 + line * 36),
                                 QStringLiteral("Page %1, line %2: certificate of vaccination, test or recovery")
                                     .arg(i + 1)
                                     .arg(line + 1));
                }
                if (i == pages - 1) {
                    ink.drawImage(QRect(420, 1100, 400, 400), code);
                }
            }
            for (int speck = 0; speck < 100; ++speck) {
                seed = seed * 1664525u + 1013904223u;
                scan.bits()[(seed >> 8) % quint32(scan.sizeInBytes())] = uchar(seed >> 24);
            }
            painter.drawImage(page, scan);
        }
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const bool limits = app.arguments().size() == 3 && app.arguments().at(2) == QLatin1String("--limits");
    if (app.arguments().size() != 2 && !limits) {
        fprintf(stderr, "usage: tripdoc-benchdocs FOLDER [--limits]\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    QDir().mkpath(folder.path());

    // A real signed certificate, so that sanivo-inspect reports what it finds.
    const QString text = QString::fromLatin1(Fixtures::vaccination({}));
    const QrMatrix matrix = qrMatrix(text.toUtf8());
    const QImage code = qrImage(matrix, 4);
    QVector<QPair<QString, QByteArray>> documents {
        { QStringLiteral("page-image.pdf"), pdf({ { { matrix, { 80, 120 }, 50, false } } }) },
        { QStringLiteral("page-vector.pdf"), pdf({ { { matrix, { 80, 120 }, 50, true } } }) },
        { QStringLiteral("three-pages.pdf"), pdf({ {}, {}, { { matrix, { 80, 180 }, 50, false } } }) },
        { QStringLiteral("code.png"), encoded(code, "png") },
        { QStringLiteral("inverted.png"), encoded(inverted(code), "png") },
        { QStringLiteral("photo.jpg"), encoded(photo(code, QSize(1280, 960), 4), "jpeg", 85) },
        { QStringLiteral("photo-rotated.jpg"), encoded(photo(code, QSize(1280, 960), 33), "jpeg", 85) },
    };
    // With --limits, what sets the reader's limits (42 MB), in a folder run.sh does not time:
    // the scan it must finish, and small documents it must be stopped on.
    if (limits) {
        QDir().mkpath(folder.filePath(QStringLiteral("limits")));
        documents += { { QStringLiteral("limits/scan-200-pages.pdf"), scannedPdf(code, 200) },
                       { QStringLiteral("limits/hostile-states.pdf"), HostileDocuments::pdfSavingStates(2000000) },
                       { QStringLiteral("limits/hostile-image.pdf"), HostileDocuments::pdfWithHugeImage(100000) } };
    }
    for (const auto &document : documents) {
        QFile file(folder.filePath(document.first));
        if (!file.open(QIODevice::WriteOnly) || file.write(document.second) != document.second.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    QFile expected(folder.filePath(QStringLiteral("expected.txt")));
    if (!expected.open(QIODevice::WriteOnly)) {
        return 1;
    }
    expected.write(text.toUtf8() + '\n');
    return 0;
}
