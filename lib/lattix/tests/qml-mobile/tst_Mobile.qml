// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

// Run with SANIVO_FORCE_MOBILE=1.
TestCase {
    id: testCase

    name: "Mobile"
    when: windowShown

    Component {
        id: windowComponent

        Lattix.ApplicationWindow {
            width: 1200
            height: 800
            pageStack.initialPage: Lattix.Page {
                title: Lattix.Settings.isMobile ? "Your certificates" : ""
                actions.contextualActions: [
                    Lattix.Action {
                        text: "Delete"
                        icon.name: "edit-delete"
                    }
                ]
            }
        }
    }

    function findAll(item, name) {
        let found = [];
        for (let i = 0; i < item.children.length; ++i) {
            if (item.children[i].objectName === name)
                found.push(item.children[i]);
            found = found.concat(findAll(item.children[i], name));
        }
        return found;
    }

    function test_forcedMobile() {
        verify(Lattix.Settings.isMobile);
    }

    function test_toolbarOnAPhone() {
        const window = createTemporaryObject(windowComponent, testCase);
        waitForRendering(window.contentItem);
        compare(findAll(window.header, "pageTitle")[0].text, "Your certificates");
        const button = findAll(window.header, "pageAction")[0];
        compare(button.display, 0 /* AbstractButton.IconOnly */);
        compare(button.Accessible.name, "Delete");
    }
}
