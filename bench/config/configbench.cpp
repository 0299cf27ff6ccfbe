// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvoconfig.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// About the size of a stored certificate: Base64 of a 600-byte payload.
QStringList certificates(int count, char tag = 'A')
{
    // The number appended to each payload makes the entries of a list distinct, and the tag makes
    // two lists of the same length differ in every entry. For indices 0 to 999 the payload is 601
    // to 603 bytes, which Base64 turns into 804 characters each time, so lists of equal count are
    // also equal in size.
    QStringList list;
    for (int i = 0; i < count; ++i) {
        QByteArray payload(600, tag);
        payload.append(QByteArray::number(i));
        list.append(QString::fromLatin1(payload.toBase64()));
    }
    return list;
}

void writeEntry(benchmark::State &state)
{
    // Declared first and so destroyed last: the folder is removed only after the group and the
    // config that use it are gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    OrvoConfig config(path, OrvoConfig::SimpleConfig);
    OrvoConfigGroup group = config.group(QStringLiteral("General"));
    const QStringList a = certificates(static_cast<int>(state.range(0)), 'A');
    const QStringList b = certificates(static_cast<int>(state.range(0)), 'B');
    bool flip = false;
    for (auto _ : state) {
        // Alternating between the two lists makes every write a real change. With one list, all
        // writes after the first would be the unchanged case that writeEntryUnchanged measures.
        group.writeEntry(QStringLiteral("certificates"), flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(writeEntry)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same list again: encoded and compared, nothing written.
void writeEntryUnchanged(benchmark::State &state)
{
    QTemporaryDir dir;
    OrvoConfig config(dir.filePath(QStringLiteral("sanivorc")), OrvoConfig::SimpleConfig);
    OrvoConfigGroup group = config.group(QStringLiteral("General"));
    const QStringList list = certificates(static_cast<int>(state.range(0)));
    // Stores the list before timing starts, so that the first timed write already finds it
    // unchanged.
    group.writeEntry(QStringLiteral("certificates"), list);
    for (auto _ : state) {
        group.writeEntry(QStringLiteral("certificates"), list);
    }
}
BENCHMARK(writeEntryUnchanged)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Encoding alone: a write kept in memory.
void writeEntryInMemory(benchmark::State &state)
{
    QTemporaryDir dir;
    OrvoConfig config(dir.filePath(QStringLiteral("sanivorc")), OrvoConfig::SimpleConfig);
    OrvoConfigGroup group = config.group(QStringLiteral("General"));
    const QStringList list = certificates(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The empty third argument is the difference from writeEntryUnchanged, whose calls leave
        // it at its default.
        group.writeEntry(QStringLiteral("certificates"), list, {});
    }
}
BENCHMARK(writeEntryInMemory)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Another program changed the file since: it is read again and merged before each write.
void writeEntryAfterOtherWriter(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    OrvoConfig config(path, OrvoConfig::SimpleConfig);
    // A second object on the same path plays the other program. It writes to a group of its own,
    // so the two sets of entries do not overlap.
    OrvoConfig other(path, OrvoConfig::SimpleConfig);
    OrvoConfigGroup group = config.group(QStringLiteral("General"));
    OrvoConfigGroup otherGroup = other.group(QStringLiteral("Other"));
    const QStringList a = certificates(static_cast<int>(state.range(0)), 'A');
    const QStringList b = certificates(static_cast<int>(state.range(0)), 'B');
    bool flip = false;
    int serial = 0;
    for (auto _ : state) {
        // Keeps the other writer's work out of the measured time; only the write that has to take
        // in its change is counted.
        state.PauseTiming();
        // The rising number makes each of these writes a change. Writing the same value again
        // would leave the file as it was, with nothing to merge.
        otherGroup.writeEntry(QStringLiteral("serial"), { QString::number(serial++) });
        state.ResumeTiming();
        group.writeEntry(QStringLiteral("certificates"), flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(writeEntryAfterOtherWriter)->Arg(1000)->Unit(benchmark::kMillisecond);

void openAndRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    {
        // The inner scope destroys the writing object before the loop, so none of its work is
        // timed and the loop starts from the file it leaves behind.
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        config.group(QStringLiteral("General"))
            .writeEntry(QStringLiteral("certificates"), certificates(static_cast<int>(state.range(0))));
    }
    for (auto _ : state) {
        // Opened anew in each iteration, so the time covers reading the file as well as decoding
        // the list, unlike readEntry below.
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        benchmark::DoNotOptimize(
            config.group(QStringLiteral("General")).readEntry(QStringLiteral("certificates"), QStringList()));
    }
}
BENCHMARK(openAndRead)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Decoding alone, from a file already open.
void readEntry(benchmark::State &state)
{
    QTemporaryDir dir;
    OrvoConfig config(dir.filePath(QStringLiteral("sanivorc")), OrvoConfig::SimpleConfig);
    const OrvoConfigGroup group = config.group(QStringLiteral("General"));
    config.group(QStringLiteral("General"))
        .writeEntry(QStringLiteral("certificates"), certificates(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.readEntry(QStringLiteral("certificates"), QStringList()));
    }
}
BENCHMARK(readEntry)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A file just below the size limit, of many short lines: the worst case for parsing.
void openNearLimit(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray line("[General]\n");
        for (int i = 0; i < 90000; ++i) {
            // Lines are 604 to 608 bytes long, depending on the digits in the key. With the header
            // the file comes to 54,708,900 bytes, so changing the count or the value length moves
            // it relative to the limit.
            line += "k" + QByteArray::number(i) + "=" + QByteArray(600, 'x') + "\n";
        }
        // Leaving the scope closes the file, which flushes it before the first timed open.
        file.write(line);
    }
    for (auto _ : state) {
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        // Asking for one key gives the loop a result that depends on the parsed content.
        benchmark::DoNotOptimize(config.group(QStringLiteral("General")).hasKey(QStringLiteral("k1")));
    }
}
BENCHMARK(openNearLimit)->Unit(benchmark::kMillisecond);

} // namespace
