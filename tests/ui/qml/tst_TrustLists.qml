// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.app 1.0
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.test 1.0
import "helpers.js" as Helpers

// A trust list dropped on the window verifies the stored certificate; removing it undoes that.
TestCase {
    id: testCase

    property var window: null
    property var certificatesPage: null

    function item(root, name) {
        const found = Helpers.find(root, name);
        verify(found, name);
        return found;
    }

    function signatureShown() {
        // The sheet is made once the detail view is first shown.
        item(certificatesPage, "swipeView").currentIndex = 1;
        return item(certificatesPage, "signature").Accessible.name;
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
        item(window.contentItem, "certSelector").currentIndex = 0;
        certificatesPage = window.pageStack.currentItem;
    }

    function cleanup() {
        window = null;
        certificatesPage = null;
    }

    function signerShown() {
        item(certificatesPage, "swipeView").currentIndex = 1;
        const signer = item(certificatesPage, "signerName");
        return signer.visible ? Helpers.plain(signer.text) : "";
    }

    // A list whose publisher cannot be verified is used only once the user says so, and what it vouches for says so.
    function test_dropListConfirmThenRemoveIt() {
        compare(signatureShown(), "Unknown signature (no trusted key for this issuer)");
        verify(TestSupport.drop(window.contentItem, [TestSupport.trustListFile("did.json")]));
        const message = item(window.contentItem, "trustListMessage");
        tryVerify(() => message.visible);
        compare(message.text, "Trust list added: 1 signer (WHO GDHCN trust list, XXA), not used until you confirm it: its publisher cannot be verified");
        verify(!item(window.contentItem, "errorMessage").visible);
        compare(signatureShown(), "Unknown signature (no trusted key for this issuer)");

        window.globalDrawer.actions[3].trigger();
        tryCompare(window.pageStack, "depth", 2);
        const page = window.pageStack.currentItem;
        compare(page.title, "Trust lists");
        const lists = item(page, "trustLists");
        tryCompare(lists, "count", 1);
        let row = item(lists, "trustList_0");
        compare(item(row, "kind").text, "WHO GDHCN trust list, XXA");
        verify(item(row, "details").text.indexOf("did.json") >= 0, item(row, "details").text);
        compare(item(row, "issued").text, "Issued 22 Aug 2026");
        compare(item(row, "state").text, "not used until you confirm it: its publisher cannot be verified");
        const confirm = item(row, "confirmTrustList");
        verify(confirm.visible);
        compare(confirm.text, "Use this list although its publisher cannot be verified");
        confirm.clicked();
        tryCompare(lists, "count", 1);
        row = item(lists, "trustList_0");
        tryCompare(item(row, "state"), "text", "used although its publisher cannot be verified");
        verify(!item(row, "confirmTrustList").visible);
        verify(!Helpers.sameColour(item(row, "state").color, Lattix.Theme.positiveTextColor));
        window.pageStack.pop();
        compare(signatureShown(), "Valid signature");
        verify(signerShown().endsWith(", from a list you chose to trust"), signerShown());
        window.globalDrawer.actions[3].trigger();
        tryCompare(window.pageStack, "depth", 2);
        row = item(window.pageStack.currentItem, "trustList_0");

        const removeButton = item(row, "removeTrustList");
        verify(removeButton.visible);
        // The page may still slide in, so the button is pressed without aiming at it.
        removeButton.clicked();
        const dialog = Helpers.findObject(window.pageStack.currentItem.contentData, "removeTrustListDialog");
        verify(dialog);
        tryCompare(dialog, "opened", true);
        verify(dialog.subtitle.indexOf("did.json") >= 0, dialog.subtitle);
        dialog.customFooterActions[0].trigger();
        tryCompare(item(window.pageStack.currentItem, "trustLists"), "count", 0);
        window.pageStack.pop();
        compare(signatureShown(), "Unknown signature (no trusted key for this issuer)");
    }

    function openTrustLists() {
        window.globalDrawer.actions[3].trigger();
        tryCompare(window.pageStack, "depth", 2);
        return window.pageStack.currentItem;
    }

    // A shipped list verifies without any file added; it cannot be removed, but switched off.
    function test_builtInListIsSwitchedOff() {
        TestSupport.shipTrust(true);
        compare(signatureShown(), "Valid signature");
        const page = openTrustLists();
        const lists = item(page, "trustLists");
        tryCompare(lists, "count", 1);
        let row = item(lists, "trustList_0");
        verify(item(row, "builtIn").visible);
        compare(item(row, "builtIn").text, "Built in");
        verify(item(row, "details").text.indexOf("signers.pem") >= 0, item(row, "details").text);
        verify(!item(row, "removeTrustList").visible);
        const toggle = item(row, "useBuiltIn");
        verify(toggle.visible);
        verify(toggle.checked);

        toggle.toggle();
        toggle.toggled();
        row = item(lists, "trustList_0");
        tryCompare(item(row, "state"), "text", "switched off");
        verify(!item(row, "useBuiltIn").checked);
        window.pageStack.pop();
        compare(signatureShown(), "Unknown signature (no trusted key for this issuer)");

        TestSupport.shipTrust(false);
    }

    function test_updateSaysWhyNot() {
        TestSupport.updateTrustFromNowhere();
        const page = openTrustLists();
        const button = item(page, "updateTrustLists");
        compare(button.text, "Update trust lists");
        verify(item(page, "updatePrivacy").text.indexOf("only when you choose") >= 0);
        button.clicked();
        const message = item(page, "updateMessage");
        tryVerify(() => message.text.indexOf("Trust lists not updated: ") === 0, 20000, message.text);
        verify(message.visible);
        verify(button.enabled);
    }

    name: "TrustLists"
    when: windowShown
}
