// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The store's costs next to the decoding it cannot avoid: a store built from
// 1,000 stored certificates, and one addition to it (the list written included).

#include "certificatesmodel.h"

#include <certificatefixtures.h>
#include <orvoconfig.h>
#include <orvohealthcertificateparser.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

#include <benchmark/benchmark.h>

namespace {

// Measures how long CertificatesModel takes to load, extend and import certificates, beside the
// bare parsing of the same payloads. payloads() generates the certificates once, and
// storedConfig() writes them to a configuration file in a temporary directory that XDG_CONFIG_HOME
// then points to, so a model constructed afterwards loads them. The benchmarks share both for the
// life of the process, so each has to leave the environment and the stored list as it found them.
// The text file benchmark switches to a directory of its own and an empty store.
constexpr int storedCount = 1000;

// Built on the first call and returned by reference afterwards, so callers that fetch it before
// their timing loop keep the generation out of the measurement.
QVector<QByteArray> &payloads()
{
    static QVector<QByteArray> list = [] {
        QVector<QByteArray> result;
        for (int i = 0; i < storedCount; ++i) {
            const QString id = QString::number(i);
            // The remainder picks the kind: of indexes 0 to 999, 334 give vaccinations, 333 tests
            // and 333 recoveries. The index also goes into name and certificate ID, so no two
            // payloads are alike.
            switch (i % 3) {
            case 0: {
                Fixtures::VaccinationSpec spec;
                spec.person.givenName = QStringLiteral("Person") + id;
                spec.certificateId = QStringLiteral("URN:UVCI:01:XX:BENCH/V") + id;
                // The dates stay within 300 days: i = 297 gives 2021-10-25, and i = 300 starts
                // again at 2021-01-01.
                spec.date = QDate(2021, 1, 1).addDays(i % 300).toString(Qt::ISODate);
                result.append(Fixtures::vaccination(spec));
                break;
            }
            case 1: {
                Fixtures::TestSpec spec;
                spec.person.givenName = QStringLiteral("Person") + id;
                spec.certificateId = QStringLiteral("URN:UVCI:01:XX:BENCH/T") + id;
                spec.sampleTime
                    = QDateTime(QDate(2021, 1, 1).addDays(i % 300), QTime(9, 0), Qt::UTC).toString(Qt::ISODate);
                result.append(Fixtures::test(spec));
                break;
            }
            default: {
                Fixtures::RecoverySpec spec;
                spec.person.givenName = QStringLiteral("Person") + id;
                spec.certificateId = QStringLiteral("URN:UVCI:01:XX:BENCH/R") + id;
                spec.validUntil = QDate(2021, 6, 1).addDays(i % 300).toString(Qt::ISODate);
                result.append(Fixtures::recovery(spec));
                break;
            }
            }
        }
        return result;
    }();
    return list;
}

struct StoredConfig
{
    StoredConfig()
    {
        // Both variables must be set before OrvoConfig is constructed, or the entries would go to
        // the user's own configuration. XDG_CONFIG_DIRS names a path that is not created, which
        // keeps system-wide settings out.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath(QStringLiteral("none"))));
        QStringList entries;
        for (const QByteArray &payload : payloads()) {
            // The payloads are bytes, while the entry is a list of strings; Base64 is pure ASCII,
            // so fromLatin1() loses nothing.
            entries.append(QString::fromLatin1(payload.toBase64()));
        }
        OrvoConfig config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
        config.group(QStringLiteral("General")).writeEntry(QStringLiteral("certificates"), entries, OrvoConfig::Normal);
    }
    QTemporaryDir dir;
};

StoredConfig &storedConfig()
{
    // Static, because the temporary directory is deleted with its QTemporaryDir and has to outlast
    // the benchmarks that read from it.
    static StoredConfig config;
    return config;
}

void BM_Parse1000(benchmark::State &state)
{
    const auto &list = payloads();
    for (auto _ : state) {
        for (const QByteArray &payload : list) {
            // Without DoNotOptimize the compiler could drop work whose result nobody uses.
            benchmark::DoNotOptimize(OrvoHealthCertificateParser::parse(payload));
        }
    }
}
BENCHMARK(BM_Parse1000)->Unit(benchmark::kMillisecond);

// The same, keeping every record until all are parsed, as a store must.
void BM_Parse1000Kept(benchmark::State &state)
{
    const auto &list = payloads();
    for (auto _ : state) {
        QVector<QVariant> records;
        records.reserve(list.size());
        for (const QByteArray &payload : list) {
            records.append(OrvoHealthCertificateParser::parse(payload));
        }
        benchmark::DoNotOptimize(records.data());
    }
}
BENCHMARK(BM_Parse1000Kept)->Unit(benchmark::kMillisecond);

void BM_Construct1000(benchmark::State &state)
{
    storedConfig();
    for (auto _ : state) {
        CertificatesModel model(false);
        // A store that loaded nothing would look very fast, so the row count is checked. The
        // model's destruction at the end of the iteration is timed too.
        if (model.rowCount({}) != storedCount) {
            state.SkipWithError("stored certificates did not load");
        }
    }
}
BENCHMARK(BM_Construct1000)->Unit(benchmark::kMillisecond);

void BM_AddOneTo1000(benchmark::State &state)
{
    storedConfig();
    CertificatesModel model(false);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Fixtures::TestSpec spec;
        // The serial gives every iteration a new ID, NEW0, NEW1 and so on, distinct from the
        // stored V, T and R ones.
        spec.certificateId = QStringLiteral("URN:UVCI:01:XX:BENCH/NEW") + QString::number(serial++);
        const QByteArray payload = Fixtures::test(spec);
        state.ResumeTiming();
        model.importCertificateFromData(payload);
        state.PauseTiming();
        // Keeps the store at its size; not timed.
        for (int row = 0; row < model.rowCount({}); ++row) {
            // The new row is found by type and raw bytes, so nothing depends on where the model
            // inserts it.
            const QVariant record = model.data(model.index(row), CertificatesModel::CertificateRole);
            if (record.userType() == qMetaTypeId<OrvoTestCertificate>()
                && record.value<OrvoTestCertificate>().rawData() == payload) {
                model.removeRow(row);
                break;
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOneTo1000)->Unit(benchmark::kMillisecond);

// A text file of one payload a line into an empty store: an addition, and the
// list stored, per line.
void BM_ImportTextFile(benchmark::State &state)
{
    QTemporaryDir dir;
    // storedConfig() sets the variable only once, so its value must be put back for benchmarks
    // that run later.
    const QByteArray oldHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const int lines = static_cast<int>(state.range(0));
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        // at() needs an index below storedCount, so no Arg below may exceed 1000.
        text += payloads().at(i) + "\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("certificates.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        state.SkipWithError("cannot write the text file");
        return;
    }
    file.close();
    for (auto _ : state) {
        state.PauseTiming();
        // Must precede the construction of the model, which would otherwise load what the previous
        // iteration saved.
        QFile::remove(dir.filePath(QStringLiteral("config/sanivorc")));
        auto model = std::make_unique<CertificatesModel>(false);
        state.ResumeTiming();
        model->importCertificate(QUrl::fromLocalFile(path));
        state.PauseTiming();
        if (model->rowCount({}) != lines) {
            state.SkipWithError("not every line was imported");
        }
        // Destroyed by hand while the clock is stopped, so that only the import is timed.
        model.reset();
        state.ResumeTiming();
    }
    qputenv("XDG_CONFIG_HOME", oldHome);
}
BENCHMARK(BM_ImportTextFile)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
