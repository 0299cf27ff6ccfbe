// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0

QQC2.Drawer {
    id: root

    /// The actions, in order; hidden ones are left out.
    property list<QtObject> actions
    /// Offers the actions as a menu from the window's toolbar instead of a side drawer (default: false).
    property bool isMenu: false

    edge: Qt.LeftEdge
    interactive: !isMenu
    width: Math.min(Units.gridUnit * 18, (parent ? parent.width : Units.gridUnit * 18) * 0.85)
    height: parent ? parent.height : 0

    // A drawer offered as a menu never opens, so its list is made only for a side drawer.
    contentItem: Loader {
        id: content

        active: !root.isMenu

        sourceComponent: ListView {
            id: list

            objectName: "drawerActions"
            model: root.actions
            clip: true
            focus: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds

            delegate: QQC2.ItemDelegate {
                width: ListView.view.width
                action: modelData
                icon.color: !enabled ? Theme.disabledTextColor : highlighted ? Theme.highlightedTextColor : Theme.textColor
                visible: modelData.visible !== false
                height: visible ? implicitHeight : 0
                highlighted: ListView.isCurrentItem && list.activeFocus
                Keys.onReturnPressed: activate()
                Keys.onEnterPressed: activate()
                onClicked: root.close()

                function activate() {
                    modelData.trigger();
                    root.close();
                }
            }
        }
    }

    onOpened: {
        if (content.item)
            content.item.forceActiveFocus();
    }
}
