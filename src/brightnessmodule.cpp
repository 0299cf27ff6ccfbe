// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The module ScreenBrightness loads when the screen is first to be brightened.
#include "desktopbrightness.h"

extern "C" Q_DECL_EXPORT QObject *sanivoDesktopBrightness(QObject *parent)
{
    return new DesktopBrightness(DesktopBrightness::sessionBusIfAny(), parent);
}
