// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "helpers.js" as Helpers

TestCase {
    id: testCase

    readonly property date now: new Date(Date.UTC(2021, 5, 15, 12, 0, 0))

    function vaccination(fields) {
        return Object.assign({
            "type": HealthCertificate.Vaccination,
            "name": "Erika Mustermann",
            "dateOfBirth": new Date(Date.UTC(1964, 7, 12)),
            "disease": "COVID-19",
            "vaccineType": "SARS-CoV-2 mRNA vaccine",
            "vaccine": "Comirnaty",
            "vaccineUrl": "",
            "manufacturer": "Biontech Manufacturing GmbH",
            "dose": 2,
            "totalDoses": 2,
            "date": new Date(Date.UTC(2021, 4, 29)),
            "vaccinationState": VaccinationCertificate.FullyVaccinated,
            "country": "DE",
            "certificateIssuer": "Robert Koch-Institut",
            "certificateId": "URN:UVCI:01DE/IZ12345A/5CWLU12RNOB9RXSEOP6FG8#W",
            "certificateIssueDate": new Date(Date.UTC(2021, 5, 1, 10)),
            "certificateExpiryDate": new Date(Date.UTC(2022, 5, 1, 10)),
            "signatureState": HealthCertificate.ValidSignature
        }, fields);
    }

    function makeSheet(fields) {
        loader.setSource("qrc:/VaccinationDetailsSheet.qml", {
            "certificate": vaccination(fields)
        });
        verify(loader.item);
        return loader.item;
    }

    function row(name) {
        const item = Helpers.find(loader.item, name);
        verify(item, name);
        return item;
    }

    function shortDate(d) {
        return Qt.formatDate(d, Qt.locale(), Locale.ShortFormat);
    }

    function initTestCase() {
        TestSupport.setNow(now);
    }

    function cleanupTestCase() {
        TestSupport.setNow(new Date(NaN));
    }

    function cleanup() {
        loader.source = "";
    }

    function test_daysAgo_data() {
        return [{
                "tag": "started less than a day ago: the date alone",
                "since": Helpers.days(0.5),
                "days": 0
            }, {
                "tag": "in the future: the date alone",
                "since": -Helpers.days(2),
                "days": 0
            }, {
                "tag": "exactly a day ago: singular",
                "since": Helpers.days(1),
                "days": 1
            }, {
                "tag": "47 hours ago: singular",
                "since": Helpers.days(47 / 24),
                "days": 1
            }, {
                "tag": "ten and a half days ago: plural of 10",
                "since": Helpers.days(10.5),
                "days": 10
            }];
    }

    function test_daysAgo(data) {
        const date = new Date(now.getTime() - data.since);
        makeSheet({
            "date": date
        });
        const dateRow = row("date");
        if (data.days > 0)
            compare(dateRow.days, data.days);
        const expected = data.days === 0 ? shortDate(date) : data.days === 1 ? shortDate(date) + " (1 day ago)"
                                                                              : shortDate(date) + " (" + data.days + " days ago)";
        compare(dateRow.text, expected);
        verify(dateRow.visible);
        verify(dateRow.font.bold);
    }

    function test_dateColourAndVisibility_data() {
        return [{
                "tag": "too recent: neutral",
                "state": VaccinationCertificate.VaccinationTooRecent,
                "colour": "neutral"
            }, {
                "tag": "fully vaccinated: positive",
                "state": VaccinationCertificate.FullyVaccinated,
                "colour": "positive"
            }, {
                "tag": "partially vaccinated: positive",
                "state": VaccinationCertificate.PartiallyVaccinated,
                "colour": "positive"
            }];
    }

    function test_dateColourAndVisibility(data) {
        makeSheet({
            "vaccinationState": data.state
        });
        const expected = data.colour === "neutral" ? Lattix.Theme.neutralTextColor : Lattix.Theme.positiveTextColor;
        verify(Helpers.sameColour(row("date").color, expected));
        makeSheet({
            "date": new Date(NaN)
        });
        verify(!row("date").visible);
    }

    function test_dose_data() {
        return [{
                "tag": "1 of 2 reads 1/2, neutral",
                "dose": 1,
                "total": 2,
                "text": "1/2",
                "colour": "neutral"
            }, {
                "tag": "2 of 2 reads 2/2, positive",
                "dose": 2,
                "total": 2,
                "text": "2/2",
                "colour": "positive"
            }, {
                "tag": "3 without a total reads 3, positive",
                "dose": 3,
                "total": 0,
                "text": "3",
                "colour": "positive"
            }, {
                "tag": "dose 0 hides the row",
                "dose": 0,
                "total": 2,
                "text": null
            }];
    }

    function test_dose(data) {
        makeSheet({
            "dose": data.dose,
            "totalDoses": data.total
        });
        const dose = row("dose");
        compare(dose.visible, data.text !== null);
        if (data.text === null)
            return;
        compare(dose.text, data.text);
        verify(dose.font.bold);
        const expected = data.colour === "neutral" ? Lattix.Theme.neutralTextColor : Lattix.Theme.positiveTextColor;
        verify(Helpers.sameColour(dose.color, expected), dose.color + " " + expected);
    }

    function test_vaccineLink_data() {
        return [{
                "tag": "a web page makes the name a link",
                "vaccine": "Comirnaty",
                "url": "https://example.org/h1528.htm",
                "text": "<a href=\"https://example.org/h1528.htm\">Comirnaty</a>",
                "visible": true
            }, {
                "tag": "no page: the name alone",
                "vaccine": "Comirnaty",
                "url": "",
                "text": "Comirnaty",
                "visible": true
            }, {
                "tag": "markup in the name shows literally",
                "vaccine": "<img src=x><b>x</b>",
                "url": "",
                "text": "&lt;img src=x&gt;&lt;b&gt;x&lt;/b&gt;",
                "visible": true
            }, {
                "tag": "a script URL gives no anchor",
                "vaccine": "Comirnaty",
                "url": "javascript:alert(1)",
                "text": "Comirnaty",
                "visible": true
            }, {
                "tag": "a page without a name still shows the row",
                "vaccine": "",
                "url": "https://example.org/",
                "text": "<a href=\"https://example.org/\"></a>",
                "visible": true
            }, {
                "tag": "neither hides the row",
                "vaccine": "",
                "url": "",
                "text": "",
                "visible": false
            }];
    }

    function test_vaccineLink(data) {
        makeSheet({
            "vaccine": data.vaccine,
            "vaccineUrl": data.url
        });
        const vaccine = row("vaccine");
        compare(Helpers.plain(vaccine.text), data.text);
        compare(vaccine.visible, data.visible);
        compare(vaccine.textFormat, Text.StyledText);
    }

    // Only web pages reach the desktop's handler, whatever the rich text holds.
    function test_linksOpenOnlyWebPages() {
        makeSheet({
            "vaccineUrl": "https://example.org/h1528.htm"
        });
        TestSupport.takeOpenedUrls();
        const vaccine = row("vaccine");
        vaccine.linkActivated("https://example.org/h1528.htm");
        vaccine.linkActivated("javascript:alert(1)");
        vaccine.linkActivated("file:///etc/passwd");
        compare(TestSupport.takeOpenedUrls(), ["https://example.org/h1528.htm"]);
    }

    function test_plainTextRows() {
        makeSheet({
            "name": "<b>x</b>",
            "manufacturer": "<img src=x>",
            "certificateIssuer": "<i>i</i>"
        });
        compare(Helpers.plain(row("name").text), "<b>x</b>");
        for (const name of ["name", "dateOfBirth", "date", "disease", "type", "manufacturer", "dose", "country",
                            "issuer", "identifier", "issued", "expires"])
            compare(row(name).textFormat, Text.PlainText, name);
    }

    function test_emptyFieldsDropTheirRows() {
        makeSheet({
            "dateOfBirth": new Date(NaN),
            "disease": "",
            "vaccineType": "",
            "manufacturer": "",
            "country": "",
            "certificateIssuer": "",
            "certificateId": "",
            "certificateIssueDate": new Date(NaN),
            "certificateExpiryDate": new Date(NaN)
        });
        for (const name of ["dateOfBirth", "disease", "type", "manufacturer", "country", "issuer", "identifier",
                            "issued", "expires"])
            verify(!row(name).visible, name);
        for (const name of ["personSection", "vaccinationSection", "certificateSection", "name"])
            verify(row(name).visible, name);
    }

    function test_whoRows() {
        makeSheet({
            "dose": 0,
            "totalDoses": 0,
            "doseText": "Primary",
            "batch": "YF-2024-17",
            "validFrom": new Date(Date.UTC(2024, 0, 20)),
            "validUntil": new Date(Date.UTC(2034, 0, 20)),
            "nationality": "CL",
            "vhlLink": "vhlink:/eyJ1cmwiOiJodHRwczovL2V4YW1wbGUub3JnIn0"
        });
        verify(!row("dose").visible);
        compare(Helpers.plain(row("doseText").text), "Primary");
        compare(Helpers.plain(row("batch").text), "YF-2024-17");
        compare(row("validFrom").text, shortDate(new Date(Date.UTC(2024, 0, 20))));
        compare(row("validUntil").text, shortDate(new Date(Date.UTC(2034, 0, 20))));
        compare(Helpers.plain(row("nationality").text), UiHelper.hasFlagFont() ? "\u{1F1E8}\u{1F1F1} Chile" : "Chile");
        compare(Helpers.plain(row("vhlLink").text), "vhlink:/eyJ1cmwiOiJodHRwczovL2V4YW1wbGUub3JnIn0");
        for (const name of ["doseText", "batch", "validFrom", "validUntil", "nationality", "vhlLink"]) {
            verify(row(name).visible, name);
            compare(row(name).textFormat, Text.PlainText, name);
        }
    }

    function test_nationalityWrittenOut() {
        makeSheet({
            "nationality": "Indian"
        });
        compare(Helpers.plain(row("nationality").text), "Indian");
    }

    function test_whoRowsHiddenWhenUnset() {
        makeSheet({});
        for (const name of ["doseText", "batch", "validFrom", "validUntil", "nationality", "vhlLink"])
            verify(!row(name).visible, name);
    }

    function test_country() {
        makeSheet({
            "country": "DE"
        });
        // The flag only where a font draws it.
        compare(Helpers.plain(row("country").text), UiHelper.hasFlagFont() ? "\u{1F1E9}\u{1F1EA} Germany" : "Germany");
    }

    function test_expiry_data() {
        return [{
                "tag": "in the past: negative",
                "expiry": new Date(now.getTime() - 1000),
                "negative": true
            }, {
                "tag": "in the future: normal",
                "expiry": new Date(now.getTime() + 1000),
                "negative": false
            }];
    }

    function test_expiry(data) {
        makeSheet({
            "certificateExpiryDate": data.expiry
        });
        const expires = row("expires");
        verify(expires.visible);
        verify(Helpers.sameColour(expires.color, data.negative ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor));
    }

    function test_signature_data() {
        return [{
                "tag": "valid",
                "state": HealthCertificate.ValidSignature,
                "icon": "dialog-ok",
                "colour": "positive",
                "title": "Valid signature",
                "signer": "Robert Koch-Institut, DE"
            }, {
                "tag": "unknown",
                "state": HealthCertificate.UnknownSignature,
                "icon": "question",
                "colour": "neutral",
                "title": "Unknown signature (no trusted key for this issuer)"
            }, {
                "tag": "invalid",
                "state": HealthCertificate.InvalidSignature,
                "icon": "dialog-error-symbolic",
                "colour": "negative",
                "title": "Invalid signature",
                "signer": "Bundesministerium, DE"
            }, {
                "tag": "unchecked hides the row",
                "state": HealthCertificate.UncheckedSignature,
                "icon": null
            }];
    }

    function test_signature(data) {
        makeSheet({
            "signatureState": data.state,
            "signerName": data.signer
        });
        const signature = row("signature");
        compare(signature.visible, data.icon !== null);
        if (data.icon === null)
            return;
        compare(signature.source, data.icon);
        compare(signature.Accessible.name, data.title);
        // In words too, not by the icon alone.
        compare(row("signatureText").text, data.title);
        compare(row("signerName").visible, data.signer !== undefined);
        if (data.signer !== undefined)
            compare(Helpers.plain(row("signerName").text), "Signed by " + data.signer);
        compare(signature.height, Lattix.Units.gridUnit);
        const colours = {
            "positive": Lattix.Theme.positiveTextColor,
            "neutral": Lattix.Theme.neutralTextColor,
            "negative": Lattix.Theme.negativeTextColor
        };
        verify(Helpers.sameColour(signature.color, colours[data.colour]));
    }

    // Now moves on when the certificate changes, not while it stays.
    function test_nowIsTakenAgainWhenTheCertificateChanges() {
        const sheet = makeSheet({
            "date": new Date(now.getTime() - Helpers.days(3))
        });
        compare(row("date").days, 3);
        TestSupport.setNow(new Date(now.getTime() + Helpers.days(2)));
        compare(row("date").days, 3);
        sheet.certificate = vaccination({
            "date": new Date(now.getTime() - Helpers.days(3))
        });
        compare(row("date").days, 5);
        TestSupport.setNow(now);
    }

    name: "VaccinationDetailsSheet"
    when: windowShown
    visible: true
    width: 600
    height: 900

    Loader {
        id: loader

        width: parent.width
    }
}
