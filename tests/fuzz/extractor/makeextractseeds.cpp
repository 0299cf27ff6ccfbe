// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes the extractor fuzzer's seed corpus: pictures, PDF documents and passes of our own fixtures.
#include "documentfixtures.h"
#include "hostiledocuments.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>

using namespace DocumentFixtures;

namespace {

// WriteOnly truncates an existing file, so a second run replaces the seeds of the first. The
// directory must exist by then: QFile creates none.
void write(const QDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

} // namespace

// Takes exactly one argument, the target directory; with none, or with more than one, it exits
// with 2 and writes nothing.
int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin while it is
    // constructed; with offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // Creates missing parents too and succeeds if the path is already there.
    QDir().mkpath(dir.path());

    const QString text = hc1Payload(1, 200);
    const QrMatrix matrix = qrMatrix(text.toUtf8());
    const QImage code = qrImage(matrix, 2);
    write(dir, QStringLiteral("code.png"), encoded(code, "png"));
    write(dir, QStringLiteral("code.jpg"), encoded(code, "jpeg", 60));
    write(dir, QStringLiteral("code.bmp"), encoded(code.scaled(90, 90), "bmp"));
    write(dir, QStringLiteral("code.gif"), encoded(code, "gif"));
    write(dir, QStringLiteral("code.webp"), encoded(code, "webp", 50));
    write(dir, QStringLiteral("code.pgm"), encoded(code.scaled(80, 80), "pgm"));
    // QBuffer writes straight into this array, so it is declared outside the block: writer and
    // buffer are gone before it is saved.
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        writer.write(code);
    }
    write(dir, QStringLiteral("progressive.jpg"), progressive);

    write(dir, QStringLiteral("image.pdf"), pdf({ { { matrix, { 80, 120 }, 30, false } } }));
    write(dir, QStringLiteral("vector.pdf"), pdf({ { { qrMatrix("HC1:X"), { 80, 120 }, 30, true } } }));
    write(dir, QStringLiteral("states.pdf"), HostileDocuments::pdfSavingStates(1000));
    write(dir, QStringLiteral("image-xobject.pdf"), HostileDocuments::pdfWithHugeImage(64));

    const QJsonObject barcode { { QStringLiteral("message"), text },
                                { QStringLiteral("messageEncoding"), QStringLiteral("utf-8") } };
    // The same barcode object goes into both passes: here as the one element of an array under
    // "barcodes", below directly under "barcode".
    write(dir, QStringLiteral("pass.pkpass"), pkpass({ { QStringLiteral("barcodes"), QJsonArray { barcode } } }));
    write(dir, QStringLiteral("legacy.pkpass"), pkpass({ { QStringLiteral("barcode"), barcode } }));
    return 0;
}
