// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "printing.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

using CreatePrinting = const Printing *(*)();

struct Loaded
{
    const Printing *printing = nullptr;
    QString error;
};

Loaded load()
{
    // The same place beside the program in the build tree and once installed; tests name another.
    QString dir = qEnvironmentVariable("SANIVO_MODULE_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/" SANIVO_MODULE_DIR);
    }
    QLibrary library(QDir::cleanPath(dir + QStringLiteral("/libsanivoprint.so")));
    Loaded loaded;
    if (const auto create = reinterpret_cast<CreatePrinting>(library.resolve("sanivoPrinting"))) {
        loaded.printing = create();
    }
    if (!loaded.printing) {
        loaded.error = library.errorString();
    }
    return loaded;
}

} // namespace

const Printing *Printing::module(QString *error)
{
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.printing;
}
