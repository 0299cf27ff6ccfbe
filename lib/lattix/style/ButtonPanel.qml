// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0

// The face of buttons, tool buttons and the combo box, in every state they show.
Rectangle {
    id: panel

    property Item control
    /// Drawn only while hovered, pressed, checked or focused.
    property bool flat: false
    /// Filled with the highlight colour.
    property bool marked: control.checked === true || control.highlighted === true
    readonly property color baseColor: marked ? Theme.highlightColor : control.palette.button

    function tinted(color, amount) {
        return Qt.tint(color, Qt.rgba(Theme.highlightColor.r, Theme.highlightColor.g, Theme.highlightColor.b, amount));
    }

    implicitWidth: Math.max(Units.gridUnit * 2, Settings.isMobile ? 44 : 0)
    implicitHeight: Math.max(Units.gridUnit * 2, Settings.isMobile ? 44 : 0)
    radius: 3
    visible: !flat || marked || control.down || (control.hovered && control.enabled) || control.visualFocus
    color: {
        if (!control.enabled)
            return flat ? "transparent" : Qt.tint(baseColor, Qt.rgba(Theme.backgroundColor.r, Theme.backgroundColor.g, Theme.backgroundColor.b, 0.5));
        if (control.down)
            return marked ? Qt.darker(baseColor, 1.15) : tinted(baseColor, 0.35);
        if (control.hovered)
            return marked ? Qt.lighter(baseColor, 1.1) : tinted(baseColor, 0.15);
        return flat && !marked ? "transparent" : baseColor;
    }
    border.width: control.visualFocus ? 2 : flat ? 0 : 1
    border.color: control.visualFocus ? Theme.focusColor : Qt.tint(control.palette.button, Qt.rgba(Theme.textColor.r, Theme.textColor.g, Theme.textColor.b, 0.25))
}
