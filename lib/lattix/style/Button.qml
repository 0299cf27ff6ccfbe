// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.Button {
    id: control

    readonly property color foreground: !enabled ? Theme.disabledTextColor
                                        : checked || highlighted ? Theme.highlightedTextColor
                                        : flat ? Theme.textColor : palette.buttonText

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    horizontalPadding: Units.largeSpacing
    spacing: Units.smallSpacing
    icon.width: Units.iconSizes.small
    icon.height: Units.iconSizes.small
    icon.color: foreground

    contentItem: ButtonLabel {
        control: control
        color: control.foreground
    }

    background: ButtonPanel {
        control: control
        flat: control.flat
        implicitWidth: Units.gridUnit * 5
    }
}
