// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Times the engine on each file inside one process, so that start-up does not
// hide the cost of reading: prints the file, the median milliseconds of RUNS
// extractions and the number of codes found.
#include <tripdoc/extractorengine.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int countCodes(const Tripdoc::ExtractorDocumentNode &node)
{
    int count = node.mimeType() == QLatin1String("internal/qimage") && node.childNodes().size() == 1
            && node.childNodes().front().childNodes().isEmpty()
        ? 1
        : 0;
    for (const auto &child : node.childNodes()) {
        count += countCodes(child);
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int runs = arguments.isEmpty() ? 0 : arguments.front().toInt();
    if (runs < 1 || arguments.size() < 2) {
        fprintf(stderr, "usage: tripdoc-timeread RUNS FILE...\n");
        return 2;
    }
    for (const QString &name : arguments.mid(1)) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot open %s\n", qPrintable(name));
            return 1;
        }
        const QByteArray data = file.readAll();
        std::vector<double> times;
        int codes = 0;
        for (int i = 0; i <= runs; ++i) {
            QElapsedTimer timer;
            timer.start();
            Tripdoc::ExtractorEngine engine;
            engine.setHints(Tripdoc::ExtractorEngine::ExtractFullPageRasterImages);
            engine.setData(data, name);
            engine.extract();
            codes = countCodes(engine.rootDocumentNode());
            if (i > 0) { // the first run warms up
                times.push_back(timer.nsecsElapsed() / 1e6);
            }
        }
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        printf("%s\t%.3f\t%d\n", qPrintable(name), times[times.size() / 2], codes);
    }
    return 0;
}
