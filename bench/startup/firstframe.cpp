// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Linked into each program the start-up benchmark starts (sanivo, the fair window, the hello
// world), the same in all three and needing nothing but Qt Core, Gui and Quick, so no program
// carries more than its own libraries.
//
//   SANIVO_PROBE_FIRST_FRAME=1   print "first-frame" on stdout at the first frame swapped, then quit,
//                                after a line "peak-rss <KiB>": the peak resident set until then
//   SANIVO_PROBE_T0=<ns>         with the above, also a line "phases" of milliseconds since that
//                                CLOCK_MONOTONIC time: main, app, shown, loop, frame, and the number
//                                of shared objects mapped at the first frame (SANIVO_PROBE_OBJECTS=1:
//                                their names on stderr)

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <link.h>

namespace {

qint64 monotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Before main, once the shared libraries are loaded and relocated.
const qint64 mainReached = monotonicNow();
qint64 appMade = 0;

// VmHWM: the most resident memory so far.
long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

int sharedObjects()
{
    static const bool list = qEnvironmentVariableIntValue("SANIVO_PROBE_OBJECTS") == 1;
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (list && info->dlpi_name && *info->dlpi_name)
                std::fprintf(stderr, "object %s\n", info->dlpi_name);
            return ++*static_cast<int *>(data), 0;
        },
        &count);
    return count;
}

void printPhases(qint64 shown, qint64 loop)
{
    const qint64 t0 = qEnvironmentVariable("SANIVO_PROBE_T0").toLongLong();
    if (t0 <= 0)
        return;
    const auto ms = [t0](qint64 t) { return double(t - t0) / 1e6; };
    std::printf("phases main %.2f app %.2f shown %.2f loop %.2f frame %.2f objects %d\n", ms(mainReached), ms(appMade),
                ms(shown), ms(loop), ms(monotonicNow()), sharedObjects());
}

// Sees the window's Show event, sent while the root document loads, before any frame.
class FirstFrame : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (event->type() == QEvent::Show && window && !m_seen) {
            m_seen = true;
            m_shown = monotonicNow();
            // Runs once the root document has loaded and the event loop turns.
            QTimer::singleShot(0, this, [this] { m_loop = monotonicNow(); });
            connect(
                window, &QQuickWindow::frameSwapped, this,
                [this] {
                    if (m_reported)
                        return;
                    m_reported = true;
                    printPhases(m_shown, m_loop);
                    std::printf("peak-rss %ld\n", peakResidentKiB());
                    std::fputs("first-frame\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
    bool m_reported = false;
    qint64 m_shown = 0;
    qint64 m_loop = 0;
};

void startFirstFrameProbe()
{
    appMade = monotonicNow();
    if (qEnvironmentVariableIntValue("SANIVO_PROBE_FIRST_FRAME") != 1)
        return;
    auto *filter = new FirstFrame;
    filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startFirstFrameProbe)
