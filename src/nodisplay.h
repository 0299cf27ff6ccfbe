// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QtGlobal>

#include <cstring>

// Without a display Qt's default platform aborts while the application object
// is built, before --help, --version or a wrong option could be answered. The
// "minimal" platform lets the command line be read; a start for real is then
// refused (noDisplayRefuse) instead of crashing.
inline bool noDisplayUseMinimalPlatform(int argc, char **argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0
            || std::strncmp(argv[i], "-platform=", 10) == 0 || std::strncmp(argv[i], "--platform=", 11) == 0) {
            return false;
        }
    }
    qputenv("QT_QPA_PLATFORM", "minimal");
    return true;
}
