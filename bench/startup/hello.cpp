// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The smallest Qt Quick Controls 2 program, started as sanivo starts, to compare start-up with.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QUrl>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_CONTROLS_STYLE")) {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/hello.qml")));
    return engine.rootObjects().isEmpty() ? -1 : QApplication::exec();
}
