// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "helpers.js" as Helpers

TestCase {
    id: testCase

    property var window: null
    readonly property var page: window ? window.pageStack.currentItem : null

    function item(name) {
        const found = Helpers.find(window.contentItem, name);
        verify(found, name);
        return found;
    }

    function init() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({})));
        const component = Qt.createComponent("qrc:/main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = createTemporaryObject(component, testCase, {
            "width": 700,
            "height": 700
        });
        verify(window);
        window.requestActivate();
        tryVerify(() => window.active);
        waitForRendering(window.contentItem);
        item("certSelector").currentIndex = 0;
    }

    function cleanup() {
        window = null;
    }

    function test_window() {
        compare(window.title, "Your Certificates");
        compare(window.minimumWidth, Math.min(360, Lattix.Units.gridUnit * 20));
        compare(window.minimumHeight, Lattix.Units.gridUnit * 20);
        compare(window.pageStack.depth, 1);
        compare(page.title, "");
        const actions = window.globalDrawer.actions;
        compare(actions.length, 8);
        compare(Array.from(actions, action => action.text),
                ["Import from file", "Import from clipboard", "Scan QR code", "Trust lists",
                 "Export as PDF…", "Print…", "Back up…", "Restore…"]);
        compare(Array.from(actions, action => action.icon.name),
                ["folder-open", "edit-paste", "view-barcode-qr", "security-high",
                 "document-export", "document-print", "document-save", "document-open"]);
    }

    // Each file in drop order; a failing one does not stop the next, the banner keeps the last error.
    function test_droppingSeveralFiles() {
        const first = TestSupport.file("first.txt", "no certificate");
        const good = TestSupport.file("good.txt", TestSupport.test({}));
        const last = TestSupport.file("last.txt", "no certificate either");
        verify(TestSupport.drop(window.contentItem, [first, good, last]));
        // One file per pass of the event loop, so that many files leave the window live.
        tryVerify(() => CertificatesModel.rowCount() === 2);
        const banner = item("errorMessage");
        tryVerify(() => banner.text.indexOf("last.txt") >= 0, 5000, banner.text);
        verify(banner.visible, banner + " " + banner.text + " " + page);
    }

    // Test mode writes no backup and says why.
    function test_backUpInTestMode() {
        const action = Array.from(window.globalDrawer.actions).find(a => a.objectName === "backUpAction");
        verify(!CertificateCopies.canBackUp);
        compare(action.tooltip, "Test mode shows sample certificates only; they are not backed up.");
        action.trigger();
        const message = item("copiesMessage");
        verify(message.visible);
        compare(message.text, action.tooltip);
    }

    // Ctrl+P asks for the layout of a printed copy of the shown certificate; the menu's for all of them.
    function test_paperCopyDialog() {
        keySequence(StandardKey.Print);
        const dialog = Helpers.findObject(window.contentItem.children, "paperCopyDialog");
        verify(dialog);
        tryVerify(() => dialog.opened);
        verify(dialog.printing);
        compare(dialog.row, CertificateSelection.currentIndex);
        compare(dialog.layout, "page");
        dialog.reject();
        tryVerify(() => !dialog.visible);

        Array.from(window.globalDrawer.actions).find(a => a.objectName === "exportAllAction").trigger();
        tryVerify(() => dialog.opened);
        verify(!dialog.printing);
        compare(dialog.row, -1);
        compare(dialog.title, "Export as PDF");
        dialog.reject();
    }

    function test_plainTextDragIsRefused() {
        verify(!TestSupport.drop(window.contentItem, [], TestSupport.test({})));
        compare(CertificatesModel.rowCount(), 1);
        verify(!item("errorMessage").visible);
    }

    function test_pasteShortcut() {
        TestSupport.setClipboardText(TestSupport.test({}));
        keySequence(StandardKey.Paste);
        compare(CertificatesModel.rowCount(), 2);

        // Into a text field it pastes text, nothing else.
        const field = Qt.createQmlObject("import QtQuick 2.15; TextInput { width: 100; height: 20 }",
                                         window.contentItem);
        field.forceActiveFocus();
        TestSupport.setClipboardText(TestSupport.recovery({}));
        keySequence(StandardKey.Paste);
        compare(CertificatesModel.rowCount(), 2);
        field.destroy();
    }

    // The selector has the focus at start; Tab goes down the page, then to the toolbar.
    function test_tabOrder() {
        tryVerify(() => window.activeFocusItem && window.activeFocusItem.objectName === "certSelector");
        const order = [];
        for (let i = 0; i < 10; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = window.activeFocusItem;
            if (!focused)
                continue;
            if (focused.objectName === "certSelector")
                break;
            if (focused.Accessible.role === Accessible.PageTab)
                order.push("tab");
            else if (focused.objectName === "pageAction" || focused.objectName === "menuButton")
                order.push("toolbar");
        }
        compare(order.join(","), "tab,tab,toolbar,toolbar,toolbar,toolbar,toolbar");
        compare(window.activeFocusItem.objectName, "certSelector");
    }

    function tabButton(text) {
        const found = [];
        const collect = it => {
            if (it.Accessible.role === Accessible.PageTab && it.text === text)
                found.push(it);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i]);
        };
        collect(page.footer);
        verify(found.length === 1, text);
        return found[0];
    }

    // Return and Enter press the focused button.
    function test_returnPressesTheFocusedButton_data() {
        return [{
                "tag": "Return",
                "key": Qt.Key_Return
            }, {
                "tag": "Enter",
                "key": Qt.Key_Enter
            }];
    }

    function test_returnPressesTheFocusedButton(data) {
        const swipeView = item("swipeView");
        tabButton("Detail").forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key);
        compare(swipeView.currentIndex, 1);
        tabButton("Certificate").forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key);
        compare(swipeView.currentIndex, 0);

        verify(CertificatesModel.importCertificateFromText(TestSupport.test({})));
        // The dialog is made when first opened.
        page.actions.contextualActions[0].trigger();
        const dialog = Helpers.findObject(page.contentData, "deleteWarningDialog");
        const buttons = () => {
            const box = dialog.footer;
            const list = [];
            for (let i = 0; i < box.count; ++i)
                list.push(box.itemAt(i));
            return list;
        };
        tryVerify(() => dialog.opened);
        buttons().find(button => button.text === "Cancel").forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key);
        tryVerify(() => !dialog.visible);
        compare(CertificatesModel.rowCount(), 2);
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog.opened);
        buttons().find(button => button.text === "Delete").forceActiveFocus(Qt.TabFocusReason);
        keyClick(data.key);
        tryVerify(() => !dialog.visible);
        compare(CertificatesModel.rowCount(), 1);
    }

    function test_menuShowsItsShortcuts() {
        const toolbar = window.header;
        toolbar.showMenu();
        tryVerify(() => toolbar.menu.opened);
        const shortcuts = [];
        const collect = it => {
            if (it.objectName === "menuShortcut" && it.visible)
                shortcuts.push(it.text);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i]);
        };
        collect(toolbar.menu.contentItem);
        compare(shortcuts, ["Ctrl+O", "Ctrl+V"]);
        toolbar.menu.close();
    }

    function presentation() {
        const found = Helpers.find(window.contentItem, "presentation");
        verify(found);
        return found;
    }

    // Each way in and each way out once.
    function test_presentation_data() {
        const f11 = () => keyClick(Qt.Key_F11);
        return [{
                "tag": "F11, left by F11",
                "enter": f11,
                "leave": f11
            }, {
                "tag": "double click on the code, left by a click",
                "enter": () => mouseDoubleClickSequence(item("barcode")),
                "leave": () => mouseClick(presentation())
            }, {
                "tag": "the page's action, left by Escape",
                "enter": () => page.actions.contextualActions[1].trigger(),
                "leave": () => keyClick(Qt.Key_Escape)
            }, {
                "tag": "F11, left by Back",
                "enter": f11,
                "leave": () => keyClick(Qt.Key_Left, Qt.AltModifier)
            }];
    }

    // Xvfb has no window manager to confirm the full screen, so only the request is seen.
    function test_presentation(data) {
        compare(page.actions.contextualActions[1].text, "Show to checker");
        compare(page.actions.contextualActions[1].icon.name, "view-fullscreen");
        const normalModules = item("codeView").moduleSize;
        data.enter();
        verify(window.presenting);
        verify(ScreenBrightness.raised);
        verify(!window.header.visible);
        const shown = presentation().item;
        waitForRendering(shown);
        for (const name of ["name", "dateOfBirth", "stateText", "barcode"])
            verify(Helpers.find(shown, name).visible, name);
        // Its kind and date, and the name and date of birth large enough for arm's length.
        compare(Helpers.plain(Helpers.find(shown, "heading").text), "Vaccination COVID-19 (2/2), 29 May 2021");
        for (const name of ["name", "dateOfBirth"])
            verify(Helpers.find(shown, name).font.pointSize >= 1.6 * Qt.application.font.pointSize, name);
        compare(String(Helpers.find(shown, "name").color), "#000000");
        compare(String(shown.color), "#ffffff");
        const view = Helpers.find(shown, "codeView");
        verify(view.moduleSize >= normalModules);
        // A wait, else the leaving click makes a double click with the entering one.
        wait(Qt.styleHints.mouseDoubleClickInterval + 50);
        data.leave();
        verify(!window.presenting);
        verify(!ScreenBrightness.raised);
        verify(window.header.visible);
        verify(!presentation().visible);
    }

    // What a screen reader is told: every control, the selector, the state line and the code
    // have a role and a name; the code's description names the certificate.
    function test_accessibleNames() {
        const nameless = [];
        let controls = 0;
        // Buttons, tabs, menu entries and delegates: a screen reader says their name, else their text.
        const walk = it => {
            if (!it || !it.visible)
                return;
            const control = it.pressed !== undefined && it.checkable !== undefined;
            controls += control ? 1 : 0;
            if (control && it.Accessible.name === "" && !it.text)
                nameless.push(String(it) + " " + it.objectName);
            for (let i = 0; i < it.children.length; ++i)
                walk(it.children[i]);
        };
        const toolbar = window.header;
        toolbar.showMenu();
        tryVerify(() => toolbar.menu.opened);
        walk(window.contentItem);
        walk(toolbar);
        walk(toolbar.menu.contentItem);
        toolbar.menu.close();
        compare(nameless, []);
        verify(controls >= 8, controls);
        compare(item("certSelector").Accessible.name, "Saved certificates");
        compare(item("stateLine").Accessible.role, Accessible.StaticText);
        verify(item("stateLine").Accessible.name !== "");
        const code = item("barcode");
        compare(code.Accessible.role, Accessible.Graphic);
        compare(Helpers.plain(code.Accessible.description), "QR code of the vaccination certificate of Erika Mustermann");
    }

    // Left and Right, or a swipe, go through the certificates without leaving.
    function test_presentationGoesThroughTheCertificates() {
        verify(CertificatesModel.importCertificateFromText(TestSupport.test({ "familyName": "Zweiter" })));
        const rows = CertificatesModel.rowCount();
        verify(rows >= 2);
        CertificateSelection.currentIndex = 0;
        keyClick(Qt.Key_F11);
        verify(window.presenting);
        const first = CertificateSelection.current.rawData;
        keyClick(Qt.Key_Right);
        compare(CertificateSelection.currentIndex, 1);
        verify(window.presenting);
        const shown = presentation().item;
        compare(Helpers.find(shown, "barcode").content, CertificateSelection.current.rawData);
        keyClick(Qt.Key_Left);
        compare(CertificateSelection.current.rawData, first);
        keyClick(Qt.Key_Left);
        compare(CertificateSelection.currentIndex, 0);
        // A swipe from right to left shows the next one.
        mouseDrag(shown, shown.width * 0.8, shown.height / 2, -shown.width * 0.5, 0);
        compare(CertificateSelection.currentIndex, 1);
        verify(window.presenting);
        keyClick(Qt.Key_Escape);
        verify(!window.presenting);
    }

    // The code reads at arm's length in the window's size at start too.
    function test_moduleSizeAtTheDefaultSize() {
        const defaultWindow = createTemporaryObject(Qt.createComponent("qrc:/main.qml"), testCase);
        waitForRendering(defaultWindow.contentItem);
        // As a start shows it, without a banner left by an earlier test.
        for (const banner of ["trustListMessage", "importedMessage", "errorMessage"])
            Helpers.find(defaultWindow.contentItem, banner).visible = false;
        const code = Helpers.find(defaultWindow.contentItem, "barcode");
        const view = Helpers.find(defaultWindow.contentItem, "codeView");
        tryVerify(() => code.symbolSize.width > 0);
        waitForRendering(defaultWindow.contentItem);
        console.log("default window", defaultWindow.width, "x", defaultWindow.height, ":", view.moduleSize,
                    "px per module,", code.symbolSize.width, "modules in", code.width, "x", code.height);
        verify(view.moduleSize >= 4, view.moduleSize);
    }

    // The save dialog is made when first needed; accepted, it writes and says where, or shows the error.
    function test_saveDialogWritesOnAccept_data() {
        return [
            { tag: "written", error: "", type: Lattix.MessageType.Positive },
            { tag: "failed", error: "Disk full", type: Lattix.MessageType.Error }
        ];
    }

    function test_saveDialogWritesOnAccept(data) {
        verify(!Helpers.findObject(window.contentItem.data, "saveFileDialog"));
        let written = null;
        window._saveFile("copy.pdf", ["PDF documents (*.pdf)"], "pdf", url => {
            written = url;
            return data.error;
        }, path => "Exported to " + path);
        const dialog = Helpers.findObject(window.contentItem.data, "saveFileDialog");
        verify(dialog);
        verify(String(dialog.currentFile).endsWith("/copy.pdf"), dialog.currentFile);
        dialog.accept();
        compare(String(written), String(dialog.currentFile));
        const message = item("copiesMessage");
        verify(message.visible);
        compare(message.type, data.type);
        if (data.error)
            compare(message.text, data.error);
        else
            verify(Helpers.plain(message.text).startsWith("Exported to /") && Helpers.plain(message.text).endsWith("copy.pdf"), message.text);
    }

    function test_fileDialogIsMadeWhenFirstOpened() {
        verify(!Helpers.findObject(window.contentItem.data, "fileDialog"));
        window.globalDrawer.actions[0].trigger();
        const dialog = Helpers.findObject(window.contentItem.data, "fileDialog");
        verify(dialog);
        verify(String(dialog.folder).startsWith("file://"), dialog.folder);
        compare(dialog.title, "Import Certificate");
        compare(dialog.nameFilters.length, 5);
        verify(dialog.nameFilters[0].indexOf("*.pkpass") >= 0 && dialog.nameFilters[0].indexOf("*.json") >= 0);
        compare(dialog.nameFilters[4], "All files (*)");
        dialog.close();
        compare(CertificatesModel.rowCount(), 1);
    }

    function openScanPage() {
        window.globalDrawer.actions[2].trigger();
        compare(window.pageStack.depth, 2);
        const scanPage = window.pageStack.currentItem;
        compare(scanPage.title, "Scan QR code");
        return scanPage;
    }

    function scannerOf(scanPage) {
        const scanner = Helpers.findObject(scanPage.contentData, "scanner");
        verify(scanner);
        return scanner;
    }

    function test_scanPageWithoutCamera() {
        if (QtMultimedia.availableCameras.length > 0)
            skip("A camera is attached.");
        const scanPage = openScanPage();
        // Nothing of the media framework is woken for a camera that is not there.
        compare(scanPage.camera, null);
        const placeholder = Helpers.find(scanPage, "noCamera");
        verify(placeholder.visible);
        compare(placeholder.text, "No camera available.");
        verify(!scanPage.actions.main.visible);
        // The other ways in instead of a dead end.
        TestSupport.setClipboardText(TestSupport.recovery({}));
        Helpers.find(scanPage, "noCameraImportClipboard").clicked();
        tryCompare(window.pageStack, "depth", 1);
        compare(CertificatesModel.rowCount(), 2);
        compare(scanPage.actions.main.text, "Light");
    }

    function test_scanResults() {
        const scanPage = openScanPage();
        const scanner = scannerOf(scanPage);
        TestSupport.scanText(scanner, "https://example.org/");
        compare(window.pageStack.depth, 2);
        compare(CertificatesModel.rowCount(), 1);

        // Through a camera frame, as the camera would give it.
        const payload = TestSupport.test({});
        TestSupport.scanFrame(scanner, payload);
        tryCompare(window.pageStack, "depth", 1);
        compare(CertificatesModel.rowCount(), 2);

        // One already stored goes back too, and stays one row.
        TestSupport.scanText(scannerOf(openScanPage()), payload);
        compare(window.pageStack.depth, 1);
        compare(CertificatesModel.rowCount(), 2);
    }

    function test_binaryScanGoesToTheStoreAsBytes() {
        const scanPage = openScanPage();
        TestSupport.scanData(scannerOf(scanPage), "\u0000\u0001garbage");
        compare(window.pageStack.depth, 2);
        TestSupport.scanData(scannerOf(scanPage), TestSupport.recovery({}));
        compare(window.pageStack.depth, 1);
        compare(CertificatesModel.rowCount(), 2);
    }

    // One scan page at a time; errors of imports made meanwhile show on it.
    function test_scanPageStaysOneAndShowsErrors() {
        const scanPage = openScanPage();
        window.globalDrawer.actions[2].trigger();
        compare(window.pageStack.depth, 2);
        verify(window.pageStack.currentItem === scanPage);
        const banner = Helpers.find(scanPage, "scanError");
        verify(!banner.visible);
        TestSupport.setClipboardText("no certificate");
        window.globalDrawer.actions[1].trigger();
        verify(banner.visible);
        compare(banner.text, "Certificate could not be imported: No certificate in clipboard");
    }

    // The empty page says how to add a certificate and offers the ways.
    function test_emptyStateOffersTheImports() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        const placeholder = item("placeholder");
        verify(placeholder.visible);
        verify(placeholder.explanation !== "");
        const clipboard = item("emptyImportClipboard");
        verify(clipboard.visible);
        verify(item("emptyImportFile").visible);
        compare(item("emptyScan").visible, QtMultimedia.availableCameras.length > 0);
        TestSupport.setClipboardText(TestSupport.recovery({}));
        mouseClick(clipboard);
        compare(CertificatesModel.rowCount(), 1);
        verify(page.hasValidCertificate);
        verify(item("importedMessage").visible);
    }

    function test_leavingTheScanPageByKey_data() {
        return [{
                "tag": "Escape",
                "key": Qt.Key_Escape,
                "modifiers": Qt.NoModifier
            }, {
                "tag": "Alt+Left",
                "key": Qt.Key_Left,
                "modifiers": Qt.AltModifier
            }];
    }

    function test_leavingTheScanPageByKey(data) {
        openScanPage();
        keyClick(data.key, data.modifiers);
        tryCompare(window.pageStack, "depth", 1);
    }

    name: "main"
    when: windowShown
}
