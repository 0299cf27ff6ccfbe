// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QProcessEnvironment>

namespace Lattix {

class Settings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
public:
    explicit Settings(QObject *parent = nullptr);

    /// True on a phone or tablet; decided once, at start.
    bool isMobile() const { return m_isMobile; }

    // SANIVO_FORCE_MOBILE=1 or =0 decides outright (for testing); otherwise a true
    // QT_QUICK_CONTROLS_MOBILE, Android or iOS, or a phone shell named in
    // XDG_CURRENT_DESKTOP means a mobile device.
    static bool detectMobile(const QProcessEnvironment &environment);

private:
    bool m_isMobile = false;
};

} // namespace Lattix
