// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barcodecodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace Barquill {

namespace {

using CreateBarcodeCodec = const BarcodeCodec *(*)();

struct Loaded
{
    const BarcodeCodec *codec = nullptr;
    QString error;
};

Loaded load()
{
    // The same place beside the program in the build tree and once installed; tests name another.
    QString dir = qEnvironmentVariable("SANIVO_MODULE_DIR");
    if (dir.isEmpty()) {
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/" SANIVO_MODULE_DIR);
    }
    QLibrary module(QDir::cleanPath(dir + QStringLiteral("/libsanivozxing.so")));
    Loaded loaded;
    if (const auto create = reinterpret_cast<CreateBarcodeCodec>(module.resolve("sanivoBarcodeCodec"))) {
        loaded.codec = create();
    }
    if (!loaded.codec) {
        loaded.error = module.errorString();
    }
    return loaded;
}

} // namespace

const BarcodeCodec *barcodeCodec(QString *error)
{
    static const Loaded loaded = load();
    if (error) {
        *error = loaded.error;
    }
    return loaded.codec;
}

} // namespace Barquill
