// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Templates 2.15 as T
import org.sanivo.lattix 1.0

T.ComboBox {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing
    spacing: Units.smallSpacing
    leftPadding: Units.largeSpacing + (!mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)
    rightPadding: Units.largeSpacing + (mirrored || !indicator || !indicator.visible ? 0 : indicator.width + spacing)

    delegate: ItemDelegate {
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textRole ? (Array.isArray(control.model) ? modelData[control.textRole] : model[control.textRole]) : modelData
        font.weight: control.currentIndex === index ? Font.DemiBold : Font.Normal
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.hoverEnabled
    }

    indicator: Chevron {
        x: control.mirrored ? Units.largeSpacing : control.width - width - Units.largeSpacing
        y: control.topPadding + (control.availableHeight - height) / 2
        color: control.enabled ? Theme.textColor : Theme.disabledTextColor
    }

    contentItem: T.TextField {
        text: control.editable ? control.editText : control.displayText
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.down
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: control.selectTextByMouse
        font: control.font
        color: control.enabled ? (control.editable ? control.palette.text : control.palette.buttonText) : Theme.disabledTextColor
        selectionColor: Theme.highlightColor
        selectedTextColor: Theme.highlightedTextColor
        verticalAlignment: Text.AlignVCenter
    }

    background: ButtonPanel {
        control: control
        flat: control.flat
        marked: false
        implicitWidth: Units.gridUnit * 8
    }

    popup: T.Popup {
        y: control.height
        width: control.width
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, control.Window.height - topMargin - bottomMargin)
        topMargin: Units.smallSpacing
        bottomMargin: Units.smallSpacing
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
            highlightMoveDuration: 0

            T.ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            radius: 3
            color: Theme.viewBackgroundColor
            border.color: Theme.separatorColor
        }
    }
}
