#include <orvoconfig.h>

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// About the size of a stored certificate: Base64 of a 600-byte payload.
QStringList certificates(int count, char tag = 'A')
{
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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    OrvoConfig config(path, OrvoConfig::SimpleConfig);
    OrvoConfigGroup group = config.group(QStringLiteral("General"));
    const QStringList a = certificates(static_cast<int>(state.range(0)), 'A');
    const QStringList b = certificates(static_cast<int>(state.range(0)), 'B');
    bool flip = false;
    for (auto _ : state) {
        group.writeEntry(QStringLiteral("certificates"), flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(writeEntry)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

void openAndRead(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sanivorc"));
    {
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        config.group(QStringLiteral("General"))
            .writeEntry(QStringLiteral("certificates"), certificates(static_cast<int>(state.range(0))));
    }
    for (auto _ : state) {
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        benchmark::DoNotOptimize(
            config.group(QStringLiteral("General")).readEntry(QStringLiteral("certificates"), QStringList()));
    }
}
BENCHMARK(openAndRead)->Arg(1)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
            line += "k" + QByteArray::number(i) + "=" + QByteArray(600, 'x') + "\n";
        }
        file.write(line);
    }
    for (auto _ : state) {
        OrvoConfig config(path, OrvoConfig::SimpleConfig);
        benchmark::DoNotOptimize(config.group(QStringLiteral("General")).hasKey(QStringLiteral("k1")));
    }
}
BENCHMARK(openNearLimit)->Unit(benchmark::kMillisecond);

} // namespace
