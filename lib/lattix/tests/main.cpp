// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "lattix.h"

#include <QIcon>
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // The program sets the same fallback theme at start.
    void applicationAvailable() { QIcon::setFallbackThemeName(QStringLiteral("sanivo")); }
    void qmlEngineAvailable(QQmlEngine *engine) { Lattix::initialize(engine); }
};

QUICK_TEST_MAIN_WITH_SETUP(lattix, Setup)

#include "main.moc"
