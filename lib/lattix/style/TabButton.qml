// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.TabButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    horizontalPadding: Units.largeSpacing
    spacing: Units.smallSpacing
    icon.width: Units.iconSizes.smallMedium
    icon.height: Units.iconSizes.smallMedium
    icon.color: !enabled ? Theme.disabledTextColor : checked ? Theme.focusColor : Theme.textColor

    contentItem: ButtonLabel {
        control: control
        color: control.enabled ? Theme.textColor : Theme.disabledTextColor
    }

    background: Item {
        implicitWidth: panel.implicitWidth
        implicitHeight: panel.implicitHeight

        ButtonPanel {
            id: panel

            anchors.fill: parent
            control: control
            flat: true
            marked: false
        }

        Rectangle {
            width: parent.width
            height: 2
            y: parent.height - height
            visible: control.checked
            color: Theme.focusColor
        }
    }
}
