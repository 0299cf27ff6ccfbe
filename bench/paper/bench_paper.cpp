// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Paper copies and backups at the sizes people keep: 20 certificates exported to PDF in
// each layout (1 s at most), a backup of 200 certificates written and restored into a
// fresh store (0.5 s at most each).

#include "certificatecopies.h"
#include "certificatesmodel.h"
#include "paperrenderer.h"

#include <certificatefixtures.h>

#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// Times PDF export and a backup's round trip with Google Benchmark, keeping every file in one
// temporary directory that is made on first use and removed at exit. Stores are filled with
// generated certificates after the saved configuration has been deleted, so nothing carries over
// from an earlier store. Writing and restoring share one backup path: the restore reads what the
// write left there, so the write must run first in the same process.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// GenericConfigLocation follows XDG_CONFIG_HOME, so the variable must be set before the path is
// asked for; the other way round, the first call would delete the user's own sanivorc.
void useFreshConfiguration()
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder().filePath(QStringLiteral("config"))));
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                  + QStringLiteral("/sanivorc"));
}

// A store of count certificates of the three kinds.
std::unique_ptr<CertificatesModel> storeOf(int count)
{
    useFreshConfiguration();
    auto store = std::make_unique<CertificatesModel>(false);
    for (int i = 0; i < count; ++i) {
        const QString id = QString::number(i);
        QByteArray payload;
        // The remainder picks the kind, so 200 certificates are 67 vaccinations, 67 tests and 66
        // recoveries. The index in the name and the identifier keeps them distinct.
        switch (i % 3) {
        case 0: {
            Fixtures::VaccinationSpec spec;
            spec.person.givenName = QStringLiteral("Person") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01:XX:PAPER/V") + id;
            payload = Fixtures::vaccination(spec);
            break;
        }
        case 1: {
            Fixtures::TestSpec spec;
            spec.person.givenName = QStringLiteral("Person") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01:XX:PAPER/T") + id;
            payload = Fixtures::test(spec);
            break;
        }
        default: {
            Fixtures::RecoverySpec spec;
            spec.person.givenName = QStringLiteral("Person") + id;
            spec.certificateId = QStringLiteral("URN:UVCI:01:XX:PAPER/R") + id;
            payload = Fixtures::recovery(spec);
        }
        }
        store->importCertificateFromData(payload);
    }
    return store;
}

void exportPdf(benchmark::State &state, PaperRenderer::Layout layout)
{
    // Filling the store and reading its certificates happen before the loop, so only writePdf() is
    // timed. Each iteration writes to the same path.
    const auto store = storeOf(20);
    const auto certificates = PaperRenderer::fromModel(*store);
    const QString path = folder().filePath(QStringLiteral("export.pdf"));
    for (auto _ : state) {
        QString error;
        if (!PaperRenderer::writePdf(path, certificates, layout, &error)) {
            state.SkipWithError(qPrintable(error));
        }
    }
    state.counters["bytes"] = double(QFile(path).size());
}

void BM_ExportPages(benchmark::State &state)
{
    exportPdf(state, PaperRenderer::Layout::Page);
}
BENCHMARK(BM_ExportPages)->Unit(benchmark::kMillisecond);

void BM_ExportCards(benchmark::State &state)
{
    exportPdf(state, PaperRenderer::Layout::Card);
}
BENCHMARK(BM_ExportCards)->Unit(benchmark::kMillisecond);

const QString &backupPath()
{
    static const QString path = folder().filePath(QStringLiteral("bench.sanivo-backup"));
    return path;
}

void BM_WriteBackup(benchmark::State &state)
{
    const auto store = storeOf(200);
    CertificateCopies copies(store.get(), false);
    for (auto _ : state) {
        // An empty string means success; anything else is the message to report.
        const QString error = copies.backUp(QUrl::fromLocalFile(backupPath()));
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
        }
    }
    state.counters["bytes"] = double(QFile(backupPath()).size());
}
BENCHMARK(BM_WriteBackup)->Unit(benchmark::kMillisecond);

void BM_RestoreBackup(benchmark::State &state)
{
    // The directory is new in each process, so a filter that selects only this benchmark finds no
    // backup here.
    if (!QFile::exists(backupPath())) {
        state.SkipWithError("no backup written");
        return;
    }
    for (auto _ : state) {
        // Deleting the configuration stays out of the measurement; building the store, importing,
        // waiting and destroying the store are all timed.
        state.PauseTiming();
        useFreshConfiguration();
        state.ResumeTiming();
        CertificatesModel store(false);
        store.importCertificate(QUrl::fromLocalFile(backupPath()));
        store.waitForImports();
        // Has to match the count BM_WriteBackup passes to storeOf().
        if (store.rowCount(QModelIndex()) != 200) {
            state.SkipWithError("not every certificate restored");
        }
    }
}
// Benchmarks run in the order they are registered, so this line must stay below the one for
// BM_WriteBackup.
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, whose constructor loads the platform plugin. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
