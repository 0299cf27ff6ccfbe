// Starts sanivo --testmode and a hello-world Qt Quick Controls window in turns, each until its
// first frame is swapped, and prints medians of the time from spawn to that frame and of the
// peak resident memory. The offscreen platform runs here; the Xvfb half runs this program again
// under xvfb-run.
//
//   bench-startup [--runs N] [--platform offscreen|xcb]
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
    double peakMiB = -1;
};

// One start: spawn, time the probe's line on stdout, read on to the end, reap with the child's resource use.
Run startOnce(const QByteArray &program, const QStringList &args, const QStringList &environment)
{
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
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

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
    env << QStringLiteral("QT_QPA_PLATFORM=") + platform << QStringLiteral("QT_QUICK_CONTROLS_STYLE=Fusion")
        << QStringLiteral("LANG=C.UTF-8") << QStringLiteral("SANIVO_PROBE_FIRST_FRAME=1")
        << QStringLiteral("XDG_CONFIG_HOME=") + home.filePath(QStringLiteral("config"))
        << QStringLiteral("XDG_DATA_HOME=") + home.filePath(QStringLiteral("data"))
        << QStringLiteral("XDG_CACHE_HOME=") + home.filePath(QStringLiteral("cache"))
        << QStringLiteral("XDG_RUNTIME_DIR=") + home.filePath(QStringLiteral("runtime"));
    if (platform == QLatin1String("offscreen"))
        env << QStringLiteral("QT_QUICK_BACKEND=software");
    return env;
}

int measure(const QString &platform, int runs)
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
    const QByteArray hello = QFile::encodeName(dir + QStringLiteral("/bench-startup-hello"));
    const QByteArray sanivo = QFile::encodeName(dir + QStringLiteral("/bench-startup-sanivo"));
    const QStringList sanivoArgs { QStringLiteral("--testmode") };

    // Untimed first starts fill the compiled-document cache and the page cache for both.
    startOnce(hello, {}, env);
    startOnce(sanivo, sanivoArgs, env);

    std::vector<double> helloTimes, sanivoTimes, helloPeaks, sanivoPeaks;
    for (int i = 0; i < runs; ++i) {
        const Run a = startOnce(hello, {}, env);
        const Run b = startOnce(sanivo, sanivoArgs, env);
        if (a.milliseconds < 0 || b.milliseconds < 0) {
            std::fprintf(stderr, "a start failed on %s\n", qPrintable(platform));
            return 1;
        }
        helloTimes.push_back(a.milliseconds);
        sanivoTimes.push_back(b.milliseconds);
        helloPeaks.push_back(a.peakMiB);
        sanivoPeaks.push_back(b.peakMiB);
    }
    const double helloTime = median(helloTimes), sanivoTime = median(sanivoTimes);
    const double helloPeak = median(helloPeaks), sanivoPeak = median(sanivoPeaks);
    std::printf("%-9s runs %d  first frame: hello %.1f ms, sanivo %.1f ms, ratio %.2f (target <= 1.50)\n",
                qPrintable(platform), runs, helloTime, sanivoTime, sanivoTime / helloTime);
    std::printf("%-9s           peak RSS:    hello %.1f MiB, sanivo %.1f MiB, limit %.1f MiB\n", qPrintable(platform),
                helloPeak, sanivoPeak, helloPeak * 1.5 + 20);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Starts of each program (default: 21)."),
                                        QStringLiteral("N"), QStringLiteral("21"));
    const QCommandLineOption platformOption(
        QStringLiteral("platform"), QStringLiteral("Only this platform: offscreen or xcb."), QStringLiteral("name"));
    parser.addOptions({ runsOption, platformOption });
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());

    if (parser.isSet(platformOption))
        return measure(parser.value(platformOption), runs);

    int status = measure(QStringLiteral("offscreen"), runs);
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty()) {
        std::puts("xcb       skipped: xvfb-run is not installed");
        return status;
    }
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    xvfb.start(xvfbRun,
               { QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x1024x24"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--platform"), QStringLiteral("xcb"),
                 QStringLiteral("--runs"), QString::number(runs) });
    xvfb.waitForFinished(-1);
    return status != 0 ? status : xvfb.exitCode();
}
