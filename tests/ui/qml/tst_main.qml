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
        compare(window.minimumWidth, Lattix.Units.gridUnit * 20);
        compare(window.minimumHeight, Lattix.Units.gridUnit * 20);
        compare(window.pageStack.depth, 1);
        compare(page.title, "");
        const actions = window.globalDrawer.actions;
        compare(actions.length, 4);
        compare([actions[0].text, actions[1].text, actions[2].text, actions[3].text],
                ["Import from file", "Import from clipboard", "Scan QR code", "Trust lists"]);
        compare([actions[0].icon.name, actions[1].icon.name, actions[2].icon.name, actions[3].icon.name],
                ["folder-open", "edit-paste", "view-barcode-qr", "security-high"]);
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

    // Tab reaches the selector, the page's action in the toolbar and the tab bar.
    function test_tabOrder() {
        const reached = {};
        for (let i = 0; i < 12; ++i) {
            keyClick(Qt.Key_Tab);
            const focused = window.activeFocusItem;
            if (!focused)
                continue;
            if (focused.objectName === "certSelector")
                reached.selector = true;
            if (focused.objectName === "pageAction" && focused.text === "Delete")
                reached.action = true;
            if (focused.Accessible.role === Accessible.PageTab)
                reached.tab = true;
        }
        verify(reached.selector, "selector");
        verify(reached.action, "page action");
        verify(reached.tab, "tab bar");
    }

    function test_fullScreen() {
        // Xvfb has no window manager to confirm the change, so only the request is seen.
        keyClick(Qt.Key_F11);
        verify(window.fullScreen);
        keyClick(Qt.Key_F11);
        verify(!window.fullScreen);

        const barcode = item("barcode");
        mouseDoubleClickSequence(barcode);
        verify(window.fullScreen);
        // Else the next two clicks count as the third and fourth of one sequence.
        wait(Qt.styleHints.mouseDoubleClickInterval + 100);
        mouseDoubleClickSequence(barcode);
        verify(!window.fullScreen);
    }

    function test_fileDialogIsMadeWhenFirstOpened() {
        verify(!Helpers.findObject(window.contentItem.data, "fileDialog"));
        window.globalDrawer.actions[0].trigger();
        const dialog = Helpers.findObject(window.contentItem.data, "fileDialog");
        verify(dialog);
        verify(String(dialog.folder).startsWith("file://"), dialog.folder);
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
