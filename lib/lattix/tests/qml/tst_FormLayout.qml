// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    id: testCase

    name: "FormLayout"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 800
    height: 600

    Component {
        id: formComponent

        Lattix.FormLayout {
            property alias name: name
            property alias birth: birth
            property alias signature: signature

            width: 600

            Lattix.Separator {
                objectName: "personSection"
                Lattix.FormData.isSection: true
                Lattix.FormData.label: "Person"
            }
            QQC2.Label {
                id: name

                text: "Erika Mustermann"
                Lattix.FormData.label: "Name:"
            }
            QQC2.Label {
                id: birth

                text: "1964-08-12"
                Lattix.FormData.label: "Date of birth:"
            }
            Lattix.Separator {
                Lattix.FormData.isSection: true
                Lattix.FormData.label: "Certificate"
            }
            Lattix.Icon {
                id: signature

                source: "dialog-ok"
                Lattix.FormData.label: "Signature:"
            }
        }
    }

    Component {
        id: labelComponent

        QQC2.Label {
            text: "DE"
            Lattix.FormData.label: "Country:"
        }
    }

    function labels(form) {
        const grid = form.children[0];
        const result = {};
        for (let i = 0; i < grid.children.length; ++i) {
            const child = grid.children[i];
            if (child.__lattixFormLabel === true)
                result[child.text] = child;
        }
        return result;
    }

    function createForm() {
        const form = createTemporaryObject(formComponent, testCase);
        verify(form);
        tryVerify(() => labels(form)["Signature:"] !== undefined);
        waitForRendering(form);
        return form;
    }

    function test_labelsStandBesideTheirFields() {
        const form = createForm();
        verify(form.wideMode);
        const label = labels(form)["Name:"];
        verify(label.visible);
        verify(label.x + label.width <= form.name.x);
        compare(label.y, form.name.y);
        const signature = labels(form)["Signature:"];
        compare(signature.y, form.signature.y);
        verify(form.signature.width < form.width / 4);
    }

    function test_longValueWraps() {
        const form = createForm();
        form.name.wrapMode = Text.WrapAtWordBoundaryOrAnywhere;
        form.name.text = "URN:UVCI:01DE/IZ12345A/5CWLU12RNOB9RXSEOP6FG8#W".repeat(4);
        form.width = Lattix.Units.gridUnit * 25;
        tryVerify(() => form.name.lineCount > 1);
        verify(form.name.x + form.name.width <= form.width);
    }

    function test_sectionTitlesBearTheirLabels() {
        const form = createForm();
        for (const title of ["Person", "Certificate"]) {
            const label = labels(form)[title];
            verify(label.visible, title);
            compare(label.font.weight, Font.DemiBold);
            verify(label.x < labels(form)["Name:"].x + 1, title);
        }
        const section = form.children[0].children[0];
        compare(section.objectName, "personSection");
        compare(section.width, form.children[0].width);
        verify(labels(form)["Person"].y >= section.y + section.height);
    }

    function test_hiddenFieldDropsOutWithItsLabel() {
        const form = createForm();
        const heightBefore = form.implicitHeight;
        const label = labels(form)["Date of birth:"];

        form.birth.visible = false;
        verify(!label.visible);
        tryVerify(() => form.implicitHeight < heightBefore);
        compare(labels(form)["Signature:"].y, form.signature.y);

        form.birth.visible = true;
        verify(label.visible);
        tryCompare(form, "implicitHeight", heightBefore);
    }

    function test_sectionStaysWhenItsRowsAreHidden() {
        const form = createForm();
        form.signature.visible = false;
        verify(labels(form)["Certificate"].visible);
        verify(!labels(form)["Signature:"].visible);
    }

    function test_labelFollowsItsText() {
        const form = createForm();
        const label = labels(form)["Name:"];
        form.name.Lattix.FormData.label = "Holder:";
        compare(label.text, "Holder:");
    }

    function test_narrowFormPutsLabelsAbove() {
        const form = createForm();
        form.width = Lattix.Units.gridUnit * 15;
        verify(!form.wideMode);
        const label = labels(form)["Name:"];
        tryVerify(() => label.y + label.height <= form.name.y);
        compare(label.x, form.name.x);
        compare(form.children[0].width, form.width);
    }

    function test_childAddedLaterGetsALabel() {
        const form = createForm();
        const grid = form.children[0];
        const country = labelComponent.createObject(grid);
        tryVerify(() => labels(form)["Country:"] !== undefined);
        tryVerify(() => labels(form)["Country:"].y === country.y && country.y > form.signature.y);
        country.destroy();
        tryVerify(() => labels(form)["Country:"] === undefined);
    }
}
