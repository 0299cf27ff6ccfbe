// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.test 1.0
import "helpers.js" as Helpers

TestCase {
    id: testCase

    readonly property date now: new Date(Date.UTC(2021, 5, 15, 12, 0, 0))

    function testCertificate(fields) {
        return Object.assign({
            "type": HealthCertificate.Test,
            "name": "Erika Mustermann",
            "dateOfBirth": new Date(Date.UTC(1964, 7, 12)),
            "disease": "COVID-19",
            "testType": "Nucleic acid amplification with probe detection",
            "testName": "Roche LightCycler qPCR",
            "testUrl": "",
            "result": TestCertificate.Negative,
            "resultString": "",
            "testCenter": "Testzentrum Köln Hbf",
            "date": new Date(now.getTime() - Helpers.days(1)),
            "country": "DE",
            "certificateIssuer": "Robert Koch-Institut",
            "certificateId": "URN:UVCI:01DE/IBMT102/18Q12HTUJ7NHFFCPPLH4Y8H8#0",
            "certificateIssueDate": new Date(Date.UTC(2021, 5, 1, 10)),
            "certificateExpiryDate": new Date(NaN),
            "signatureState": HealthCertificate.UncheckedSignature
        }, fields);
    }

    function makeSheet(fields) {
        loader.setSource("qrc:/TestDetailsSheet.qml", {
            "certificate": testCertificate(fields)
        });
        verify(loader.item);
        return loader.item;
    }

    function row(name) {
        const item = Helpers.find(loader.item, name);
        verify(item, name);
        return item;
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

    function test_dateColourByAge_data() {
        return [{
                "tag": "less than 48 hours old: normal",
                "age": Helpers.days(2) - 1000,
                "neutral": false
            }, {
                "tag": "48 hours old: neutral",
                "age": Helpers.days(2),
                "neutral": true
            }, {
                "tag": "a week old: neutral",
                "age": Helpers.days(7),
                "neutral": true
            }];
    }

    function test_dateColourByAge(data) {
        const date = new Date(now.getTime() - data.age);
        makeSheet({
            "date": date
        });
        const dateRow = row("date");
        compare(dateRow.text, Qt.formatDate(date, Qt.locale(), Locale.ShortFormat));
        verify(!dateRow.font.bold);
        verify(Helpers.sameColour(dateRow.color, data.neutral ? Lattix.Theme.neutralTextColor : Lattix.Theme.textColor));
    }

    function test_result_data() {
        return [{
                "tag": "negative without a text reads Negative, normal",
                "result": TestCertificate.Negative,
                "resultString": "",
                "text": "Negative",
                "negative": false
            }, {
                "tag": "positive without a text reads Positive, negative",
                "result": TestCertificate.Positive,
                "resultString": "",
                "text": "Positive",
                "negative": true
            }, {
                "tag": "a text of its own is shown, a positive result still negative",
                "result": TestCertificate.Positive,
                "resultString": "Detected",
                "text": "Detected",
                "negative": true
            }, {
                "tag": "an unknown result without a text is empty, still shown",
                "result": TestCertificate.Unknown,
                "resultString": "",
                "text": "",
                "negative": false
            }];
    }

    function test_result(data) {
        makeSheet({
            "result": data.result,
            "resultString": data.resultString
        });
        const result = row("result");
        verify(result.visible);
        compare(Helpers.plain(result.text), data.text);
        verify(Helpers.sameColour(result.color, data.negative ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor));
    }

    function test_testNameRow_data() {
        return [{
                "tag": "a name with a web page is a link",
                "testName": "PCR",
                "url": "https://example.org/pcr",
                "text": "<a href=\"https://example.org/pcr\">PCR</a>",
                "visible": true
            }, {
                "tag": "a script URL gives no anchor",
                "testName": "PCR",
                "url": "javascript:alert(document.cookie)",
                "text": "PCR",
                "visible": true
            }, {
                "tag": "a web page without a name has no row",
                "testName": "",
                "url": "https://example.org/pcr",
                "visible": false
            }];
    }

    function test_testNameRow(data) {
        makeSheet({
            "testName": data.testName,
            "testUrl": data.url
        });
        const testName = row("testName");
        compare(testName.visible, data.visible);
        if (data.visible)
            compare(Helpers.plain(testName.text), data.text);
    }

    function test_hiddenAndShownRows() {
        makeSheet({
            "testCenter": "",
            "testType": "",
            "disease": "",
            "country": ""
        });
        for (const name of ["testCenter", "type", "disease", "country", "expires", "signature"])
            verify(!row(name).visible, name);
        for (const name of ["name", "dateOfBirth", "date", "testName", "result", "issuer", "identifier", "issued"])
            verify(row(name).visible, name);
    }

    // The test's rows stand between the person's and the certificate's, each beside its label.
    function test_rowsInTheFormsOrder() {
        makeSheet({});
        const names = ["personSection", "name", "dateOfBirth", "testSection", "date", "result", "certificateSection",
                       "issuer", "identifier", "issued"];
        const form = row("date").parent;
        const label = text => {
            for (let i = 0; i < form.children.length; ++i) {
                if (form.children[i].__lattixFormLabel === true && form.children[i].text === text)
                    return form.children[i];
            }
            return null;
        };
        tryVerify(() => label("Date:") !== null && label("Date:").visible);
        compare(label("Date:").y, row("date").y);
        compare(label("Issuer:").y, row("issuer").y);
        for (let i = 1; i < names.length; ++i)
            verify(row(names[i - 1]).y < row(names[i]).y, names[i - 1] + " above " + names[i]);
    }

    // The page keeps the sheet while the selection moves between tests; every row follows.
    function test_rowsFollowTheCertificate() {
        const sheet = makeSheet({});
        sheet.certificate = testCertificate({
            "name": "<b>Max</b>",
            "testCenter": "Elsewhere",
            "result": TestCertificate.Positive
        });
        compare(Helpers.plain(row("name").text), "<b>Max</b>");
        compare(row("name").textFormat, Text.PlainText);
        compare(Helpers.plain(row("testCenter").text), "Elsewhere");
        compare(row("result").text, "Positive");
    }

    name: "TestDetailsSheet"
    when: windowShown
    visible: true
    width: 600
    height: 900

    Loader {
        id: loader

        width: parent.width
    }
}
