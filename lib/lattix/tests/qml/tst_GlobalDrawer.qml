// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import "helpers.js" as Helpers

TestCase {
    id: testCase

    name: "GlobalDrawer"
    when: windowShown

    Component {
        id: windowComponent

        Lattix.ApplicationWindow {
            property alias drawer: drawer
            property var log: []

            width: 800
            height: 600

            globalDrawer: Lattix.GlobalDrawer {
                id: drawer

                actions: [
                    Lattix.Action {
                        text: "Import from file"
                        icon.name: "folder-open"
                        onTriggered: log.push("file")
                    },
                    Lattix.Action {
                        text: "Import from clipboard"
                        icon.name: "edit-paste"
                        onTriggered: log.push("clipboard")
                    },
                    Lattix.Action {
                        text: "Scan QR code"
                        icon.name: "view-barcode-qr"
                        onTriggered: log.push("scan")
                    }
                ]
            }
        }
    }

    function createWindow(isMenu) {
        const window = createTemporaryObject(windowComponent, testCase);
        verify(window);
        window.drawer.isMenu = isMenu;
        waitForRendering(window.contentItem);
        return window;
    }

    function only(window, name) {
        const items = Helpers.findAll(window.header, name);
        compare(items.length, 1, name);
        return items[0];
    }

    function activate(window) {
        window.requestActivate();
        tryVerify(() => window.active);
    }

    function test_menuOffersActionsInOrder() {
        const window = createWindow(true);
        verify(!only(window, "drawerButton").visible);
        const button = only(window, "menuButton");
        verify(button.visible);
        compare(button.Accessible.name, "Menu");

        mouseClick(button);
        const menu = window.header.menu;
        tryCompare(menu, "opened", true);
        compare(menu.count, 3);
        compare([0, 1, 2].map(i => menu.itemAt(i).text), ["Import from file", "Import from clipboard", "Scan QR code"]);
        compare(menu.itemAt(0).icon.name, "folder-open");

        mouseClick(menu.itemAt(2));
        compare(window.log, ["scan"]);
        tryCompare(menu, "visible", false);
        verify(!window.drawer.visible);
    }

    function test_menuFromKeyboard() {
        const window = createWindow(true);
        activate(window);
        keyClick(Qt.Key_F10);
        // Made on the first opening.
        const menu = window.header.menu;
        verify(menu);
        tryCompare(menu, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(menu, "visible", false);
        compare(window.log, []);
    }

    function test_drawerActionFiresAndCloses() {
        const window = createWindow(false);
        verify(!only(window, "menuButton").visible);
        const button = only(window, "drawerButton");
        verify(button.visible);
        mouseClick(button);
        tryCompare(window.drawer, "position", 1);

        const list = Helpers.findAll(window.drawer.contentItem, "drawerActions")[0];
        compare(list.count, 3);
        const delegate = list.itemAtIndex(1);
        compare(delegate.text, "Import from clipboard");
        mouseClick(delegate);
        compare(window.log, ["clipboard"]);
        tryCompare(window.drawer, "visible", false);
    }

    function test_escapeClosesTheDrawer() {
        const window = createWindow(false);
        activate(window);
        window.drawer.open();
        tryCompare(window.drawer, "position", 1);
        keyClick(Qt.Key_Escape);
        tryCompare(window.drawer, "visible", false);
        compare(window.log, []);
    }
}
