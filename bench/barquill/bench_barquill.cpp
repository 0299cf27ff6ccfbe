// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <barcoderenderer.h>
#include <framedecoder.h>

#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using Barquill::BarcodeRenderer;
using Barquill::BarcodeType;

namespace {

// Times QR rendering and video frame decoding on synthetic input and then prints the results as
// ratios. The text comes from a generator with a constant seed, so each run of the program
// measures the same data. The rendering benchmarks share one 550-character text, which also
// supplies the code drawn into the frame that the decoding benchmarks read. Their times reach
// RatioReporter, which stores them by benchmark name and compares them once all have run. Renaming
// a benchmark therefore means changing the matching string in Finalize too.
QByteArray hc1Payload(int length)
{
    // The 45 characters are followed by a terminating null, which bounded(45) never picks because
    // it yields 0 to 44. The prefix counts towards length: 550 gives 4 + 546 random characters,
    // and a length of 4 or less returns the prefix alone.
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    QRandomGenerator random(1);
    QByteArray payload("HC1:");
    while (payload.size() < length) {
        payload.append(alphabet[random.bounded(45)]);
    }
    return payload;
}

const QByteArray &payload550()
{
    static const QByteArray payload = hc1Payload(550);
    return payload;
}

// A 1280 x 720 NV12 frame, grey with the code at three pixels per module off centre.
QVideoFrame nv12Frame(bool withCode)
{
    const QSize size(1280, 720);
    QImage picture(size, QImage::Format_Grayscale8);
    picture.fill(150);
    if (withCode) {
        const QImage symbol = BarcodeRenderer::encode(payload550(), BarcodeType::QRCode);
        QPainter painter(&picture);
        painter.drawImage(400, 150, BarcodeRenderer::draw(symbol, symbol.size() * 3));
    }
    // NV12 is a full-size brightness plane followed by interleaved colour at half the resolution
    // both ways: 1280 * 720 = 921600 bytes plus 460800. The line stride equals the width, and the
    // offsets below rely on that.
    QVideoFrame frame(size.width() * size.height() * 3 / 2, size, size.width(), QVideoFrame::Format_NV12);
    // bits() can only be used between map and unmap.
    frame.map(QAbstractVideoBuffer::WriteOnly);
    for (int y = 0; y < size.height(); ++y) {
        // Copied line by line because QImage pads its lines to a multiple of four bytes, while the
        // frame has no padding.
        std::memcpy(frame.bits() + y * size.width(), picture.constScanLine(y), size.width());
    }
    // 128 is the neutral colour value, so the picture stays grey.
    std::memset(frame.bits() + size.width() * size.height(), 128, size.width() * size.height() / 2);
    frame.unmap();
    return frame;
}

void qrencodeAlone(benchmark::State &state)
{
    for (auto _ : state) {
        // Version 0 lets the library choose the smallest symbol that fits. Each iteration
        // allocates a new one, hence the free inside the loop.
        QRcode *code = QRcode_encodeString(payload550().constData(), 0, QR_ECLEVEL_Q, QR_MODE_8, 1);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}
BENCHMARK(qrencodeAlone)->Unit(benchmark::kMicrosecond);

void renderQr600(benchmark::State &state)
{
    const QVariant content(QString::fromLatin1(payload550()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarcodeRenderer::render(content, BarcodeType::QRCode, QSize(600, 600)));
    }
}
BENCHMARK(renderQr600)->Unit(benchmark::kMicrosecond);

void drawQr600(benchmark::State &state)
{
    // Encoded once before the loop, so that only the drawing is timed.
    const QImage symbol = BarcodeRenderer::encode(payload550(), BarcodeType::QRCode);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BarcodeRenderer::draw(symbol, QSize(600, 600)));
    }
}
BENCHMARK(drawQr600)->Unit(benchmark::kMicrosecond);

void copyNv12ForDecoding(benchmark::State &state)
{
    const QVideoFrame frame = nv12Frame(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Barquill::copyForDecoding(frame));
    }
}
BENCHMARK(copyNv12ForDecoding)->Unit(benchmark::kMicrosecond);

void decodeNv12WithCode(benchmark::State &state)
{
    const QVideoFrame frame = nv12Frame(true);
    // If the code could not be read, the loop would time a failed search. The error also makes
    // ReportRuns leave this result out, and Finalize then prints no line for it.
    if (!Barquill::decodeFrame(frame, Barquill::Format::QRCode).hasText()) {
        state.SkipWithError("code not found");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Barquill::decodeFrame(frame, Barquill::Format::MatrixCodes));
    }
}
BENCHMARK(decodeNv12WithCode)->Unit(benchmark::kMillisecond);

void decodeNv12WithoutCode(benchmark::State &state)
{
    const QVideoFrame frame = nv12Frame(false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Barquill::decodeFrame(frame, Barquill::Format::MatrixCodes));
    }
}
BENCHMARK(decodeNv12WithoutCode)->Unit(benchmark::kMillisecond);

// Prints the targets as ratios measured in this run, after the usual table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.iterations > 0) {
                // The adjusted time is per iteration and in the unit the benchmark was registered
                // with, so it is brought to nanoseconds before times are compared: 2.5 ms becomes
                // 2.5e6. A later run of the same name replaces the earlier value.
                m_nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime()
                    * (run.time_unit == benchmark::kMillisecond       ? 1e6
                           : run.time_unit == benchmark::kMicrosecond ? 1e3
                                                                      : 1.0);
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Gives -1 when either benchmark is absent, for example filtered out on the command line
        // or skipped with an error. Names must match exactly: registering one with Arg() would add
        // a suffix and the lookup would fail.
        const auto ratio = [this](const char *a, const char *b) {
            const auto x = m_nanoseconds.find(a);
            const auto y = m_nanoseconds.find(b);
            return x == m_nanoseconds.end() || y == m_nanoseconds.end() ? -1.0 : x->second / y->second;
        };
        std::printf("render 550-char HC1 QR at 600x600 / libqrencode alone: %.2f (target <= 2)\n",
                    ratio("renderQr600", "qrencodeAlone"));
        const auto frame = m_nanoseconds.find("decodeNv12WithCode");
        const auto empty = m_nanoseconds.find("decodeNv12WithoutCode");
        if (frame != m_nanoseconds.end()) {
            std::printf("decode 1280x720 NV12 frame with a code / 33 ms: %.3f (target well below 1)\n",
                        frame->second / 33e6);
        }
        if (empty != m_nanoseconds.end()) {
            std::printf("decode 1280x720 NV12 frame without a code / 33 ms: %.3f\n", empty->second / 33e6);
        }
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
