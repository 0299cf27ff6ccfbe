// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Starts the fair window (a plain Qt Quick Controls window with the same kinds of content as
// sanivo's first screen), sanivo --testmode and a hello-world window in turns, each until its
// first frame is swapped, and prints for sanivo against each of the others the median of the
// paired ratios of the time from spawn to that frame, with their quartiles, and of the medians
// of the peak resident memory. The offscreen platform runs here; the Xvfb half runs this program again
// under xvfb-run.
//
//   bench-startup [--runs N] [--platform offscreen|xcb] [--phases]
//
// With --phases it also prints the medians of the probe's phase marks (milliseconds from spawn to
// main, to the application object, to the window's Show event, to the first turn of the event
// loop, to the first frame) and the number of shared objects mapped at the first frame.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

struct Run
{
    double milliseconds = -1;
    // The most resident memory until the first frame, and in the whole run (work begun at the first frame
    // and finished before the program could end included).
    double peakMiB = -1;
    double runPeakMiB = -1;
    std::vector<double> phases;
};

// The order must be that of the probe's output, because parsePhases() keeps only the values and
// printPhases() pairs them with these names by index.
const char *const phaseNames[] = { "main", "app", "shown", "loop", "frame", "objects" };
constexpr size_t phaseCount = sizeof phaseNames / sizeof *phaseNames;

// Picks the values out of the line "phases name value name value ...". Returns an empty list when
// the output has no such line, as in runs without --phases.
std::vector<double> parsePhases(const QByteArray &output)
{
    std::vector<double> phases;
    const int at = output.indexOf("phases ");
    if (at < 0)
        return phases;
    const QList<QByteArray> words = output.mid(at, output.indexOf('\n', at) - at).split(' ');
    // Word 0 is "phases" and word 1 the first name, so the values sit at 2, 4, 6 and so on:
    // "phases main 12.5 app 40" gives 12.5 and 40.
    for (int i = 2; i < words.size(); i += 2)
        phases.push_back(words.at(i).toDouble());
    return phases;
}

// One start: spawn, time the probe's line on stdout, read on to the end, reap with the child's resource use.
Run startOnce(const QByteArray &program, const QStringList &args, QStringList environment, bool phases = false)
{
    timespec spawnedAt {};
    clock_gettime(CLOCK_MONOTONIC, &spawnedAt);
    if (phases)
        environment << QStringLiteral("SANIVO_PROBE_T0=")
                + QString::number(qint64(spawnedAt.tv_sec) * 1000000000 + spawnedAt.tv_nsec);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<QByteArray> argStorage { program };
    for (const QString &arg : args)
        argStorage.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : argStorage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStorage;
    for (const QString &entry : environment)
        envStorage.push_back(entry.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &entry : envStorage)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return {};
    }

    Run run;
    QByteArray seen;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<int>(got));
        if (run.milliseconds < 0 && seen.contains("first-frame\n"))
            run.milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    run.runPeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const int peakAt = seen.indexOf("peak-rss ");
    run.peakMiB = peakAt < 0 ? -1 : seen.mid(peakAt + 9, seen.indexOf('\n', peakAt) - peakAt - 9).toDouble() / 1024.0;
    run.phases = parsePhases(seen);
    return run;
}

// Takes a copy, so sorting leaves the caller's order alone. 3, 1, 2 give 2; 1, 2, 3, 4 give 2.5;
// an empty list gives -1.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Builds the environment from nothing, so settings of the user's session cannot favour one
// program. The XDG folders point into the temporary home, which all starts of one measure() share,
// so caches filled by the first starts serve the later ones.
QStringList childEnvironment(const QString &platform, const QTemporaryDir &home)
{
    QStringList env;
    const QStringList keep { QStringLiteral("PATH"), QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
                             QStringLiteral("HOME") };
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : keep) {
        if (system.contains(name))
            env << name + QLatin1Char('=') + system.value(name);
    }
    // No style from the environment: each program starts with the style it picks itself.
    env << QStringLiteral("QT_QPA_PLATFORM=") + platform << QStringLiteral("LANG=C.UTF-8")
        << QStringLiteral("SANIVO_PROBE_FIRST_FRAME=1")
        << QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral("config"))
        << QStringLiteral("XDG_DATA_HOME=") + home.filePath(QStringLiteral("data"))
        << QStringLiteral("XDG_CACHE_HOME=") + home.filePath(QStringLiteral("cache"))
        << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath(QStringLiteral("runtime"));
    // Names the software renderer for offscreen only; on other platforms Qt picks its own.
    if (platform == QLatin1String("offscreen"))
        env << QStringLiteral("QT_QUICK_BACKEND=software");
    return env;
}

