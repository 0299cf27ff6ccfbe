// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "quitonsignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int wakeUp[2] = { -1, -1 };
volatile std::sig_atomic_t caught = 0;
constexpr int signalsHandled[] = { SIGTERM, SIGINT, SIGPIPE };

void onSignal(int number)
{
    if (caught != 0) {
        std::signal(number, SIG_DFL);
        ::raise(number);
        return;
    }
    caught = number;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUp[1], &byte, 1);
    errno = saved;
}

// Runs after every object destroyed at exit, the temporary folders made during the run among them.
void endBySignal()
{
    if (caught != 0) {
        std::fflush(nullptr);
        std::signal(caught, SIG_DFL);
        ::raise(caught);
    }
}
} // namespace

void QuitOnSignal::install()
{
    if (wakeUp[0] >= 0 || ::pipe2(wakeUp, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(wakeUp[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char byte = 0;
        while (::read(wakeUp[0], &byte, 1) > 0) { }
        // Queued: a signal that comes during the start is read before the event loop runs.
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    std::atexit(endBySignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : signalsHandled) {
        ::sigaction(number, &action, nullptr);
    }
}
