// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    leftPadding: Units.largeSpacing
    rightPadding: Units.largeSpacing
    color: enabled ? palette.text : Theme.disabledTextColor
    selectionColor: Theme.highlightColor
    selectedTextColor: Theme.highlightedTextColor
    placeholderTextColor: Theme.disabledTextColor
    verticalAlignment: TextInput.AlignVCenter

    PlaceholderText {
        id: placeholder

        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
        renderType: control.renderType
    }

    background: Rectangle {
        implicitWidth: Units.gridUnit * 10
        implicitHeight: Math.max(Units.gridUnit * 2, Settings.isMobile ? 44 : 0)
        radius: 3
        color: control.palette.base
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.focusColor
                                           : control.hovered ? Qt.tint(Theme.separatorColor, Qt.rgba(Theme.focusColor.r, Theme.focusColor.g, Theme.focusColor.b, 0.5))
                                           : Theme.separatorColor
    }
}
