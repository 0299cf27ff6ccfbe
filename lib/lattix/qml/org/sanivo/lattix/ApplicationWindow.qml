// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0
import org.sanivo.lattix.private 1.0 as Private

QQC2.ApplicationWindow {
    id: root

    /// The drawer whose actions the toolbar offers, as a menu with isMenu set.
    property GlobalDrawer globalDrawer
    /// The pages: initialPage, push(), goBack(), depth, currentItem, globalToolBar.
    readonly property alias pageStack: pageRow
    /// Accessible name and tool tip of the toolbar's back button.
    property string backButtonText: "Back"
    /// Accessible name and tool tip of the toolbar's menu button.
    property string menuButtonText: "Menu"

    visible: true
    // Never larger than the screen it opens on; on a phone it takes the whole screen.
    width: Math.min(Units.gridUnit * 45, Screen.desktopAvailableWidth)
    height: Math.min(Units.gridUnit * 36, Screen.desktopAvailableHeight)
    visibility: Settings.isMobile ? Window.Maximized : Window.AutomaticVisibility
    color: Theme.backgroundColor
    palette: Theme.palette

    header: GlobalToolBar {
        window: root
    }

    function attachDrawer() {
        if (globalDrawer && !globalDrawer.parent)
            globalDrawer.parent = root.contentItem;
    }

    onGlobalDrawerChanged: attachDrawer()
    // Registered before the first page is made, so that page already finds applicationWindow().
    Component.onCompleted: {
        attachDrawer();
        Private.WindowRegistry.registerWindow(root);
        pageRow.showInitialPage();
    }
    Component.onDestruction: Private.WindowRegistry.unregisterWindow(root)

    PageRow {
        id: pageRow

        anchors.fill: parent
        focus: true
        locationScope: root
    }

    Shortcut {
        sequences: [StandardKey.Back]
        enabled: pageRow.depth > 1
        onActivated: pageRow.goBack()
    }
}
