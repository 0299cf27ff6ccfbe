// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ziparchive.h"

#include <sanivomodules.h>

namespace Zip {

namespace {

// Loads the zip module's library once and keeps the outcome, error text included, until the
// process ends, so a failed load is not retried but reported again to each later caller that
// passes a string.
struct Loaded
{
    const Module *module = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    loaded.module = Sanivo::loadModule<Module>(Sanivo::moduleDir(QStringLiteral(SANIVO_MODULE_DIR)),
                                               QStringLiteral("libsanivoquazip.so"), "sanivoZipModule", &loaded.error);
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
