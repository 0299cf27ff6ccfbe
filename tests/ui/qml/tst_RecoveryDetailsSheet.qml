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

    function recovery(fields) {
        return Object.assign({
            "type": HealthCertificate.Recovery,
            "name": "Erika Mustermann",
            "dateOfBirth": new Date(Date.UTC(1964, 7, 12)),
            "disease": "COVID-19",
            "dateOfPositiveTest": new Date(Date.UTC(2021, 4, 1)),
            "validFrom": new Date(Date.UTC(2021, 4, 29)),
            "validUntil": new Date(Date.UTC(2021, 9, 28)),
            "certificateIssuer": "Robert Koch-Institut",
            "certificateId": "URN:UVCI:01DE/5CWLU12RNOB9RXSEOP6FG8#W",
            "certificateIssueDate": new Date(Date.UTC(2021, 5, 1, 10)),
            "certificateExpiryDate": new Date(Date.UTC(2021, 9, 28)),
            "signatureState": HealthCertificate.InvalidSignature
        }, fields);
    }

    function row(name) {
        const item = Helpers.find(loader.item, name);
        verify(item, name);
        return item;
    }

    function cleanup() {
        TestSupport.setNow(new Date(NaN));
        loader.source = "";
    }

    // "Valid until:" is coloured as the expiry is: negative once the day is past.
    function test_validUntilColour_data() {
        return [{
                "tag": "on its last day: normal",
                "now": new Date(2021, 9, 28, 23, 0),
                "negative": false
            }, {
                "tag": "the day after: negative",
                "now": new Date(2021, 9, 29, 0, 30),
                "negative": true
            }];
    }

    function test_validUntilColour(data) {
        TestSupport.setNow(data.now);
        loader.setSource("qrc:/RecoveryDetailsSheet.qml", {
            "certificate": recovery({
                "validUntil": new Date(2021, 9, 28)
            })
        });
        verify(Helpers.sameColour(row("validUntil").color, data.negative ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor));
    }

    function test_rowsWithoutValuesStayShown() {
        loader.setSource("qrc:/RecoveryDetailsSheet.qml", {
            "certificate": recovery({
                "certificateId": "",
                "validFrom": new Date(NaN),
                "disease": ""
            })
        });
        for (const name of ["identifier", "validFrom", "disease"]) {
            verify(row(name).visible, name);
            compare(row(name).text, "", name);
        }
        compare(row("validUntil").text, Qt.formatDate(new Date(Date.UTC(2021, 9, 28)), Qt.locale(), Locale.ShortFormat));
        verify(row("positiveTest").visible);
        compare(row("signature").source, "dialog-error-symbolic");
    }

    function test_expiredInTheNegativeColour() {
        TestSupport.setNow(new Date(Date.UTC(2021, 10, 1)));
        loader.setSource("qrc:/RecoveryDetailsSheet.qml", {
            "certificate": recovery({})
        });
        verify(Helpers.sameColour(row("expires").color, Lattix.Theme.negativeTextColor));
    }

    function test_aLongIdentifierWraps() {
        loader.setSource("qrc:/RecoveryDetailsSheet.qml", {
            "certificate": recovery({
                "certificateId": "URN:UVCI:01DE/" + "X".repeat(200)
            })
        });
        const identifier = row("identifier");
        compare(identifier.wrapMode, Text.WrapAtWordBoundaryOrAnywhere);
        tryVerify(() => identifier.lineCount > 1);
    }

    name: "RecoveryDetailsSheet"
    when: windowShown
    visible: true
    width: 400
    height: 900

    Loader {
        id: loader

        width: parent.width
    }
}
