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
        const dialog = Helpers.findObject(window.pageStack.currentItem.contentData, "deleteWarningDialog");
        dialog.open();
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
        const targets = [];
        const collect = (it, test) => {
            if (it.visible && test(it))
                targets.push(it);
            for (let i = 0; i < it.children.length; ++i)
                collect(it.children[i], test);
        };
        const isButton = it => it.objectName === "pageAction" || it.objectName === "menuButton"
                         || it.objectName === "certSelector" || it.Accessible.role === Accessible.PageTab;
        collect(window.contentItem.parent, isButton);
        const selector = Helpers.find(window.contentItem, "certSelector");
        selector.popup.open();
        tryVerify(() => selector.popup.opened);
        collect(selector.popup.contentItem, it => it.objectName === "selectorEntry" ? false : it.highlighted !== undefined && it.text !== undefined && it.width > 0);
        const dialog = Helpers.findObject(window.pageStack.currentItem.contentData, "deleteWarningDialog");
        selector.popup.close();
        dialog.open();
        tryVerify(() => dialog.opened);
        for (let i = 0; i < dialog.footer.count; ++i)
            if (dialog.footer.itemAt(i))
                targets.push(dialog.footer.itemAt(i));
        dialog.close();
        window.globalDrawer.actions[2].trigger();
        tryCompare(window.pageStack, "depth", 2);
        waitForRendering(window.contentItem);
        collect(window.contentItem.parent, it => it.objectName === "backButton");
        const kinds = {};
        for (const target of targets) {
            kinds[target.objectName] = true;
            verify(target.width >= 44 && target.height >= 44,
                   (target.objectName || target.text) + " " + target.width + " x " + target.height);
        }
        for (const kind of ["pageAction", "menuButton", "certSelector", "backButton"])
            verify(kinds[kind], kind);
        verify(targets.length >= 10, targets.length);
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
