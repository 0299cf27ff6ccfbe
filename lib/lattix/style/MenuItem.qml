// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.MenuItem {
    id: control

    readonly property color foreground: !enabled ? Theme.disabledTextColor : highlighted ? Theme.highlightedTextColor : Theme.textColor

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    horizontalPadding: Units.largeSpacing
    spacing: Units.largeSpacing
    icon.width: Units.iconSizes.small
    icon.height: Units.iconSizes.small
    icon.color: foreground

    contentItem: ButtonLabel {
        readonly property real arrowPadding: control.subMenu && control.arrow ? control.arrow.width + control.spacing : 0
        readonly property real indicatorPadding: control.checkable && control.indicator ? control.indicator.width + control.spacing : 0

        control: control
        leftPadding: !control.mirrored ? indicatorPadding : arrowPadding
        rightPadding: control.mirrored ? indicatorPadding : arrowPadding
        alignment: Qt.AlignLeft
        color: control.foreground
    }

    // A check mark of two strokes.
    indicator: Item {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: Units.iconSizes.small
        implicitHeight: Units.iconSizes.small
        visible: control.checkable && control.checked

        Rectangle {
            x: parent.width * 0.12
            y: parent.height * 0.5
            width: parent.width * 0.35
            height: 2
            rotation: 45
            transformOrigin: Item.Left
            antialiasing: true
            color: control.foreground
        }

        Rectangle {
            x: parent.width * 0.35
            y: parent.height * 0.75
            width: parent.width * 0.6
            height: 2
            rotation: -50
            transformOrigin: Item.Left
            antialiasing: true
            color: control.foreground
        }
    }

    arrow: Chevron {
        x: control.mirrored ? control.leftPadding : control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.subMenu
        direction: control.mirrored ? Qt.LeftArrow : Qt.RightArrow
        color: control.foreground
    }

    background: Rectangle {
        implicitWidth: Units.gridUnit * 10
        implicitHeight: Math.max(Units.gridUnit * 2, Settings.isMobile ? 44 : 0)
        radius: 2
        color: control.down ? Qt.darker(Theme.highlightColor, 1.15) : control.highlighted ? Theme.highlightColor : "transparent"
        border.width: control.visualFocus && !control.highlighted ? 2 : 0
        border.color: Theme.focusColor
    }
}
