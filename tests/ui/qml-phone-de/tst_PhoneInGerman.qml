import QtQuick 2.15
import QtTest 1.15
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "../qml/helpers.js" as Helpers

// The same documents on a phone, in German: the catalogue is found and every kind of text goes through it.
TestCase {
    id: testCase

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
