// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.BusyIndicator {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing

    contentItem: BusyIndicatorImpl {
        implicitWidth: Units.iconSizes.medium
        implicitHeight: Units.iconSizes.medium
        pen: Theme.textColor
        fill: Theme.textColor
        running: control.running
        opacity: control.running ? 1 : 0

        Behavior on opacity {
            OpacityAnimator {
                duration: Units.longDuration
            }
        }
    }
}
