// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "units.h"

#include "settings.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <cmath>

namespace Lattix {

Units::Units(QObject *parent)
    : QObject(parent)
    // The usual least size of a touch target on phones, in device-independent pixels.
    , m_touchTarget(Settings::detectMobile(QProcessEnvironment::systemEnvironment()) ? 44 : 0)
{
    update();
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::fontChanged, this, &Units::update);
}

QVariantMap Units::iconSizes() const
{
    // Icon sizes follow the usual theme sizes, grown with the font beyond the default.
    const double scale = std::max(1.0, m_gridUnit / 18.0);
    auto size = [scale](int base) { return int(std::round(base * scale)); };
    return {
        { QStringLiteral("small"), size(16) },
        { QStringLiteral("smallMedium"), size(22) },
        { QStringLiteral("medium"), size(32) },
        { QStringLiteral("large"), size(48) },
    };
}

void Units::update()
{
    const int gridUnit = std::max(8, int(std::ceil(QFontMetricsF(QGuiApplication::font()).height())));
    const int smallSpacing = std::max(2, gridUnit / 4);
    if (gridUnit == m_gridUnit && smallSpacing == m_smallSpacing)
        return;
    m_gridUnit = gridUnit;
    m_smallSpacing = smallSpacing;
    Q_EMIT unitsChanged();
}

} // namespace Lattix
