// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>

namespace Lattix {

// Colours for the components, worked out from the application palette and
// updated whenever it changes. The state colours are adjusted until they read
// well on both the window and the view background.
class Theme : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool darkMode READ darkMode NOTIFY colorsChanged)
    Q_PROPERTY(QPalette palette READ palette NOTIFY colorsChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor disabledTextColor READ disabledTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor highlightColor READ highlightColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor highlightedTextColor READ highlightedTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor viewBackgroundColor READ viewBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor separatorColor READ separatorColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor focusColor READ focusColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor positiveTextColor READ positiveTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutralTextColor READ neutralTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor negativeTextColor READ negativeTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor informationTextColor READ informationTextColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor positiveBackgroundColor READ positiveBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutralBackgroundColor READ neutralBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor negativeBackgroundColor READ negativeBackgroundColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor informationBackgroundColor READ informationBackgroundColor NOTIFY colorsChanged)
public:
    // Create it after the application object: without one no event filter is installed, and
    // palette changes go unnoticed.
    explicit Theme(QObject *parent = nullptr);

    bool darkMode() const { return m_darkMode; }
    // The application palette; Qt Quick Controls would otherwise take buttons' colours from the platform.
    QPalette palette() const { return m_palette; }
    QColor textColor() const { return m_palette.color(QPalette::Active, QPalette::WindowText); }
    QColor disabledTextColor() const { return m_palette.color(QPalette::Disabled, QPalette::WindowText); }
    QColor highlightColor() const { return m_palette.color(QPalette::Active, QPalette::Highlight); }
    QColor highlightedTextColor() const { return m_palette.color(QPalette::Active, QPalette::HighlightedText); }
    QColor linkColor() const { return m_linkColor; }
    QColor backgroundColor() const { return m_palette.color(QPalette::Active, QPalette::Window); }
    QColor viewBackgroundColor() const { return m_palette.color(QPalette::Active, QPalette::Base); }
    QColor separatorColor() const { return m_separatorColor; }
    QColor focusColor() const { return m_focusColor; }
    QColor positiveTextColor() const { return m_positive; }
    QColor neutralTextColor() const { return m_neutral; }
    QColor negativeTextColor() const { return m_negative; }
    QColor informationTextColor() const { return m_information; }
    QColor positiveBackgroundColor() const { return tint(m_positive); }
    QColor neutralBackgroundColor() const { return tint(m_neutral); }
    QColor negativeBackgroundColor() const { return tint(m_negative); }
    QColor informationBackgroundColor() const { return tint(m_information); }

    // WCAG 2 contrast ratio, from 1 (same luminance) to 21 (black on white).
    static double contrastRatio(const QColor &a, const QColor &b);
    // Moves the lightness of @p color away from the backgrounds until it reaches @p ratio against both.
    static QColor readableOn(const QColor &color, const QColor &background, const QColor &otherBackground,
                             double ratio);

Q_SIGNALS:
    // One signal serves every property. It is sent at the end of each update(), even when no
    // colour differs from before.
    void colorsChanged();

protected:
    // Watches for a changed application palette and passes the event on to the base class, so
    // other receivers still get it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes a fresh copy of the palette, then derives dark mode, then the colours that depend on
    // both. Keep that order.
    void update();
    // Mixes 25% of the colour into the window background in dark mode and 15% otherwise.
    QColor tint(const QColor &color) const;

    // The source of the plain palette getters; replace it only together with the derived fields
    // below.
    QPalette m_palette;
    // Selects the starting state colours in update() and the strength of tint().
    bool m_darkMode = false;
    QColor m_linkColor;
    QColor m_separatorColor;
    QColor m_focusColor;
    // The state colours are kept after the contrast adjustment, so the getters and tint() use the
    // readable versions.
    QColor m_positive;
    QColor m_neutral;
    QColor m_negative;
    QColor m_information;
};

} // namespace Lattix
