// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    id: testCase

    name: "NavigationTabBar"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 600
    height: 400

    Component {
        id: barComponent

        Lattix.NavigationTabBar {
            property int current: 0
            property alias third: third

            width: 500
            actions: [
                Lattix.Action {
                    text: "Certificate"
                    icon.name: "view-barcode-qr"
                    checked: current === 0
                    onTriggered: current = 0
                },
                Lattix.Action {
                    text: "Detail"
                    icon.name: "view-list-details"
                    checked: current === 1
                    onTriggered: current = 1
                },
                Lattix.Action {
                    id: third

                    text: "Disabled"
                    enabled: false
                    onTriggered: current = 2
                }
            ]
        }
    }

    function buttons(bar) {
        const row = bar.contentItem.children[0];
        const result = [];
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].tabAction !== undefined)
                result.push(row.children[i]);
        }
        return result;
    }

    function test_oneButtonPerAction() {
        const bar = createTemporaryObject(barComponent, testCase);
        const tabs = buttons(bar);
        compare(tabs.map(t => t.text), ["Certificate", "Detail", "Disabled"]);
        compare(tabs[0].icon.name, "view-barcode-qr");
        compare(tabs[0].display, QQC2.AbstractButton.TextUnderIcon);
        compare(tabs[1].Accessible.role, Accessible.PageTab);
    }

    function test_followsChecked() {
        const bar = createTemporaryObject(barComponent, testCase);
        waitForRendering(bar);
        const tabs = buttons(bar);
        compare(tabs.map(t => t.checked), [true, false, false]);

        mouseClick(tabs[1]);
        compare(bar.current, 1);
        compare(tabs.map(t => t.checked), [false, true, false]);

        mouseClick(tabs[1]);
        compare(tabs.map(t => t.checked), [false, true, false], "pressing the checked tab keeps it checked");

        bar.current = 0;
        compare(tabs.map(t => t.checked), [true, false, false]);
    }

    function test_disabledActionIsNotTriggered() {
        const bar = createTemporaryObject(barComponent, testCase);
        waitForRendering(bar);
        const tabs = buttons(bar);
        verify(!tabs[2].enabled);
        mouseClick(tabs[2]);
        compare(bar.current, 0);
        bar.third.visible = false;
        verify(!tabs[2].visible);
    }
}
