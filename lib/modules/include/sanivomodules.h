// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

namespace Sanivo {

/// The folder of the program's modules: @p fromProgram, relative to the program's folder, in the build tree
/// and once installed alike; SANIVO_MODULE_DIR names another (tests).
inline QString moduleDir(const QString &fromProgram)
{
    const QString dir = qEnvironmentVariable("SANIVO_MODULE_DIR");
    if (!dir.isEmpty()) {
        return dir;
    }
    // Without an application object (a benchmark, a program of a library's user) Qt knows no program folder:
    // the kernel does.
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return program + QLatin1Char('/') + fromProgram;
}

/// Loads the module @p file of @p dir and what its function @p entry gives; null, with the loader's error in
/// @p error, when it is missing or gives nothing. The module stays loaded.
template<typename T>
const T *loadModule(const QString &dir, const QString &file, const char *entry, QString *error)
{
    QLibrary library(QDir::cleanPath(dir + QLatin1Char('/') + file));
    using Create = const T *(*)();
    const T *loaded = nullptr;
    if (const auto create = reinterpret_cast<Create>(library.resolve(entry))) {
        loaded = create();
    }
    if (!loaded && error) {
        *error = library.errorString();
    }
    return loaded;
}

} // namespace Sanivo
