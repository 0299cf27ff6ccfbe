// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <barquillscanner.h>

#include <QQmlExtensionPlugin>

// The camera scanner as a Qt Quick plugin: Qt Multimedia and its dependencies load with it.
class BarquillScannerPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)
public:
    void registerTypes(const char *uri) override
    {
        Q_UNUSED(uri);
        Barquill::registerScannerTypes();
    }
};

#include "scannerplugin.moc"
