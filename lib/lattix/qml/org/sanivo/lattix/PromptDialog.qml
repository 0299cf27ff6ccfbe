// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0

QQC2.Dialog {
    id: root

    /// The body text under the title.
    property string subtitle
    /// Further buttons beside the standard ones; triggering one leaves the dialog open.
    property list<QtObject> customFooterActions
    /// The custom action whose button has the keyboard focus when the dialog opens (default: -1, none).
    property int defaultActionIndex: -1

    modal: true
    focus: true
    parent: QQC2.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 2 * Units.largeSpacing : Units.gridUnit * 24,
                    Math.max(implicitWidth, Units.gridUnit * 20), Units.gridUnit * 30)
    padding: Units.largeSpacing

    contentItem: QQC2.Label {
        objectName: "subtitle"
        text: root.subtitle
        wrapMode: Text.Wrap
        clip: true
        maximumLineCount: 6
        elide: Text.ElideRight
        Accessible.name: text
    }

    footer: QQC2.DialogButtonBox {
        id: buttonBox

        visible: count > 0

        // Return and Enter press the focused button, as Space does.
        delegate: QQC2.Button {
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding, Units.touchTarget)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding, Units.touchTarget)
            Accessible.name: text
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }

    // A Repeater inside the button box leaves its buttons unplaced, so they are added one by one.
    property var _customButtons: []

    function _makeCustomButtons() {
        _customButtons.forEach(button => {
            buttonBox.removeItem(button);
            button.destroy();
        });
        _customButtons = [];
        for (let i = 0; i < customFooterActions.length; ++i) {
            const button = customButtonComponent.createObject(buttonBox, {
                "footerAction": customFooterActions[i]
            });
            buttonBox.addItem(button);
            _customButtons.push(button);
        }
    }

    onCustomFooterActionsChanged: _makeCustomButtons()
    Component.onCompleted: _makeCustomButtons()
    onOpened: {
        if (defaultActionIndex < 0 || defaultActionIndex >= _customButtons.length)
            return;
        const button = _customButtons[defaultActionIndex];
        // The button box's list gives its current item the focus: that item is made the button.
        const list = buttonBox.contentItem;
        for (let i = 0; list && list.currentIndex !== undefined && i < buttonBox.count; ++i) {
            if (buttonBox.itemAt(i) === button)
                list.currentIndex = i;
        }
        button.forceActiveFocus(Qt.TabFocusReason);
    }

    Component {
        id: customButtonComponent

        QQC2.Button {
            property QtObject footerAction

            action: footerAction
            implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding, Units.touchTarget)
            implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding, Units.touchTarget)
            Keys.onReturnPressed: footerAction.trigger()
            Keys.onEnterPressed: footerAction.trigger()
            icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
            visible: footerAction.visible !== false
            Accessible.name: text
            QQC2.DialogButtonBox.buttonRole: QQC2.DialogButtonBox.ActionRole
        }
    }
}
