// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "helpers.js" as Helpers

TestCase {
    id: testCase

    property var page: loader.item
    property var payloads: []

    function item(name) {
        const found = Helpers.find(page, name);
        verify(found, name);
        return found;
    }

    function dialog() {
        const found = Helpers.findObject(page.contentData, "deleteWarningDialog");
        verify(found);
        return found;
    }

    function clearStore() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        compare(CertificatesModel.rowCount(), 0);
    }

    // A vaccination, a test and a recovery, each a real signed payload.
    function fillStore() {
        clearStore();
        payloads = [TestSupport.vaccination({}), TestSupport.test({}), TestSupport.recovery({})];
        for (const payload of payloads)
            verify(CertificatesModel.importCertificateFromText(payload));
    }

    function selectType(type) {
        const selector = item("certSelector");
        for (let i = 0; i < selector.count; ++i) {
            selector.currentIndex = i;
            if (selector.currentValue.type === type)
                return i;
        }
        fail("no row of type " + type);
    }

    function init() {
        fillStore();
        loader.active = true;
        verify(page);
        item("certSelector").currentIndex = 0;
        waitForRendering(page);
    }

    function cleanup() {
        loader.active = false;
    }

    function test_emptyState() {
        clearStore();
        verify(item("placeholder").visible);
        compare(item("placeholder").text, "No certificates saved");
        verify(!item("certSelector").visible);
        verify(!item("swipeView").visible);
        verify(!page.footer.visible);
        verify(!page.hasValidCertificate);
        verify(!page.actions.contextualActions[0].enabled);
        compare(page.title, "");
    }

    function test_deletingTheLastCertificateLeavesTheEmptyState() {
        clearStore();
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({})));
        tryVerify(() => page.hasValidCertificate);
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        tryVerify(() => !dialog().visible);
        compare(CertificatesModel.rowCount(), 0);
        verify(item("placeholder").visible);
        verify(!item("swipeView").visible);
        verify(!page.actions.contextualActions[0].enabled);
    }

    function test_deleteAsksFirst() {
        const selector = item("certSelector");
        selector.currentIndex = 1;
        const kept = [0, 2].map(i => selector.valueAt(i).rawData);

        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        compare(dialog().title, "Delete Certificate");
        compare(Helpers.plain(dialog().subtitle), "Delete " + selector.currentText + "?");
        dialog().reject();
        tryVerify(() => !dialog().visible);
        compare(CertificatesModel.rowCount(), 3);

        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        tryVerify(() => !dialog().visible);
        compare(CertificatesModel.rowCount(), 2);
        compare([0, 1].map(i => selector.valueAt(i).rawData), kept);
    }

    function test_deleteKeyOpensTheDialogOnlyWhileDeleteIsEnabled() {
        keyClick(Qt.Key_Delete);
        tryVerify(() => dialog().opened);
        dialog().reject();
        tryVerify(() => !dialog().visible);
        item("certSelector").currentIndex = 7;
        keyClick(Qt.Key_Delete);
        wait(50);
        verify(!dialog().visible);
    }

    function test_banner() {
        const banner = item("errorMessage");
        verify(!banner.visible);
        TestSupport.setClipboardText("not a certificate");
        CertificatesModel.importCertificateFromClipboard();
        verify(banner.visible);
        compare(banner.text, "Certificate could not be imported: No certificate in clipboard");

        const closeButton = Helpers.find(banner, "closeButton");
        waitForRendering(banner);
        mouseClick(closeButton);
        tryVerify(() => !banner.visible);
        CertificatesModel.importCertificateFromClipboard();
        verify(banner.visible);

        // A later success leaves it as it is.
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Later" })));
        verify(banner.visible);
    }

    function test_duplicateImportShowsNoBanner() {
        const selector = item("certSelector");
        TestSupport.setClipboardText(payloads[1]);
        CertificatesModel.importCertificateFromClipboard();
        verify(!item("errorMessage").visible);
        compare(selector.count, 3);
    }

    // The message names the file, and the banner renders markup.
    function test_bannerShowsFileNamesLiterally() {
        const url = TestSupport.file("<img src=x onerror=y>.txt", "no certificate");
        CertificatesModel.importCertificate(url);
        const banner = item("errorMessage");
        verify(banner.visible);
        verify(banner.text.indexOf("&lt;img src=x onerror=y&gt;.txt") >= 0, banner.text);
        verify(banner.text.indexOf("<img") < 0, banner.text);
    }

    // A document is read while the page stays usable; cancelled, nothing of it arrives.
    function test_readingShowsProgressAndCancels() {
        const errors = createTemporaryObject(errorSpy, testCase);
        CertificatesModel.importCertificate(TestSupport.slowDocument());
        verify(CertificatesModel.importing);
        const progress = item("importProgress");
        verify(progress.visible);
        compare(item("importProgressText").text, "Reading slow.pdf…");
        // Other input goes on meanwhile.
        const selector = item("certSelector");
        selector.currentIndex = 1;
        compare(selector.currentIndex, 1);
        const cancel = item("cancelImportButton");
        waitForRendering(page);
        verify(cancel.visible && cancel.width > 0, cancel.width);
        mouseClick(cancel);
        tryCompare(CertificatesModel, "importing", false);
        verify(!progress.visible);
        wait(50);
        compare(errors.count, 0);
        compare(selector.count, 3);
    }

    Component {
        id: errorSpy

        SignalSpy {
            target: CertificatesModel
            signalName: "importError"
        }
    }

    function test_sheetFollowsTheKindAndTheViewStays() {
        selectType(HealthCertificate.Vaccination);
        const swipeView = item("swipeView");
        // Made once the detail view is first shown.
        verify(!Helpers.find(page, "loader"));
        swipeView.currentIndex = 1;
        const loaderItem = item("loader");
        verify(Helpers.find(loaderItem.item, "vaccinationSection"));
        selectType(HealthCertificate.Test);
        compare(swipeView.currentIndex, 1);
        verify(Helpers.find(loaderItem.item, "testSection"));
        compare(loaderItem.item.certificate.type, HealthCertificate.Test);
        selectType(HealthCertificate.Recovery);
        verify(Helpers.find(loaderItem.item, "recoverySection"));
        swipeView.currentIndex = 0;
        selectType(HealthCertificate.Vaccination);
        compare(swipeView.currentIndex, 0);
    }

    function test_sameKindKeepsTheSheet() {
        verify(CertificatesModel.importCertificateFromText(TestSupport.test({ "familyName": "Zweiter" })));
        const selector = item("certSelector");
        const tests = [];
        for (let i = 0; i < selector.count; ++i) {
            if (selector.valueAt(i).type === HealthCertificate.Test)
                tests.push(i);
        }
        compare(tests.length, 2);
        item("swipeView").currentIndex = 1;
        selector.currentIndex = tests[0];
        const sheet = item("loader").item;
        selector.currentIndex = tests[1];
        verify(item("loader").item === sheet);
        compare(Helpers.plain(Helpers.find(sheet, "name").text), selector.valueAt(tests[1]).name);
    }

    function test_tabBarFollowsSwiping() {
        const swipeView = item("swipeView");
        const tabs = page.footer.actions;
        verify(tabs[0].checked && !tabs[1].checked);
        mouseDrag(swipeView, swipeView.width * 0.8, swipeView.height / 2, -swipeView.width * 0.6, 0);
        tryCompare(swipeView, "currentIndex", 1);
        verify(!tabs[0].checked && tabs[1].checked);
        tabs[0].trigger();
        compare(swipeView.currentIndex, 0);
        verify(tabs[0].checked);
    }

    function test_ctrlNumberSwitchesTheView() {
        const swipeView = item("swipeView");
        keyClick(Qt.Key_2, Qt.ControlModifier);
        compare(swipeView.currentIndex, 1);
        keyClick(Qt.Key_1, Qt.ControlModifier);
        compare(swipeView.currentIndex, 0);
    }

    function test_selectionBeyondTheRows() {
        const selector = item("certSelector");
        selector.currentIndex = 5;
        verify(!page.hasValidCertificate);
        verify(selector.visible);
        verify(!item("swipeView").visible);
        verify(!page.footer.visible);
        verify(!page.actions.contextualActions[0].enabled);
        verify(!Helpers.find(page, "loader"));
    }

    // Rows that arrive while nothing is selected bring the one just added into view.
    function test_newRowIsSelectedWhenNothingWas_data() {
        return [{
                "tag": "empty store",
                "clear": true
            }, {
                "tag": "remembered row gone",
                "clear": false
            }];
    }

    function test_newRowIsSelectedWhenNothingWas(data) {
        const selector = item("certSelector");
        if (data.clear)
            clearStore();
        else
            selector.currentIndex = 9;
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Neu" })));
        tryVerify(() => page.hasValidCertificate);
        compare(selector.currentValue.name, "Erika Neu");
        verify(item("swipeView").visible);
    }

    // The imported certificate is shown; a change elsewhere keeps the one shown.
    function test_selectionFollowsTheCertificate() {
        const selector = item("certSelector");
        selector.currentIndex = 2;
        // Relevant longest, so it goes before the selected row.
        const added = TestSupport.vaccination({ "familyName": "Neu", "date": "2021-12-01" });
        TestSupport.setClipboardText(added);
        CertificatesModel.importCertificateFromClipboard();
        compare(selector.currentValue.name, "Erika Neu");
        const message = item("importedMessage");
        verify(message.visible);
        compare(Helpers.plain(message.text), "Imported: " + Helpers.plain(selector.displayText));

        selector.currentIndex = CertificatesModel.rowCount() - 1;
        const last = selector.currentValue.rawData;
        CertificatesModel.removeRow(0);
        compare(selector.currentValue.rawData, last);
    }

    // After its own removal, the row now at that place, or the last one.
    function test_selectionAfterDeleting_data() {
        return [{
                "tag": "the first of three",
                "row": 0,
                "next": 0
            }, {
                "tag": "the last of three",
                "row": 2,
                "next": 1
            }];
    }

    function test_selectionAfterDeleting(data) {
        const selector = item("certSelector");
        // Either way the certificate that stood in the middle.
        const next = selector.valueAt(1).rawData;
        selector.currentIndex = data.row;
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        tryVerify(() => !dialog().visible);
        compare(selector.currentIndex, data.next);
        compare(selector.currentValue.rawData, next);
        verify(page.hasValidCertificate);
    }

    function test_undoRestoresTheDeletedCertificate() {
        const selector = item("certSelector");
        selector.currentIndex = 1;
        const deleted = selector.currentValue.rawData;
        const text = selector.currentText;
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        const undo = item("undoMessage");
        verify(undo.visible);
        compare(Helpers.plain(undo.text), "Deleted: " + text);
        undo.actions[0].trigger();
        verify(!undo.visible);
        compare(CertificatesModel.rowCount(), 3);
        compare(selector.currentValue.rawData, deleted);

        // Offered only until the next change.
        selector.currentIndex = 0;
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        verify(undo.visible);
        verify(CertificatesModel.importCertificateFromText(TestSupport.test({ "familyName": "Anders" })));
        verify(!undo.visible);
        verify(!CertificatesModel.undoRemovalOffered);

        // Closing the message ends the offer too.
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        verify(CertificatesModel.undoRemovalOffered);
        undo.visible = false;
        verify(!CertificatesModel.undoRemovalOffered);
    }

    function visibleMessages() {
        return ["importedMessage", "undoMessage", "errorMessage", "trustListMessage"].filter(name => item(name).visible);
    }

    // One message at a time, over the texts: the code keeps its size whatever is shown.
    function test_messagesNeverShrinkTheCode_data() {
        return [{
                "tag": "side by side",
                "width": 700,
                "height": 500
            }, {
                "tag": "a phone, the texts above the code",
                "width": 360,
                "height": 640
            }];
    }

    function test_messagesNeverShrinkTheCode(data) {
        testCase.width = data.width;
        testCase.height = data.height;
        waitForRendering(page);
        const barcode = item("barcode");
        const side = barcode.width;
        verify(side > 0);
        TestSupport.setClipboardText("not a certificate");
        CertificatesModel.importCertificateFromClipboard();
        compare(visibleMessages(), ["errorMessage"]);
        waitForRendering(page);
        compare(barcode.width, side);
        item("errorMessage").visible = false;
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Zweite" })));
        compare(visibleMessages(), ["importedMessage"]);
        page.actions.contextualActions[0].trigger();
        tryVerify(() => dialog().opened);
        dialog().customFooterActions[0].trigger();
        compare(visibleMessages(), ["undoMessage"]);
        waitForRendering(page);
        compare(barcode.width, side);
        // The texts stay clear of the message where the page has room.
        const messages = item("messages");
        const name = item("name");
        const nameTop = name.mapToItem(page, 0, 0).y;
        const messagesBottom = messages.mapToItem(page, 0, messages.height).y;
        const room = page.height - item("codeView").height;
        verify(nameTop >= messagesBottom || room >= 0, nameTop + " " + messagesBottom);
        testCase.width = 700;
        testCase.height = 800;
    }

    // Done things go by themselves, unless the pointer rests on them; errors stay.
    function test_messagesGoByThemselves() {
        mouseMove(page, page.width - 1, page.height - 1);
        page.messageTimeout = 100;
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Kurz" })));
        const imported = item("importedMessage");
        verify(imported.visible);
        tryVerify(() => !imported.visible, 2000);
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Lang" })));
        mouseMove(imported, imported.width / 2, imported.height / 2);
        wait(300);
        verify(imported.visible);
        mouseMove(page, 1, page.height - 1);
        tryVerify(() => !imported.visible, 2000);

        TestSupport.setClipboardText("not a certificate");
        CertificatesModel.importCertificateFromClipboard();
        wait(300);
        verify(item("errorMessage").visible);
        // What is done meanwhile shows once the error is closed.
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "Danach" })));
        compare(visibleMessages(), ["errorMessage"]);
        item("errorMessage").visible = false;
        compare(visibleMessages(), ["importedMessage"]);
        page.messageTimeout = 8000;
    }

    // A certificate stored already is named and shown; an undone deletion says it is back.
    function test_alreadyStoredAndRestored() {
        const selector = item("certSelector");
        selector.currentIndex = 0;
        verify(CertificatesModel.importCertificateFromText(payloads[2]));
        compare(selector.count, 3);
        compare(selector.currentValue.rawData, payloads[2]);
        const message = item("importedMessage");
        compare(Helpers.plain(message.text), "Already stored: " + Helpers.plain(selector.displayText));

        selector.currentIndex = 1;
        const text = Helpers.plain(selector.displayText);
        keyClick(Qt.Key_Delete);
        tryVerify(() => dialog().opened);
        // The focus is on Delete: Return deletes.
        tryVerify(() => testCase.Window.window.activeFocusItem.text === "Delete");
        keyClick(Qt.Key_Return);
        tryVerify(() => !dialog().visible);
        compare(selector.count, 2);
        item("undoMessage").actions[0].trigger();
        compare(selector.count, 3);
        verify(message.visible);
        compare(Helpers.plain(message.text), "Restored: " + text);
    }

    // A name can neither turn the entry around it nor draw outside its own item.
    function test_hostileNamesStayInTheirEntries_data() {
        return [{
                "tag": "a right-to-left override",
                "familyName": "\u202Eevil"
            }, {
                "tag": "2,500 combining marks",
                "familyName": "E" + "\u0301".repeat(2500)
            }];
    }

    function test_hostileNamesStayInTheirEntries(data) {
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": data.familyName })));
        const selector = item("certSelector");
        compare(selector.currentValue.name.indexOf(data.familyName) >= 0, true);
        selector.popup.open();
        tryVerify(() => selector.popup.opened);
        const entries = [];
        const collect = it => {
            if (it.objectName === "selectorEntry")
                entries.push(it);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i]);
        };
        collect(selector.popup.contentItem);
        const name = selector.currentValue.name;
        const shown = [item("selectorText")].concat(entries.filter(e => e.text.indexOf(name) >= 0));
        verify(shown.length >= 2, shown.length);
        for (const text of shown) {
            // The name is isolated where it stands, and the entry as a whole too.
            const at = text.text.indexOf(name);
            compare(text.text.charAt(at - 1), "\u2068");
            compare(text.text.charAt(at + name.length), "\u2069");
            verify(text.text.startsWith("\u2068"), text.text);
            verify(text.clip, text.objectName);
        }
        selector.popup.close();
        const message = Helpers.find(item("importedMessage"), "messageText");
        verify(message.clip);
    }

    function test_selectorEntriesArePlainText() {
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "familyName": "<b>Bold</b>" })));
        const selector = item("certSelector");
        selector.popup.open();
        tryVerify(() => selector.popup.opened);
        const entries = [];
        const collect = it => {
            if (it.objectName === "selectorEntry")
                entries.push(it);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i]);
        };
        collect(selector.popup.contentItem);
        compare(entries.length, selector.count);
        const bold = entries.find(entry => entry.text.indexOf("<b>Bold</b>") >= 0);
        verify(bold);
        compare(bold.textFormat, Text.PlainText);
        selector.popup.close();
    }

    // Expired entries are marked in the selector, and the holder's name is isolated there.
    function test_selectorMarksExpiredEntries() {
        const selector = item("certSelector");
        TestSupport.setNow(new Date(2021, 5, 10));
        selector.currentIndex = 1;
        selector.currentIndex = 0;
        verify(selector.displayText.indexOf("(expired)") < 0, selector.displayText);
        TestSupport.setNow(new Date(2030, 0, 1));
        selector.currentIndex = 1;
        selector.currentIndex = 0;
        verify(selector.displayText.endsWith("(expired)"), selector.displayText);
        verify(selector.displayText.indexOf("\u2068Erika Mustermann\u2069") >= 0, selector.displayText);
        TestSupport.setNow(new Date(NaN));
    }

    function test_codeViewShowsTheSelection() {
        const selector = item("certSelector");
        selector.currentIndex = 1;
        const barcode = item("barcode");
        compare(barcode.content, selector.currentValue.rawData);
        verify(barcode.symbolSize.width > 0);
    }

    name: "CertificatesPage"
    when: windowShown
    visible: true
    width: 700
    height: 800

    Loader {
        id: loader

        anchors.fill: parent
        active: false
        source: "qrc:/CertificatesPage.qml"
    }
}
