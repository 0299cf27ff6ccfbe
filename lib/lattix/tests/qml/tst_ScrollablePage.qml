// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    id: testCase

    name: "ScrollablePage"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 400
    height: 300

    Component {
        id: pageComponent

        Lattix.ScrollablePage {
            property alias block: block

            width: 400
            height: 300
            padding: Lattix.Units.largeSpacing

            Rectangle {
                id: block

                width: parent.width
                height: 1000
                color: "steelblue"
            }
        }
    }

    function test_contentFillsTheWidthAndScrolls() {
        const page = createTemporaryObject(pageComponent, testCase);
        waitForRendering(page);
        compare(page.block.width, page.availableWidth);
        compare(page.flickable.contentHeight, 1000);
        verify(page.flickable.height < 300);

        page.flickable.forceActiveFocus();
        keyClick(Qt.Key_PageDown);
        tryVerify(() => page.flickable.contentY > 0);
        keyClick(Qt.Key_PageDown);
        keyClick(Qt.Key_PageDown);
        keyClick(Qt.Key_PageDown);
        keyClick(Qt.Key_PageDown);
        tryCompare(page.flickable, "contentY", 1000 - page.flickable.height);
    }
}
