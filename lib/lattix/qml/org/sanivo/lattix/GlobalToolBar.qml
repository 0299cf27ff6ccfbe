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
    readonly property bool _backShown: pageStack !== null && pageStack.depth > 1
    readonly property bool _drawerButtonShown: drawer !== null && !drawer.isMenu
    // Kept once the button was first shown.
    property bool _backMade: false
    property bool _drawerButtonMade: false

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
            menu = Qt.createComponent("GlobalToolBarMenu.qml").createObject(menuButton, {
                    "button": menuButton,
                    "mainWindow": Qt.binding(() => root.window),
                    "actions": Qt.binding(() => root.drawer ? root.drawer.actions : [])
                });
            // Placed now, so the menu opens at its full size.
            if (menu.contentItem && menu.contentItem.forceLayout)
                menu.contentItem.forceLayout();
        }
        menu.open();
    }

    // Any change means it is or was shown.
    on_BackShownChanged: _backMade = true
    on_DrawerButtonShownChanged: _drawerButtonMade = true

    RowLayout {
        anchors.fill: parent
        spacing: Units.smallSpacing

        // The back and drawer buttons are made when first shown: a start shows one page, and a
        // drawer offered as a menu never shows its button.
        Loader {
            id: backButton

            active: root._backMade || root._backShown
            visible: root._backShown
            Layout.minimumWidth: Units.touchTarget
            Layout.minimumHeight: Units.touchTarget

            sourceComponent: QQC2.ToolButton {
                objectName: "backButton"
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
        }

        Loader {
            id: drawerButton

            active: root._drawerButtonMade || root._drawerButtonShown
            visible: root._drawerButtonShown
            Layout.minimumWidth: Units.touchTarget
            Layout.minimumHeight: Units.touchTarget

            sourceComponent: QQC2.ToolButton {
                objectName: "drawerButton"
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
        }

        // Made only for a page with a title: a desktop window's first page has none.
        Loader {
            id: title

            readonly property string text: root.page && root.page.title !== undefined ? root.page.title : ""

            active: text !== ""
            visible: active
            Layout.fillWidth: root.alignment === Qt.AlignRight
            Layout.leftMargin: backButton.visible || drawerButton.visible ? 0 : Units.smallSpacing

            sourceComponent: Heading {
                objectName: "pageTitle"
                level: 2
                text: title.text
                elide: Text.ElideRight
            }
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
        }
    }

    // F10 opens the menu, as in most desktop applications.
    Shortcut {
        sequence: "F10"
        enabled: root.drawer !== null
        onActivated: root.openMenu()
    }
}
