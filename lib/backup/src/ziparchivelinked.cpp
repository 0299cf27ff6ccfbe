// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The zip module linked in, for the fuzzers.
#include "ziparchive.h"

extern "C" const Zip::Module *sanivoZipModule();

namespace Zip {

const Module *module(QString *error)
{
    if (error) {
        error->clear();
    }
    return sanivoZipModule();
}

} // namespace Zip
