// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "../qml/helpers.js" as Helpers

// The same documents on a phone, in German: the catalogue is found and every kind of text goes through it.
TestCase {
    id: testCase

    // Qt's own texts come from its translations, the menu's texts are whole.
    function test_qtTextsAndTheMenu() {
        const window = createTemporaryObject(Qt.createComponent("qrc:/main.qml"), testCase, {
            "width": 360,
            "height": 720
        });
        waitForRendering(window.contentItem);
        // The dialog is made when first opened.
        window.pageStack.currentItem.actions.contextualActions[0].trigger();
        const dialog = Helpers.findObject(window.pageStack.currentItem.contentData, "deleteWarningDialog");
        tryVerify(() => dialog.opened);
        const texts = [];
        for (let i = 0; i < dialog.footer.count; ++i)
            texts.push(dialog.footer.itemAt(i).text);
        verify(texts.indexOf("Abbrechen") >= 0, texts.join(","));
        dialog.close();
        const toolbar = window.header;
        toolbar.showMenu();
        tryVerify(() => toolbar.menu.opened);
        compare(toolbar.menu.itemAt(1).text, "Aus Zwischenablage importieren");
        verify(toolbar.menu.width >= toolbar.menu.itemAt(1).implicitWidth, toolbar.menu.width);
        toolbar.menu.close();
    }

    function test_pageTitleAndBanner() {
        loader.source = "qrc:/CertificatesPage.qml";
        const page = loader.item;
        compare(page.title, "Ihre Zertifikate");
        TestSupport.setClipboardText("kein Zertifikat");
        CertificatesModel.importCertificateFromClipboard();
        const banner = Helpers.find(page, "errorMessage");
        verify(banner.visible);
        compare(banner.text, "Zertifikat konnte nicht importiert werden: Kein Zertifikat in der Zwischenablage");
        loader.source = "";
    }

    // A code list's display texts go through the catalogue in the code view's heading too.
    function test_codeListNamesAreTranslated() {
        loader.setSource("qrc:/CertificateDelegate.qml", {
            "certificate": {
                "type": HealthCertificate.Vaccination,
                "name": "Erika Mustermann",
                "disease": "SARS-CoV-2 mRNA vaccine",
                "dose": 1,
                "totalDoses": 2,
                "rawData": "HC1:X"
            }
        });
        const heading = Helpers.plain(Helpers.find(loader.item, "heading").text);
        verify(heading.indexOf("SARS-CoV-2-mRNA-Impfstoff") >= 0, heading);
        loader.source = "";
    }

    function test_pluralAndContext() {
        const now = new Date(Date.UTC(2021, 5, 15, 12));
        TestSupport.setNow(now);
        loader.setSource("qrc:/VaccinationDetailsSheet.qml", {
            "certificate": {
                "type": HealthCertificate.Vaccination,
                "name": "Erika Mustermann",
                "date": new Date(now.getTime() - Helpers.days(10.5)),
                "dose": 1,
                "totalDoses": 2,
                "signatureState": HealthCertificate.UnknownSignature
            }
        });
        verify(Helpers.find(loader.item, "date").text.endsWith("(vor 10 Tagen)"));
        compare(Helpers.find(loader.item, "signature").Accessible.name,
                "Unbekannte Signatur (kein vertrauenswürdiger Schlüssel für diesen Aussteller)");
        loader.setSource("qrc:/TestDetailsSheet.qml", {
            "certificate": {
                "type": HealthCertificate.Test,
                "result": TestCertificate.Negative,
                "resultString": ""
            }
        });
        compare(Helpers.find(loader.item, "result").text, "Negativ");
        TestSupport.setNow(new Date(NaN));
        loader.source = "";
    }

    // The dates a record gives are the days it names, also west of Greenwich (this test's zone).
    function test_datesAsTheRecordGivesThem() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({})));
        const record = CertificatesModel.data(CertificatesModel.index(0, 0), Qt.UserRole + 1);
        // The fixture's holder was born on 12 August 1964, in whichever format the locale has.
        const isBirthday = text => /(^|\D)12(\D|$)/.test(text) && text.indexOf("1964") >= 0;
        loader.setSource("qrc:/CertificateDelegate.qml", { "certificate": record });
        const born = Helpers.find(loader.item, "dateOfBirth").text;
        verify(born.startsWith("Geboren am ") && isBirthday(born), born);
        loader.setSource("qrc:/VaccinationDetailsSheet.qml", { "certificate": record });
        const row = Helpers.find(loader.item, "dateOfBirth").text;
        verify(isBirthday(row), row);
        loader.source = "";
    }

    // Every touch target at least 44 px square: toolbar, selector and its entries, tab bar,
    // dialog buttons, the back arrow.
    function test_touchTargets() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({})));
        verify(CertificatesModel.importCertificateFromText(TestSupport.test({})));
        const window = createTemporaryObject(Qt.createComponent("qrc:/main.qml"), testCase, {
            "width": 360,
            "height": 720
        });
        waitForRendering(window.contentItem);
        const kinds = {};
        // Checked when found: the toolbar makes its buttons anew for each page.
        const check = target => {
            kinds[target.objectName] = (kinds[target.objectName] || 0) + 1;
            verify(target.width >= 44 && target.height >= 44,
                   (target.objectName || target.text) + " " + target.width + " x " + target.height);
        };
        const collect = (it, test) => {
            if (it.visible && test(it))
                check(it);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i], test);
        };
        const isButton = it => it.objectName === "pageAction" || it.objectName === "menuButton"
                         || it.objectName === "certSelector" || it.Accessible.role === Accessible.PageTab;
        collect(window.header, isButton);
        collect(window.contentItem, isButton);
        const selector = Helpers.find(window.contentItem, "certSelector");
        selector.popup.open();
        tryVerify(() => selector.popup.opened);
        collect(selector.popup.contentItem, it => {
            if (it.objectName === "selectorEntry")
                check(it.parent);
            return false;
        });
        selector.popup.close();
        // The dialog is made when first opened.
        window.pageStack.currentItem.actions.contextualActions[0].trigger();
        const dialog = Helpers.findObject(window.pageStack.currentItem.contentData, "deleteWarningDialog");
        tryVerify(() => dialog.opened);
        const dialogButtons = dialog.footer.contentChildren;
        compare(dialogButtons.length, 2);
        for (let i = 0; i < dialogButtons.length; ++i)
            check(dialogButtons[i]);
        dialog.close();
        window.globalDrawer.actions[2].trigger();
        tryCompare(window.pageStack, "depth", 2);
        waitForRendering(window.contentItem);
        collect(window.header, it => it.objectName === "backButton");
        for (const kind of ["pageAction", "menuButton", "certSelector", "backButton"])
            verify(kinds[kind], kind);
        compare(kinds[""], 2 + 2 + 2);
    }

    name: "PhoneInGerman"
    when: windowShown
    visible: true
    width: 360
    height: 720

    Loader {
        id: loader

        anchors.fill: parent
    }
}
