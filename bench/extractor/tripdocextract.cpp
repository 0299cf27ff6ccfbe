// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <tripdoc/extractorengine.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the barcode contents found in the given files, one per line, and reports through the exit
// status whether there were any. main runs a new engine on each file, and print walks the node
// tree recursively, returning the number of lines it wrote. A file that cannot be opened is
// reported and skipped, so the others still count.
int print(const Tripdoc::ExtractorDocumentNode &node, QTextStream &out)
{
    const auto &children = node.childNodes();
    if (children.size() == 1
        && (node.mimeType() == QLatin1String("internal/qimage")
            || node.mimeType() == QLatin1String("application/vnd.apple.pkpass"))) {
        // Returns as soon as the content is printed, so nothing below such a node is visited.
        // Content of another type falls through to the ordinary walk.
        const QVariant content = children.front().content();
        if (content.userType() == QMetaType::QString) {
            out << content.toString() << '\n';
            return 1;
        }
        // Binary content is written as Base64, which keeps it on one line; the prefix tells it
        // apart from text.
        if (content.userType() == QMetaType::QByteArray) {
            out << QLatin1String("base64:") << QString::fromLatin1(content.toByteArray().toBase64()) << '\n';
            return 1;
        }
    }
    int count = 0;
    for (const auto &child : children) {
        count += print(child, out);
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        fprintf(stderr, "usage: tripdoc-extract FILE...\n");
        return 2;
    }
    QTextStream out(stdout);
    int found = 0;
    for (const QString &name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot open %s\n", qPrintable(name));
            continue;
        }
        const QByteArray data = file.readAll();
        Tripdoc::ExtractorEngine engine;
        engine.setHints(Tripdoc::ExtractorEngine::ExtractFullPageRasterImages);
        engine.setData(data, name);
        engine.extract();
        found += print(engine.rootDocumentNode(), out);
    }
    return found > 0 ? 0 : 1;
}
