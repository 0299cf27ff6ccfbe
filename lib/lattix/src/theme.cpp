// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <cmath>

namespace Lattix {

namespace {

// Text needs 4.5:1 (WCAG AA); a focus frame is a graphical object and needs 3:1.
constexpr double textContrast = 4.5;
constexpr double graphicContrast = 3.0;

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. The
// weights add up to 1, so black gives 0 and white gives 1.
double luminance(const QColor &color)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Interpolates each channel linearly: an amount of 0 gives a, 1 gives b. Alpha is not carried
// over, so the result is opaque.
QColor mix(const QColor &a, const QColor &b, double amount)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * amount, x.greenF() + (y.greenF() - x.greenF()) * amount,
                            x.blueF() + (y.blueF() - x.blueF()) * amount);
}

} // namespace

Theme::Theme(QObject *parent)
    : QObject(parent)
{
    // Runs before the filter is installed, so the derived colours exist when the constructor
    // returns.
    update();
    if (qApp)
        qApp->installEventFilter(this);
}

double Theme::contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Theme::readableOn(const QColor &color, const QColor &background, const QColor &otherBackground, double ratio)
{
    // Near 0.18 black and white contrast about equally: white gives 1.05 / 0.23 = 4.57, black 0.23
    // / 0.05 = 4.6. Below it lightening has more room, above it darkening. Only the first
    // background sets the direction.
    const bool darkBackground = luminance(background) < 0.18;
    QColor result = color.toHsl();
    for (int step = 0; step < 100; ++step) {
        if (contrastRatio(result, background) >= ratio && contrastRatio(result, otherBackground) >= ratio)
            break;
        const double lightness = result.lightnessF();
        const double next = darkBackground ? std::min(1.0, lightness + 0.01) : std::max(0.0, lightness - 0.01);
        // The lightness has reached 0 or 1 and cannot move further, so the nearest possible colour
        // is returned even if it misses the ratio.
        if (next == lightness)
            break;
        result.setHslF(result.hslHueF(), result.hslSaturationF(), next);
    }
    return result.toRgb();
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    // A filter on the application also sees events for other objects, so the receiver is checked
    // too.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Theme::update()
{
    // Must come first, since the colour getters used below read m_palette.
    m_palette = QGuiApplication::palette();
    const QColor window = backgroundColor();
    const QColor view = viewBackgroundColor();
    m_darkMode = luminance(window) < luminance(textColor());

    const QColor positive = m_darkMode ? QColor(0x5e, 0xd8, 0x8a) : QColor(0x1e, 0x8e, 0x3e);
    const QColor neutral = m_darkMode ? QColor(0xf6, 0xb7, 0x3c) : QColor(0xb0, 0x6a, 0x00);
    const QColor negative = m_darkMode ? QColor(0xff, 0x6e, 0x6e) : QColor(0xc6, 0x28, 0x28);
    const QColor information = m_darkMode ? QColor(0x6c, 0xb6, 0xff) : QColor(0x1d, 0x6f, 0xc4);
    m_positive = readableOn(positive, window, view, textContrast);
    m_neutral = readableOn(neutral, window, view, textContrast);
    m_negative = readableOn(negative, window, view, textContrast);
    m_information = readableOn(information, window, view, textContrast);
    m_linkColor = readableOn(m_palette.color(QPalette::Active, QPalette::Link), window, view, textContrast);
    m_focusColor = readableOn(highlightColor(), window, view, graphicContrast);
    // A quarter of the way from the window colour to the text colour.
    m_separatorColor = mix(window, textColor(), 0.25);
    Q_EMIT colorsChanged();
}

QColor Theme::tint(const QColor &color) const
{
    return mix(backgroundColor(), color, m_darkMode ? 0.25 : 0.15);
}

} // namespace Lattix
