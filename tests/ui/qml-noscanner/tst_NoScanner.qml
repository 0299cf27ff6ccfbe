// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.app 1.0
import "../qml/helpers.js" as Helpers

// Run without the scanner module, as where Qt Multimedia or the scanner plugin is missing.
TestCase {
    id: testCase

    name: "NoScanner"
    when: windowShown

    function test_scanPageSaysThereIsNoCamera() {
        ignoreWarning(/ScanBarcodePage\.qml.*org\.sanivo\.barquill\.scanner/);
        const component = Qt.createComponent("qrc:/main.qml");
        compare(component.status, Component.Ready, component.errorString());
        const window = createTemporaryObject(component, testCase, { "width": 700, "height": 700 });
        verify(window);
        window.requestActivate();
        tryVerify(() => window.active);
        waitForRendering(window.contentItem);

        for (let visit = 0; visit < 2; ++visit) {
            window.globalDrawer.actions[2].trigger();
            compare(window.pageStack.depth, 2);
            const page = window.pageStack.currentItem;
            compare(page.title, "Scan QR code");
            const placeholder = Helpers.find(page, "noCamera");
            verify(placeholder);
            verify(placeholder.visible);
            compare(placeholder.text, "No camera available.");
            verify(Helpers.find(page, "noCameraImportFile").visible);
            verify(Helpers.find(page, "noCameraImportClipboard").visible);
            // One scan page at a time, with a camera or without.
            window.globalDrawer.actions[2].trigger();
            compare(window.pageStack.depth, 2);
            keyClick(Qt.Key_Escape);
            tryCompare(window.pageStack, "depth", 1);
        }
    }
}
