// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "screenbrightness.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(Log, "sanivo.brightness", QtInfoMsg)

// What the module exports: a DesktopBrightness on the session bus, if there is one.
using CreateDesktopBrightness = QObject *(*)(QObject *parent);
} // namespace

ScreenBrightness::ScreenBrightness(const QString &modulePath, QObject *parent)
    : QObject(parent)
    , m_modulePath(modulePath)
{ }

QString ScreenBrightness::defaultModulePath()
{
    // The same place beside the program in the build tree and once installed.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QStringLiteral(SANIVO_MODULE_DIR "/libsanivobrightness.so"));
}

QObject *ScreenBrightness::desktop()
{
    if (!m_loaded) {
        m_loaded = true;
        QLibrary module(m_modulePath);
        const auto create = reinterpret_cast<CreateDesktopBrightness>(module.resolve("sanivoDesktopBrightness"));
        if (create) {
            m_desktop = create(this);
        } else {
            qCInfo(Log) << "Screen brightness stays as it is:" << module.errorString();
        }
    }
    return m_desktop;
}

void ScreenBrightness::raise()
{
    if (m_raised) {
        return;
    }
    m_raised = true;
    Q_EMIT raisedChanged();
    if (QObject *desktop = this->desktop()) {
        QMetaObject::invokeMethod(desktop, "raise");
    }
}

void ScreenBrightness::restore()
{
    if (!m_raised) {
        return;
    }
    m_raised = false;
    Q_EMIT raisedChanged();
    if (m_desktop) {
        QMetaObject::invokeMethod(m_desktop, "restore");
    }
}
