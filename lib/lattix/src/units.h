// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QVariantMap>

namespace Lattix {

// Lengths derived from the default font, so layouts scale with the user's font size.
class Units : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int gridUnit READ gridUnit NOTIFY unitsChanged)
    Q_PROPERTY(int smallSpacing READ smallSpacing NOTIFY unitsChanged)
    Q_PROPERTY(int largeSpacing READ largeSpacing NOTIFY unitsChanged)
    Q_PROPERTY(QVariantMap iconSizes READ iconSizes NOTIFY unitsChanged)
    Q_PROPERTY(int longDuration READ longDuration CONSTANT)
    /// Least width and height of anything touched on a phone (0 elsewhere: a mouse needs no margin).
    Q_PROPERTY(int touchTarget READ touchTarget CONSTANT)
public:
    explicit Units(QObject *parent = nullptr);

    /// Line height of the default font, in pixels.
    int gridUnit() const { return m_gridUnit; }
    int smallSpacing() const { return m_smallSpacing; }
    int largeSpacing() const { return m_smallSpacing * 2; }
    QVariantMap iconSizes() const;
    int longDuration() const { return 200; }
    int touchTarget() const { return m_touchTarget; }

Q_SIGNALS:
    void unitsChanged();

private:
    void update();

    int m_gridUnit = 18;
    int m_smallSpacing = 4;
    int m_touchTarget = 0;
};

} // namespace Lattix
