// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import QtQuick.Controls.impl 2.15 as QQC2Impl
import org.sanivo.lattix 1.0
import org.sanivo.lattix.private 1.0 as Private

// The drawer's actions as a menu below the tool bar's menu button. A document of its own, made
// when the menu first opens, as most starts never open it.
QQC2.Menu {
    id: menu

    /// The button the menu opens below, the window it is never wider than, and the actions it lists.
    property Item button
    property QtObject mainWindow
    property var actions: []

    x: button.mirrored ? 0 : button.width - width
    y: button.height
    // As wide as the widest item, so no translation is cut short, and never wider than the window.
    width: {
        let widest = implicitWidth;
        for (let i = 0; i < count; ++i) {
            const item = itemAt(i);
            if (item && item.visible)
                widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding);
        }
        return mainWindow ? Math.min(widest, mainWindow.width) : widest;
    }

    Instantiator {
        id: menuItems

        model: menu.actions

        QQC2.MenuItem {
            id: menuItem

            readonly property color textColor: !enabled ? Theme.disabledTextColor : highlighted ? Theme.highlightedTextColor : Theme.textColor

            action: modelData
            visible: modelData.visible !== false
            icon.color: textColor
            height: visible ? Math.max(implicitHeight, Units.touchTarget) : 0

            // The text whole, and the action's shortcut after it.
            contentItem: RowLayout {
                spacing: Units.largeSpacing * 2

                QQC2Impl.IconLabel {
                    icon.source: Private.IconSource.url(menuItem.icon.name, menuItem.icon.source)
                    icon.width: menuItem.icon.width
                    icon.height: menuItem.icon.height
                    icon.color: menuItem.icon.color
                    text: menuItem.text
                    font: menuItem.font
                    color: menuItem.textColor
                    spacing: menuItem.spacing
                    alignment: Qt.AlignLeft
                    Layout.fillWidth: true
                }

                QQC2.Label {
                    objectName: "menuShortcut"
                    text: modelData.shortcutText !== undefined ? modelData.shortcutText : ""
                    visible: text !== ""
                    color: menuItem.textColor
                    opacity: 0.7
                }
            }
        }

        onObjectAdded: menu.insertItem(index, object)
        onObjectRemoved: menu.removeItem(object)
    }
}
