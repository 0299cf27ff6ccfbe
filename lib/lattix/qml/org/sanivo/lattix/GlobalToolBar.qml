// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import QtQuick.Controls.impl 2.15 as QQC2Impl
import org.sanivo.lattix 1.0
import org.sanivo.lattix.private 1.0 as Private

QQC2.ToolBar {
    id: root

    property QtObject window
    readonly property QtObject pageStack: window ? window.pageStack : null
    readonly property QtObject page: pageStack ? pageStack.currentItem : null
    readonly property QtObject drawer: window ? window.globalDrawer : null
    readonly property int alignment: pageStack ? pageStack.globalToolBar.toolbarActionAlignment : Qt.AlignRight
    readonly property var pageActions: page && page.actions && page.actions.all !== undefined ? page.actions.all : []
    readonly property bool compact: Settings.isMobile || width < Units.gridUnit * 30
    /// The drawer's actions as a menu; made when it first opens, as most starts never open it.
    property QtObject menu: null

    function openMenu() {
        if (!drawer)
            return;
        if (drawer.isMenu)
            showMenu();
        else
            drawer.open();
    }

    function showMenu() {
        if (!menu) {
            menu = menuComponent.createObject(menuButton);
            // Placed now, so the menu opens at its full size.
            if (menu.contentItem && menu.contentItem.forceLayout)
                menu.contentItem.forceLayout();
        }
        menu.open();
    }

    RowLayout {
        anchors.fill: parent
        spacing: Units.smallSpacing

        QQC2.ToolButton {
            id: backButton

            objectName: "backButton"
            Layout.minimumWidth: Units.touchTarget
            Layout.minimumHeight: Units.touchTarget
            visible: root.pageStack !== null && root.pageStack.depth > 1
            icon.name: "go-previous"
            icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
            text: root.window ? root.window.backButtonText : ""
            display: QQC2.AbstractButton.IconOnly
            Accessible.name: text
            QQC2.ToolTip.text: text
            QQC2.ToolTip.visible: hovered
            QQC2.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
            onClicked: root.pageStack.goBack()
        }

        QQC2.ToolButton {
            id: drawerButton

            objectName: "drawerButton"
            Layout.minimumWidth: Units.touchTarget
            Layout.minimumHeight: Units.touchTarget
            visible: root.drawer !== null && !root.drawer.isMenu
            icon.name: "application-menu"
            icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
            text: root.window ? root.window.menuButtonText : ""
            display: QQC2.AbstractButton.IconOnly
            Accessible.name: text
            QQC2.ToolTip.text: text
            QQC2.ToolTip.visible: hovered
            QQC2.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
            onClicked: root.drawer.open()
        }

        Heading {
            id: title

            objectName: "pageTitle"
            level: 2
            text: root.page && root.page.title !== undefined ? root.page.title : ""
            visible: text !== ""
            elide: Text.ElideRight
            Layout.fillWidth: root.alignment === Qt.AlignRight
            Layout.leftMargin: backButton.visible || drawerButton.visible ? 0 : Units.smallSpacing
        }

        Item {
            Layout.fillWidth: root.alignment === Qt.AlignHCenter
        }

        Repeater {
            model: root.pageActions

            QQC2.ToolButton {
                objectName: "pageAction"
                Layout.minimumWidth: Units.touchTarget
                Layout.minimumHeight: Units.touchTarget
                action: modelData
                visible: modelData.visible !== false
                icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
                display: root.compact ? QQC2.AbstractButton.IconOnly : QQC2.AbstractButton.TextBesideIcon
                Accessible.name: modelData.text
                QQC2.ToolTip.text: modelData.tooltip !== undefined ? modelData.tooltip : modelData.text
                QQC2.ToolTip.visible: hovered && (display === QQC2.AbstractButton.IconOnly || modelData.tooltip !== modelData.text)
                QQC2.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
            }
        }

        Item {
            Layout.fillWidth: root.alignment !== Qt.AlignRight
        }

        QQC2.ToolButton {
            id: menuButton

            objectName: "menuButton"
            Layout.minimumWidth: Units.touchTarget
            Layout.minimumHeight: Units.touchTarget
            visible: root.drawer !== null && root.drawer.isMenu
            icon.name: "open-menu"
            icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
            text: root.window ? root.window.menuButtonText : ""
            display: QQC2.AbstractButton.IconOnly
            down: (root.menu !== null && root.menu.visible) || pressed
            Accessible.name: text
            Accessible.role: Accessible.ButtonMenu
            QQC2.ToolTip.text: text
            QQC2.ToolTip.visible: hovered && !(root.menu !== null && root.menu.visible)
            QQC2.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
            onClicked: root.menu !== null && root.menu.visible ? root.menu.close() : root.showMenu()

            Component {
                id: menuComponent

                QQC2.Menu {
                    id: menu

                    x: menuButton.mirrored ? 0 : menuButton.width - width
                    y: menuButton.height
                    // As wide as the widest item, so no translation is cut short, and never wider than the window.
                    width: {
                        let widest = implicitWidth;
                        for (let i = 0; i < count; ++i) {
                            const item = itemAt(i);
                            if (item && item.visible)
                                widest = Math.max(widest, item.implicitWidth + leftPadding + rightPadding);
                        }
                        return root.window ? Math.min(widest, root.window.width) : widest;
                    }

                    Instantiator {
                        id: menuItems

                        model: root.drawer ? root.drawer.actions : []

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
            }
        }
    }

    // F10 opens the menu, as in most desktop applications.
    Shortcut {
        sequence: "F10"
        enabled: root.drawer !== null
        onActivated: root.openMenu()
    }
}
