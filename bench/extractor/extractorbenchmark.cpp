// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "documentfixtures.h"

#include <tripdoc/extractorengine.h>

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace DocumentFixtures;

namespace {

// Times the extraction engine on generated PDFs and pictures and reports how many codes it found
// in each. Every BM_ function builds its document once, as a function static outside the timed
// loop, and hands it to runExtraction. That runs a new engine per iteration and then has
// countCodes walk the resulting tree recursively. The total appears as a counter beside the time,
// because a fast result means little if the code was not read.
int countCodes(const Tripdoc::ExtractorDocumentNode &node)
{
    // Counts an image node with exactly one child that has no children itself. Only this shape is
    // tested, not the child's content. An image with two children adds nothing here, but its
    // children are still visited below.
    int count = node.mimeType() == QLatin1String("internal/qimage") && node.childNodes().size() == 1
            && node.childNodes().front().childNodes().isEmpty()
        ? 1
        : 0;
    for (const auto &child : node.childNodes()) {
        count += countCodes(child);
    }
    return count;
}

// The engine is created inside the loop so that nothing carries over between iterations; its
// construction and the tree walk are therefore part of the time. The hints and the data have to be
// set before extract(), and the tree is read while the engine still exists. The counter shows the
// count of the last iteration.
void runExtraction(benchmark::State &state, const QByteArray &document, const QString &name)
{
    int codes = 0;
    for (auto _ : state) {
        Tripdoc::ExtractorEngine engine;
        engine.setHints(Tripdoc::ExtractorEngine::ExtractFullPageRasterImages);
        engine.setData(document, name);
        engine.extract();
        codes = countCodes(engine.rootDocumentNode());
    }
    state.counters["codes"] = codes;
}

const QrMatrix &matrix()
{
    static const QrMatrix m = qrMatrix(hc1Payload(11).toUtf8());
    return m;
}

void BM_PdfEmbeddedImage(benchmark::State &state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the document is then built only once.
    static const QByteArray doc = pdf({ { { matrix(), { 80, 120 }, 50, false } } });
    runExtraction(state, doc, QStringLiteral("a.pdf"));
}

void BM_PdfVectorCode(benchmark::State &state)
{
    // Differs from BM_PdfEmbeddedImage only in the last flag, so the two times can be compared
    // directly.
    static const QByteArray doc = pdf({ { { matrix(), { 80, 120 }, 50, true } } });
    runExtraction(state, doc, QStringLiteral("a.pdf"));
}

void BM_PdfThreePages(benchmark::State &state)
{
    // The first two pages are empty, so the code is found only if the engine gets to the last one.
    static const QByteArray doc = pdf({ {}, {}, { { matrix(), { 80, 180 }, 50, false } } });
    runExtraction(state, doc, QStringLiteral("a.pdf"));
}

// Too dense for the first rendering: the finer one of its region reads it.
void BM_PdfDenseCode(benchmark::State &state)
{
    static const QByteArray doc = pdf({ { { qrMatrix(hc1Payload(5, 1000).toUtf8()), { 90, 150 }, 25, false } } });
    runExtraction(state, doc, QStringLiteral("a.pdf"));
}

void BM_SmallPng(benchmark::State &state)
{
    static const QByteArray doc = encoded(qrImage(matrix(), 4), "png");
    runExtraction(state, doc, QStringLiteral("a.png"));
}

void BM_InvertedPng(benchmark::State &state)
{
    static const QByteArray doc = encoded(inverted(qrImage(matrix(), 4)), "png");
    runExtraction(state, doc, QStringLiteral("a.png"));
}

// Missed by the plain reads: only a retry reads it.
void BM_CroppedDenseJpeg(benchmark::State &state)
{
    static const QByteArray doc = encoded(smoothQrImage(qrMatrix(hc1Payload(21, 900).toUtf8()), 2.37, 0), "jpeg", 55);
    runExtraction(state, doc, QStringLiteral("a.jpg"));
}

void BM_NormalAndInvertedPng(benchmark::State &state)
{
    static const QByteArray doc = [] {
        const QImage code = qrImage(matrix(), 4);
        // Sized from the first code alone, with a gap of 40 pixels: a code 300 wide gives a canvas
        // of 640 and puts the second at 340. The second code must not be wider than the first or
        // it would be cut off.
        QImage pair(code.width() * 2 + 40, code.height(), QImage::Format_Grayscale8);
        pair.fill(255);
        QPainter painter(&pair);
        painter.drawImage(0, 0, code);
        painter.drawImage(code.width() + 40, 0, inverted(qrImage(hc1Payload(12), 4)));
        painter.end();
        return encoded(pair, "png");
    }();
    runExtraction(state, doc, QStringLiteral("a.png"));
}

void BM_PhotoJpeg(benchmark::State &state)
{
    static const QByteArray doc = encoded(photo(qrImage(matrix(), 4), QSize(1280, 960), 33), "jpeg", 85);
    runExtraction(state, doc, QStringLiteral("a.jpg"));
}

void BM_LargePhotoJpeg(benchmark::State &state)
{
    // 27 million pixels against about 1.2 million in BM_PhotoJpeg, roughly 22 times as many.
    static const QByteArray doc = encoded(photo(qrImage(matrix(), 12), QSize(6000, 4500), -8), "jpeg", 85);
    runExtraction(state, doc, QStringLiteral("a.jpg"));
}

} // namespace

BENCHMARK(BM_PdfEmbeddedImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfVectorCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfThreePages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfDenseCode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvertedPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CroppedDenseJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalAndInvertedPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhotoJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePhotoJpeg)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // A value set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