void printPhases(const char *name, const std::vector<std::vector<double>> &runs)
{
    std::printf("          phases %-6s", name);
    for (size_t phase = 0; phase < phaseCount; ++phase) {
        std::vector<double> values;
        for (const auto &run : runs) {
            // A run with missing marks is left out whole, as its values could stand under the
            // wrong names. If no run is complete, the medians print as -1.0.
            if (run.size() == phaseCount)
                values.push_back(run[phase]);
        }
        std::printf(" %s %.1f", phaseNames[phase], median(values));
    }
    std::printf("\n");
}

double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const double at = q * double(values.size() - 1);
    const size_t low = size_t(at);
    const size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - double(low));
}

// One program's starts, each paired with the start of sanivo in the same round.
struct Series
{
    const char *name;
    QByteArray program;
    QStringList args;
    std::vector<double> times, peaks, runPeaks;
    std::vector<std::vector<double>> phases;
};

void printAgainst(const QString &platform, const Series &sanivo, const Series &other, double target, double rssTarget)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < sanivo.times.size(); ++i)
        ratios.push_back(sanivo.times[i] / other.times[i]);
    std::printf("%-9s first frame: %-6s %.1f ms, sanivo %.1f ms, ratio %.3f (quartiles %.3f-%.3f, target <= %.2f)\n",
                qPrintable(platform), other.name, median(other.times), median(sanivo.times), median(ratios),
                quantile(ratios, 0.25), quantile(ratios, 0.75), target);
    const double otherPeak = median(other.peaks), sanivoPeak = median(sanivo.peaks);
    std::printf("%-9s peak RSS at the first frame: %-6s %.1f MiB, sanivo %.1f MiB, ratio %.3f (target <= %.2f); in "
                "the whole run %.1f and %.1f MiB\n",
                qPrintable(platform), other.name, otherPeak, sanivoPeak, sanivoPeak / otherPeak, rssTarget,
                median(other.runPeaks), median(sanivo.runPeaks));
}

int measure(const QString &platform, int runs, bool phases)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char *sub : { "config", "data", "cache", "runtime" })
        QDir(home.path()).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QStringList env = childEnvironment(platform, home);
    const QString dir = QCoreApplication::applicationDirPath();
    const auto program
        = [&dir](const char *name) { return QFile::encodeName(dir + QLatin1Char('/') + QLatin1String(name)); };
    Series sanivo { "sanivo", program("bench-startup-sanivo"), { QStringLiteral("--testmode") }, {}, {}, {}, {} };
    Series fair { "fair", program("bench-startup-fair"), {}, {}, {}, {}, {} };
    Series hello { "hello", program("bench-startup-hello"), {}, {}, {}, {}, {} };
    Series *const all[] = { &fair, &sanivo, &hello };

    // Untimed first rounds fill the compiled-document cache and the page cache for each.
    for (int round = 0; round < 2; ++round) {
        for (Series *series : all)
            startOnce(series->program, series->args, env);
    }
    for (int i = 0; i < runs; ++i) {
        for (Series *series : all) {
            const Run run = startOnce(series->program, series->args, env, phases);
            if (run.milliseconds < 0) {
                std::fprintf(stderr, "a start of %s failed on %s\n", series->name, qPrintable(platform));
                return 1;
            }
            series->times.push_back(run.milliseconds);
            series->peaks.push_back(run.peakMiB);
            series->runPeaks.push_back(run.runPeakMiB);
            series->phases.push_back(run.phases);
        }
    }
    std::printf("%-9s runs %d, the median of the paired ratios with their quartiles\n", qPrintable(platform), runs);
    printAgainst(platform, sanivo, fair, 1.10, 1.25);
    printAgainst(platform, sanivo, hello, platform == QLatin1String("offscreen") ? 1.5 : 1.3, 1.5);
    if (phases) {
        for (const Series *series : all)
            printPhases(series->name, series->phases);
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each program (default: 31)."),
                                        QStringLiteral("N"), QStringLiteral("31"));
    const QCommandLineOption platformOption(
        QStringLiteral("platform"), QStringLiteral("Only this platform: offscreen or xcb."), QStringLiteral("name"));
    const QCommandLineOption phasesOption(QStringLiteral("phases"), QStringLiteral("Also the medians of each phase."));
    parser.addOptions({ runsOption, platformOption, phasesOption });
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    const bool phases = parser.isSet(phasesOption);
    if (parser.isSet(platformOption))
        return measure(parser.value(platformOption), runs, phases);

    int status = measure(QStringLiteral("offscreen"), runs, phases);
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::puts("xcb       skipped: xvfb-run is not installed");
        return status;
    }
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList xvfbArgs { QStringLiteral("-a"),
                           QStringLiteral("-s"),
                           QStringLiteral("-screen 0 1280x1024x24"),
                           QCoreApplication::applicationFilePath(),
                           QStringLiteral("--platform"),
                           QStringLiteral("xcb"),
                           QStringLiteral("--runs"),
                           QString::number(runs) };
    if (phases)
        xvfbArgs << QStringLiteral("--phases");
    xvfb.start(xvfbRun, xvfbArgs);
    xvfb.waitForFinished(-1);
    return status != 0 ? status : xvfb.exitCode();
}
