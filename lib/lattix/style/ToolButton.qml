// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.ToolButton {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    horizontalPadding: display === T.AbstractButton.IconOnly ? padding : Units.largeSpacing
    spacing: Units.smallSpacing
    flat: true
    icon.width: Units.iconSizes.smallMedium
    icon.height: Units.iconSizes.smallMedium
    icon.color: enabled ? Theme.textColor : Theme.disabledTextColor

    contentItem: ButtonLabel {
        control: control
        color: enabled ? Theme.textColor : Theme.disabledTextColor
    }

    // A checked tool button is marked by its bar or icon, not by a filled face.
    background: ButtonPanel {
        control: control
        flat: control.flat
        marked: false
    }
}
