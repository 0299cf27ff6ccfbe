// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "settings.h"

namespace Lattix {

namespace {

// Decides whether the program counts as running on a mobile device. The constructor hands the
// system environment to the static detectMobile() and keeps the answer for the life of the object,
// so later changes to the environment have no effect on it. The checks run in order of precedence
// and the first one that decides ends the search.
bool isTrue(const QString &value)
{
    return value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

Settings::Settings(QObject *parent)
    : QObject(parent)
    , m_isMobile(detectMobile(QProcessEnvironment::systemEnvironment()))
{ }

bool Settings::detectMobile(const QProcessEnvironment &environment)
{
    const QString forced = environment.value(QStringLiteral("SANIVO_FORCE_MOBILE"));
    // Any non-empty text decides here, so "yes" gives false: isTrue() accepts only 1 and true.
    if (!forced.isEmpty())
        return isTrue(forced);
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    if (isTrue(environment.value(QStringLiteral("QT_QUICK_CONTROLS_MOBILE"))))
        return true;
    static const QLatin1String phoneShells[] = {
        QLatin1String("phosh"),  QLatin1String("plasma-mobile"), QLatin1String("plasma mobile"),
        QLatin1String("lomiri"), QLatin1String("sxmo"),
    };
    const QStringList desktops
        = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &desktop : desktops) {
        for (const QLatin1String &shell : phoneShells) {
            // Compares whole entries: "Phosh:GNOME" matches at its first entry, "NotPhosh" does
            // not.
            if (desktop.compare(shell, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
#endif
}

} // namespace Lattix
