#include "documentfixtures.h"

#include <certificatefixtures.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

using namespace DocumentFixtures;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        fprintf(stderr, "usage: tripdoc-benchdocs FOLDER\n");
        return 2;
    }
    const QDir folder(app.arguments().at(1));
    QDir().mkpath(folder.path());

    // A real signed certificate, so that sanivo-inspect reports what it finds.
    const QString text = QString::fromLatin1(Fixtures::vaccination({}));
    const QrMatrix matrix = qrMatrix(text.toUtf8());
    const QImage code = qrImage(matrix, 4);
    const QVector<QPair<QString, QByteArray>> documents {
        { QStringLiteral("page-image.pdf"), pdf({ { { matrix, { 80, 120 }, 50, false } } }) },
        { QStringLiteral("page-vector.pdf"), pdf({ { { matrix, { 80, 120 }, 50, true } } }) },
        { QStringLiteral("three-pages.pdf"), pdf({ {}, {}, { { matrix, { 80, 180 }, 50, false } } }) },
        { QStringLiteral("code.png"), encoded(code, "png") },
        { QStringLiteral("inverted.png"), encoded(inverted(code), "png") },
        { QStringLiteral("photo.jpg"), encoded(photo(code, QSize(1280, 960), 4), "jpeg", 85) },
        { QStringLiteral("photo-rotated.jpg"), encoded(photo(code, QSize(1280, 960), 33), "jpeg", 85) },
    };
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
