// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barquill.h"

#include "barcodeitem.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlEngine>

namespace Barquill {

void initialize(QQmlEngine *engine)
{
    Q_UNUSED(engine);
    static const bool registered = [] {
        qmlRegisterType<BarcodeItem>("org.sanivo.barquill", 1, 0, "Barcode");
        return true;
    }();
    Q_UNUSED(registered);
}

void addScannerImportPath(QQmlEngine *engine)
{
    // The same place beside the program in the build tree and once installed.
    engine->addImportPath(QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                          + QStringLiteral(SANIVO_QML_PLUGIN_DIR)));
}

} // namespace Barquill
