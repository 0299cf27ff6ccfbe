// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

// Run with the toolkit's own style and SANIVO_FORCE_MOBILE=1.
TestCase {
    id: testCase

    name: "Style"
    when: windowShown
    visible: true
    width: 400
    height: 600

    Component {
        id: button

        QQC2.Button {
            text: "Delete"
            hoverEnabled: true
        }
    }

    Component {
        id: toolButton

        QQC2.ToolButton {
            icon.name: "go-previous"
            display: QQC2.AbstractButton.IconOnly
        }
    }

    Component {
        id: comboBox

        QQC2.ComboBox {
            model: ["one", "two"]
        }
    }

    Component {
        id: itemDelegate

        QQC2.ItemDelegate {
            text: "Entry"
        }
    }

    Component {
        id: menuItem

        QQC2.MenuItem {
            text: "Import from file"
        }
    }

    Component {
        id: tabButton

        QQC2.TabButton {
            text: "Detail"
        }
    }

    Component {
        id: label

        QQC2.Label {
            text: "Label"
        }
    }

    Component {
        id: textField

        QQC2.TextField {}
    }

    // Every item below root that draws a picture.
    function pictures(item) {
        let found = [];
        if (item instanceof Image)
            found.push(item);
        for (let i = 0; i < item.children.length; ++i)
            found = found.concat(pictures(item.children[i]));
        return found;
    }

    function test_touchTargets_data() {
        return [
            { tag: "Button", component: button },
            { tag: "ToolButton", component: toolButton },
            { tag: "ComboBox", component: comboBox },
            { tag: "ItemDelegate", component: itemDelegate },
            { tag: "MenuItem", component: menuItem },
            { tag: "TabButton", component: tabButton },
            { tag: "TextField", component: textField }
        ];
    }

    function test_touchTargets(data) {
        verify(Lattix.Settings.isMobile);
        const control = createTemporaryObject(data.component, testCase);
        verify(control);
        verify(control.height >= 44, "height " + control.height);
        verify(control.width >= 44, "width " + control.width);
    }

    function test_comboBoxDrawsItsArrow() {
        const control = createTemporaryObject(comboBox, testCase);
        waitForRendering(control);
        verify(control.indicator.visible);
        verify(control.indicator.width > 0);
        compare(pictures(control).length, 0);
    }

    function test_colorsFromTheTheme() {
        const control = createTemporaryObject(button, testCase, { enabled: false });
        compare(control.contentItem.color, Lattix.Theme.disabledTextColor);
        compare(createTemporaryObject(label, testCase).color, Lattix.Theme.textColor);
    }

    function test_focusFrame() {
        const control = createTemporaryObject(button, testCase);
        compare(control.background.border.width, 1);
        control.forceActiveFocus(Qt.TabFocusReason);
        verify(control.visualFocus);
        compare(control.background.border.width, 2);
        compare(control.background.border.color, Lattix.Theme.focusColor);
    }

    function test_pressedAndHoveredFacesDiffer() {
        const control = createTemporaryObject(button, testCase);
        // As text: a colour read from a property follows the property.
        const idle = String(control.background.color);
        mouseMove(control, control.width / 2, control.height / 2);
        tryVerify(() => control.hovered);
        const hovered = String(control.background.color);
        mousePress(control);
        const pressed = String(control.background.color);
        mouseRelease(control);
        verify(idle !== hovered, idle);
        verify(hovered !== pressed, hovered);
    }
}
