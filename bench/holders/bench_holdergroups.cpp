// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The certificates by person over a store of 1,000: made at start, and kept up with one addition,
// for a store of one person and for one of a thousand people (a heading each).

#include "certificatesmodel.h"
#include "holdergroups.h"

#include <certificatefixtures.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int storedCount = 1000;

QByteArray vaccination(int i, bool onePerson)
{
    Fixtures::VaccinationSpec spec;
    if (!onePerson) {
        spec.person.givenName = QStringLiteral("Person") + QString::number(i);
        spec.person.givenNameTransliterated = spec.person.givenName.toUpper();
    }
    spec.certificateId = QStringLiteral("URN:UVCI:01:XX:BENCH/V") + QString::number(i);
    spec.date = QDate(2021, 1, 1).addDays(i % 300).toString(Qt::ISODate);
    return Fixtures::vaccination(spec);
}

// A store of 1,000 in test mode, so nothing is written.
std::unique_ptr<CertificatesModel> store(bool onePerson)
{
    auto model = std::make_unique<CertificatesModel>(true);
    model->removeRows(0, model->rowCount({}));
    for (int i = 0; i < storedCount; ++i) {
        model->importCertificateFromData(vaccination(i, onePerson));
    }
    return model;
}

void BM_Make(benchmark::State &state)
{
    const auto model = store(state.range(0) == 1);
    for (auto _ : state) {
        HolderGroups groups(model.get(), HolderGroups::InMemory);
        benchmark::DoNotOptimize(groups.rowCount());
    }
}
BENCHMARK(BM_Make)->Arg(1)->Arg(storedCount)->ArgName("people")->Unit(benchmark::kMillisecond);

void BM_AddOne(benchmark::State &state)
{
    const auto model = store(state.range(0) == 1);
    HolderGroups groups(model.get(), HolderGroups::InMemory);
    int serial = storedCount;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray payload = vaccination(serial++, state.range(0) == 1);
        state.ResumeTiming();
        model->importCertificateFromData(payload);
        state.PauseTiming();
        // Keeps the store at its size; not timed.
        model->removeRow(groups.sourceRow(groups.rowCount() - 1));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOne)->Arg(1)->Arg(storedCount)->ArgName("people")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
