// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <barquill.h>
#include <barquillscanner.h>
#include <localedata.h>

#include <QQmlEngine>
#include <QtQuickTest>

// Runs the barquill QML tests, first setting up the library, its scanner types and the locale data
// with the engine that Qt Quick Test passes in.
class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        Barquill::initialize(engine);
        Barquill::registerScannerTypes();
        LocaleData::initialize(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(barquill, Setup)
#include "tst_qml.moc"
