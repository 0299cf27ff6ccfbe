// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "barquillscanner.h"

#include "scanresult.h"
#include "videoscanner.h"

#include <QQmlEngine>

namespace Barquill {

// Makes the scanner's types known to QML. The static's initialiser runs once per process, so
// repeated calls register nothing twice. Only VideoScanner can be created in a document; the other
// two are registered for their enums and properties, and creating them there reports the given
// text.
void registerScannerTypes()
{
    static const bool registered = [] {
        constexpr const char *scannerUri = "org.sanivo.barquill.scanner";
        qRegisterMetaType<ScanResult>();
        qmlRegisterType<VideoScanner>(scannerUri, 1, 0, "VideoScanner");
        qmlRegisterUncreatableMetaObject(Format::staticMetaObject, scannerUri, 1, 0, "Format",
                                         QStringLiteral("Format only holds the barcode format flags"));
        qmlRegisterUncreatableMetaObject(ScanResult::staticMetaObject, scannerUri, 1, 0, "ScanResult",
                                         QStringLiteral("ScanResult comes from VideoScanner.result"));
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace Barquill
