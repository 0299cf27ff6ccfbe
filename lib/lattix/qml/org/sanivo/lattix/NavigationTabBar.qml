// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0

QQC2.ToolBar {
    id: root

    /// One button per action; a button shows its action's checked state and triggers it when pressed.
    property list<QtObject> actions

    position: QQC2.ToolBar.Footer
    Accessible.role: Accessible.PageTabList

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
        }

        Repeater {
            model: root.actions

            QQC2.ToolButton {
                id: tab

                readonly property QtObject tabAction: modelData

                visible: tabAction.visible !== false
                enabled: tabAction.enabled
                checkable: false
                checked: tabAction.checked
                text: tabAction.text
                icon.name: tabAction.icon.name
                icon.color: !enabled ? Theme.disabledTextColor : checked ? Theme.focusColor : Theme.textColor
                font.bold: checked
                display: QQC2.AbstractButton.TextUnderIcon
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.PageTab
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: checked
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.maximumWidth: Units.gridUnit * 8
                Layout.minimumWidth: Math.max(Units.gridUnit * 3, Units.touchTarget)
                Layout.minimumHeight: Units.touchTarget
                // A checked button makes itself checkable and so unchecks on a click; the action decides.
                onClicked: {
                    tabAction.trigger();
                    checked = Qt.binding(() => tabAction.checked);
                }
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                Rectangle {
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: 2
                    visible: tab.checked
                    color: Theme.focusColor
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
