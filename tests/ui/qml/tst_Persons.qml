// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import org.sanivo.app 1.0
import org.sanivo.test 1.0
import "helpers.js" as Helpers

// A family's certificates in the window: by person in the selector, the person named above
// the details, joined and parted from their menu, and kept to while shown to a checker.
TestCase {
    id: testCase

    property var window: null
    readonly property var page: window ? window.pageStack.currentItem : null

    function item(name) {
        const found = Helpers.find(window.contentItem, name);
        verify(found, name);
        return found;
    }

    function selectedName() {
        return CertificateSelection.current.name;
    }

    // Two certificates for each of three people; later dates stand first.
    function fillStore() {
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
        const people = [{ "givenName": "Max", "dateOfBirth": "1962-01-30" }, { "givenName": "Erika" }, { "givenName": "Lena", "dateOfBirth": "2010" }];
        for (let month = 1; month <= 6; ++month) {
            const person = Object.assign({ "date": "2021-0" + month + "-01", "expiresAt": "2022-0" + month + "-01" }, people[month % 3]);
            verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination(person)));
        }
        compare(HolderGroups.personCount, 3);
    }

    function openWindow() {
        const component = Qt.createComponent("qrc:/main.qml");
        compare(component.status, Component.Ready, component.errorString());
        window = createTemporaryObject(component, testCase, { "width": 700, "height": 700 });
        verify(window);
        window.requestActivate();
        tryVerify(() => window.active);
        waitForRendering(window.contentItem);
    }

    function init() {
        fillStore();
        openWindow();
        CertificateSelection.currentIndex = 0;
    }

    function cleanup() {
        window = null;
        CertificatesModel.removeRows(0, CertificatesModel.rowCount());
    }

    // Max 6, Lena 5, Erika 4, Max 3, ...: three headings, each followed by that person's two.
    function test_headings() {
        const selector = item("certSelector");
        compare(selector.count, 9);
        const headings = [];
        for (let row = 0; row < selector.count; ++row) {
            if (HolderGroups.isHeading(row))
                headings.push(row + " " + selector.textAt(row));
        }
        compare(headings, ["0 Max Mustermann (1962), 2 certificates", "3 Lena Mustermann (2010), 2 certificates", "6 Erika Mustermann (1964), 2 certificates"]);
        compare(selector.currentIndex, 1);
        compare(selector.currentValue.name, "Max Mustermann");

        // Keys pass over a heading, and stop short of the first.
        selector.forceActiveFocus();
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        compare(selector.currentIndex, 4);
        compare(selectedName(), "Lena Mustermann");
        keyClick(Qt.Key_Up);
        keyClick(Qt.Key_Up);
        compare(selector.currentIndex, 1);
        keyClick(Qt.Key_Up);
        compare(selector.currentIndex, 1);
        compare(CertificateSelection.currentIndex, 0);

        // A new certificate of another person: it is shown, under its own heading.
        verify(CertificatesModel.importCertificateFromText(TestSupport.vaccination({ "givenName": "Tom", "expiresAt": "2023-01-01" })));
        compare(selector.currentIndex, 1);
        compare(selector.textAt(0), "Tom Mustermann (1964), 1 certificate");
        compare(selectedName(), "Tom Mustermann");
    }

    // A window opened on the second person's certificate: Up passes the heading above it.
    function test_upFromTheCertificateFirstShown() {
        window = null;
        CertificateSelection.currentIndex = 1;
        openWindow();
        const selector = item("certSelector");
        compare(selector.currentIndex, 4);
        selector.forceActiveFocus();
        keyClick(Qt.Key_Up);
        compare(selector.currentIndex, 2);
        compare(selectedName(), "Max Mustermann");
    }

    function test_personHeaderAndMenu() {
        const selector = item("certSelector");
        selector.currentIndex = 4;
        // The detail view heads with the person.
        item("swipeView").currentIndex = 1;
        const header = item("personText");
        compare(Helpers.plain(header.text), "Lena Mustermann (2010), 2 certificates");

        // Lena is Max: one person of four certificates, named after the first; the selection kept.
        const button = item("personMenuButton");
        compare(button.text, "Person");
        // Made when first opened.
        verify(!Helpers.findObject(button.data, "personMenu"));
        mouseClick(button);
        const menu = Helpers.findObject(button.data, "personMenu");
        verify(menu);
        tryVerify(() => menu.opened);
        const same = menu.menuAt(0);
        compare(same.title, "Same person");
        same.open();
        tryVerify(() => same.opened);
        const max = same.itemAt(0);
        verify(max.visible);
        compare(Helpers.plain(max.text), "Max Mustermann (1962), 2 certificates");
        verify(!same.itemAt(1).visible);
        max.triggered();
        compare(HolderGroups.personCount, 2);
        compare(selectedName(), "Lena Mustermann");
        compare(Helpers.plain(header.text), "Max Mustermann (1962), 4 certificates");

        const apart = menu.itemAt(1);
        compare(apart.text, "Not the same person");
        verify(apart.enabled);
        apart.triggered();
        compare(HolderGroups.personCount, 3);
        compare(selectedName(), "Lena Mustermann");
        compare(Helpers.plain(header.text), "Lena Mustermann (2010), 2 certificates");
        verify(!apart.enabled);
    }

    function test_presentationKeys() {
        CertificateSelection.currentIndex = 1; // Lena's first
        window.startPresentation();
        verify(window.presenting);
        keyClick(Qt.Key_Right);
        compare(CertificateSelection.currentIndex, 4);
        keyClick(Qt.Key_Right);
        compare(CertificateSelection.currentIndex, 4);
        keyClick(Qt.Key_Left);
        compare(CertificateSelection.currentIndex, 1);
        keyClick(Qt.Key_PageDown);
        compare(selectedName(), "Erika Mustermann");
        compare(CertificateSelection.currentIndex, 2);
        keyClick(Qt.Key_PageDown);
        compare(CertificateSelection.currentIndex, 2);
        keyClick(Qt.Key_PageUp);
        keyClick(Qt.Key_PageUp);
        compare(selectedName(), "Max Mustermann");
        compare(CertificateSelection.currentIndex, 0);
        window.stopPresentation();
        // Outside the presentation the keys are the page's own.
        keyClick(Qt.Key_PageDown);
        compare(CertificateSelection.currentIndex, 0);
    }

    name: "Persons"
    when: windowShown
}
