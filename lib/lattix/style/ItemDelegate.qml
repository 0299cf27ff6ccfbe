// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix 1.0

T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    horizontalPadding: Units.largeSpacing
    spacing: Units.largeSpacing
    icon.width: Units.iconSizes.smallMedium
    icon.height: Units.iconSizes.smallMedium
    icon.color: !enabled ? Theme.disabledTextColor : highlighted ? Theme.highlightedTextColor : Theme.textColor

    contentItem: ButtonLabel {
        control: control
        alignment: control.display === IconLabel.IconOnly || control.display === IconLabel.TextUnderIcon ? Qt.AlignCenter : Qt.AlignLeft
        color: !control.enabled ? Theme.disabledTextColor : control.highlighted ? Theme.highlightedTextColor : Theme.textColor
    }

    background: Rectangle {
        implicitWidth: Units.gridUnit * 8
        implicitHeight: Math.max(Units.gridUnit * 2, Settings.isMobile ? 44 : 0)
        visible: control.highlighted || control.down || control.hovered || control.visualFocus
        color: {
            const h = Theme.highlightColor;
            if (control.highlighted)
                return control.down ? Qt.darker(h, 1.15) : h;
            return Qt.rgba(h.r, h.g, h.b, control.down ? 0.35 : control.hovered ? 0.15 : 0);
        }
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusColor
    }
}
