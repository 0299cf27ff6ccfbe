// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ziparchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace Zip {

namespace {

using CreateModule = const Module *(*)();

struct Loaded
{
    const Module *module = nullptr;
    QString error;
};

Loaded load()
{
    // The same place beside the program in the build tree and once installed; tests name another.
    QString dir = qEnvironmentVariable("SANIVO_MODULE_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/" SANIVO_MODULE_DIR);
    }
    QLibrary library(QDir::cleanPath(dir + QStringLiteral("/libsanivoquazip.so")));
    Loaded loaded;
    if (const auto create = reinterpret_cast<CreateModule>(library.resolve("sanivoZipModule"))) {
        loaded.module = create();
    }
    if (!loaded.module) {
        loaded.error = library.errorString();
    }
    return loaded;
}

} // namespace

const Module *module(QString *error)
{
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.module;
}

} // namespace Zip
