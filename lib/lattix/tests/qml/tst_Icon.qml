// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    id: testCase

    name: "Icon"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 400
    height: 400

    Component {
        id: iconComponent

        Lattix.Icon {
            width: 32
            height: 32
        }
    }

    function test_resolves_data() {
        return ["folder-open", "edit-paste", "view-barcode-qr", "edit-delete", "view-list-details", "dialog-ok",
                "question", "dialog-error-symbolic", "flashlight-on", "flashlight-off", "go-previous",
                "application-menu", "open-menu", "window-close", "dialog-information", "dialog-positive",
                "dialog-warning", "dialog-error", "security-high"].map(name => ({
                    "tag": name,
                    "name": name
                }));
    }

    function test_resolves(data) {
        const icon = createTemporaryObject(iconComponent, testCase, {
            "source": data.name
        });
        tryVerify(() => icon.valid, 2000, data.name);
        compare(icon.Accessible.name, data.name);
    }

    function test_unknownNameIsNotValid() {
        const icon = createTemporaryObject(iconComponent, testCase, {
            "source": "no-such-icon-anywhere"
        });
        wait(50);
        verify(!icon.valid);
    }

    // Our dialog-error-symbolic is a filled disc: its middle row is drawn in the tint.
    function test_tintedWithColor_data() {
        return [{
                "tag": "red",
                "color": "#ff0000"
            }, {
                "tag": "green",
                "color": "#00a000"
            }];
    }

    function test_tintedWithColor(data) {
        const icon = createTemporaryObject(iconComponent, testCase, {
            "source": "dialog-error-symbolic",
            "color": data.color,
            "title": "Invalid signature"
        });
        tryVerify(() => icon.valid);
        compare(icon.Accessible.name, "Invalid signature");
        waitForRendering(icon);
        const image = grabImage(icon);
        const pixel = image.pixel(8, 16);
        verify(Qt.colorEqual(Qt.rgba(pixel.r, pixel.g, pixel.b, 1), data.color), "pixel " + pixel);
    }

    function test_squareByHeight() {
        const icon = createTemporaryObject(iconComponent, testCase, {
            "source": "dialog-ok"
        });
        icon.width = undefined;
        icon.height = Lattix.Units.gridUnit;
        compare(icon.width, Lattix.Units.gridUnit);
    }
}
