// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.healthcertificate 1.0
import "helpers.js" as Helpers

TestCase {
    id: testCase

    function makeView(certificate) {
        loader.setSource("qrc:/CertificateDelegate.qml", {
            "certificate": certificate
        });
        verify(loader.item);
        return loader.item;
    }

    function cleanup() {
        loader.source = "";
    }

    function test_heading_data() {
        return [{
                "tag": "vaccination names its disease and both numbers",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "disease": "COVID-19",
                    "vaccine": "Comirnaty",
                    "dose": 1,
                    "totalDoses": 2
                },
                "heading": "Vaccination COVID-19 (1/2)"
            }, {
                "tag": "vaccination without a disease names the vaccine",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "disease": "",
                    "vaccine": "Comirnaty",
                    "dose": 2,
                    "totalDoses": 2
                },
                "heading": "Vaccination Comirnaty (2/2)"
            }, {
                "tag": "vaccination without a total names the dose alone",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "disease": "COVID-19",
                    "vaccine": "",
                    "dose": 1,
                    "totalDoses": 0
                },
                "heading": "Vaccination COVID-19 (dose 1)"
            }, {
                "tag": "vaccination without dose information has no numbers",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "disease": "COVID-19",
                    "vaccine": "",
                    "dose": 0,
                    "totalDoses": 0
                },
                "heading": "Vaccination COVID-19"
            }, {
                "tag": "test names only the disease",
                "certificate": {
                    "type": HealthCertificate.Test,
                    "disease": "COVID-19"
                },
                "heading": "Test COVID-19"
            }, {
                "tag": "recovery names only the disease",
                "certificate": {
                    "type": HealthCertificate.Recovery,
                    "disease": "COVID-19"
                },
                "heading": "Recovery COVID-19"
            }, {
                "tag": "another kind has no heading",
                "certificate": {
                    "type": 7,
                    "disease": "COVID-19"
                },
                "heading": ""
            }];
    }

    function test_heading(data) {
        const view = makeView(Object.assign({
            "name": "Erika Mustermann",
            "rawData": "HC1:X"
        }, data.certificate));
        compare(Helpers.plain(Helpers.find(view, "heading").text), data.heading);
    }

    function test_nameAndCode() {
        const view = makeView({
            "type": HealthCertificate.Test,
            "name": "<b>Erika</b>",
            "disease": "<i>x</i>",
            "rawData": "HC1:PAYLOAD"
        });
        const name = Helpers.find(view, "name");
        compare(Helpers.plain(name.text), "<b>Erika</b>");
        compare(name.textFormat, Text.PlainText);
        compare(Helpers.find(view, "heading").textFormat, Text.PlainText);
        const barcode = Helpers.find(view, "barcode");
        compare(String(barcode.content), "HC1:PAYLOAD");
        compare(Helpers.plain(barcode.Accessible.name), "QR code of the test certificate of <b>Erika</b>");
        verify(barcode.symbolSize.width > 0);
    }

    // Under the code: name, date of birth and the state in words with an icon (the words
    // themselves are tested beside the store).
    function test_stateLineBesideTheCode_data() {
        return [{
                "tag": "fully vaccinated",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "vaccinationState": VaccinationCertificate.FullyVaccinated
                },
                "text": "Fully vaccinated",
                "icon": "dialog-ok"
            }, {
                "tag": "positive test",
                "certificate": {
                    "type": HealthCertificate.Test,
                    "result": TestCertificate.Positive
                },
                "text": "Positive",
                "icon": "dialog-error-symbolic"
            }, {
                "tag": "partially vaccinated",
                "certificate": {
                    "type": HealthCertificate.Vaccination,
                    "vaccinationState": VaccinationCertificate.PartiallyVaccinated
                },
                "text": "Partially vaccinated",
                "icon": "dialog-warning"
            }];
    }

    function test_stateLineBesideTheCode(data) {
        const view = makeView(Object.assign({
            "signatureState": HealthCertificate.ValidSignature,
            "name": "Erika Mustermann",
            "dateOfBirth": new Date(1964, 7, 12),
            "rawData": "HC1:X",
            "disease": "COVID-19"
        }, data.certificate));
        compare(Helpers.find(view, "stateText").text, data.text);
        compare(Helpers.find(view, "stateIcon").source, data.icon);
        verify(Helpers.find(view, "stateLine").visible);
        verify(Helpers.find(view, "dateOfBirth").text.indexOf("1964") >= 0);
    }

    // A certificate text cannot turn the text around it: it stands between directional isolates.
    function test_namesAreIsolated() {
        const view = makeView({
            "type": HealthCertificate.Test,
            "name": "\u202Eevil",
            "disease": "COVID-19",
            "rawData": "HC1:X"
        });
        compare(Helpers.find(view, "name").text, "\u2068\u202Eevil\u2069");
        compare(Helpers.find(view, "heading").text, "Test \u2068COVID-19\u2069");
    }

    function test_noCertificateIsTolerated() {
        const view = makeView(undefined);
        compare(Helpers.find(view, "heading").text, "");
        compare(Helpers.find(view, "name").text, "");
    }

    name: "CertificateDelegate"
    when: windowShown
    visible: true
    width: 500
    height: 600

    Loader {
        id: loader

        anchors.fill: parent
    }
}
