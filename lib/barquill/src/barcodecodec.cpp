// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcodecodec.h"

#include <sanivomodules.h>

namespace Barquill {

namespace {

// Loads the codec's module once per process and keeps pointer and error text together, so a failed
// load is not retried and later callers get the same reason.
struct Loaded
{
    const BarcodeCodec *codec = nullptr;
    QString error;
};

Loaded load()
{
    Loaded loaded;
    loaded.codec
        = Sanivo::loadModule<BarcodeCodec>(Sanivo::moduleDir(QStringLiteral(SANIVO_MODULE_DIR)),
                                           QStringLiteral("libsanivozxing.so"), "sanivoBarcodeCodec", &loaded.error);
    return loaded;
}

} // namespace

const BarcodeCodec *barcodeCodec(QString *error)
{
    // Initialised under the language's own lock, so simultaneous first callers share one load().
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.codec;
}

} // namespace Barquill
