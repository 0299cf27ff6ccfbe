// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import "helpers.js" as Helpers

TestCase {
    id: testCase

    name: "PageStack"
    when: windowShown

    Component {
        id: windowComponent

        Lattix.ApplicationWindow {
            property alias secondPage: secondPage

            width: 800
            height: 600
            pageStack.initialPage: "data/FirstPage.qml"

            Component {
                id: secondPage

                Lattix.Page {
                    objectName: "second"
                    title: "Second"
                }
            }
        }
    }

    function createWindow() {
        const window = createTemporaryObject(windowComponent, testCase);
        verify(window);
        waitForRendering(window.contentItem);
        return window;
    }

    function toolBarItem(window, name) {
        const items = Helpers.findAll(window.header, name);
        compare(items.length, 1, name);
        return items[0];
    }

    function test_initialPageFromRelativeLocation() {
        const window = createWindow();
        compare(window.pageStack.depth, 1);
        compare(window.pageStack.currentItem.objectName, "first");
        compare(toolBarItem(window, "pageTitle").text, "First");
        // Made once there is a page to go back to.
        compare(Helpers.findAll(window.header, "backButton").length, 0);
    }

    function test_initialPageSeesTheWindowWhenMade() {
        const window = createWindow();
        compare(window.pageStack.currentItem.windowWhenCompleted, window);
    }

    function test_pushAndGoBack() {
        const window = createWindow();
        const first = window.pageStack.currentItem;
        const second = window.pageStack.push(window.secondPage);
        compare(second.objectName, "second");
        compare(window.pageStack.depth, 2);
        compare(window.pageStack.currentItem, second);
        tryCompare(toolBarItem(window, "pageTitle"), "text", "Second");

        const back = toolBarItem(window, "backButton");
        verify(back.visible);
        compare(back.Accessible.name, "Back");
        mouseClick(back);
        tryCompare(window.pageStack, "depth", 1);
        compare(window.pageStack.currentItem, first);
        tryCompare(toolBarItem(window, "pageTitle"), "text", "First");
        verify(!back.visible);
    }

    function test_goBackKeepsTheLastPage() {
        const window = createWindow();
        compare(window.pageStack.goBack(), false);
        compare(window.pageStack.depth, 1);
        compare(window.pageStack.currentItem.objectName, "first");
    }

    function test_pushMakesANewPageEachTime() {
        const window = createWindow();
        const a = window.pageStack.push(window.secondPage);
        window.pageStack.goBack();
        tryCompare(window.pageStack, "depth", 1);
        const b = window.pageStack.push(window.secondPage);
        verify(a !== b);
    }

    function test_applicationWindowFromPushedPage() {
        const window = createWindow();
        const probe = window.pageStack.push(Qt.resolvedUrl("data/ProbePage.qml"));
        compare(probe.objectName, "probe");
        compare(probe.windowWhenCompleted, window);
        probe.leave();
        tryCompare(window.pageStack, "depth", 1);
    }

    function test_applicationWindowWithoutWindow() {
        compare(applicationWindow(), null);
    }

    function test_toolbarShowsPageActions() {
        const window = createWindow();
        const buttons = Helpers.findAll(window.header, "pageAction");
        compare(buttons.length, 3);
        compare(buttons.map(b => b.text), ["Add", "Delete", "Hidden"]);
        compare(buttons.map(b => b.visible), [true, true, false]);
        compare(buttons[0].icon.name, "folder-open");
        compare(buttons[1].Accessible.name, "Delete");
        mouseClick(buttons[1]);
        compare(window.pageStack.currentItem.deleteCount, 1);

        window.pageStack.push(window.secondPage);
        tryCompare(window.pageStack, "depth", 2);
        compare(Helpers.findAll(window.header, "pageAction").length, 0);
    }

    function test_actionAlignment_data() {
        return [{
                "tag": "left",
                "alignment": Qt.AlignLeft,
                "leftHalf": true
            }, {
                "tag": "right",
                "alignment": Qt.AlignRight,
                "leftHalf": false
            }];
    }

    function test_actionAlignment(data) {
        const window = createWindow();
        window.pageStack.globalToolBar.toolbarActionAlignment = data.alignment;
        const title = toolBarItem(window, "pageTitle");
        const add = Helpers.findAll(window.header, "pageAction")[0];
        waitForRendering(window.header);
        const x = add.mapToItem(window.header, 0, 0).x;
        compare(x < window.width / 2, data.leftHalf, "action at " + x);
        verify(x >= title.mapToItem(window.header, 0, 0).x + title.width);
    }

    function test_phoneSizedWindow() {
        const window = createWindow();
        window.width = Lattix.Units.gridUnit * 20;
        const buttons = Helpers.findAll(window.header, "pageAction");
        tryVerify(() => buttons[0].display === 0 /* AbstractButton.IconOnly */);
        const last = buttons[1];
        verify(last.mapToItem(window.header, 0, 0).x + last.width <= window.width);
    }
}
