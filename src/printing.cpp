// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "printing.h"

#include <sanivomodules.h>

namespace {

// Loads the print module through load() and keeps the pointer and error text together, so module()
// can answer later calls from them.
struct Loaded
{
    const Printing *printing = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    loaded.printing
        = Sanivo::loadModule<Printing>(Sanivo::moduleDir(QStringLiteral(SANIVO_MODULE_DIR)),
                                       QStringLiteral("libsanivoprint.so"), "sanivoPrinting", &loaded.error);
    return loaded;
}

} // namespace

const Printing *Printing::module(QString *error)
{
    // Runs load() on the first call only: a failure is kept too, and later calls get the same null
    // and reason without another try.
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.printing;
}
