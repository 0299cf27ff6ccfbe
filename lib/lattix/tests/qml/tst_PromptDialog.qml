// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix

TestCase {
    id: testCase

    name: "PromptDialog"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 800
    height: 600

    Component {
        id: dialogComponent

        Lattix.PromptDialog {
            property int deleted: 0

            title: "Delete Certificate"
            subtitle: "Do you really want to delete this certificate?"
            standardButtons: QQC2.Dialog.Cancel
            customFooterActions: [
                Lattix.Action {
                    text: "Delete"
                    icon.name: "edit-delete"
                    onTriggered: {
                        deleted++;
                        close();
                    }
                }
            ]
        }
    }

    SignalSpy {
        id: rejectedSpy

        signalName: "rejected"
    }

    function openDialog() {
        const dialog = createTemporaryObject(dialogComponent, testCase);
        verify(dialog);
        verify(!dialog.visible);
        dialog.open();
        tryCompare(dialog, "opened", true);
        verify(dialog.modal);
        rejectedSpy.clear();
        rejectedSpy.target = dialog;
        return dialog;
    }

    function customButton(dialog) {
        const box = dialog.footer;
        for (let i = 0; i < box.count; ++i) {
            const button = box.itemAt(i);
            if (button.text === "Delete")
                return button;
        }
        return null;
    }

    function test_showsTitleSubtitleAndButtons() {
        const dialog = openDialog();
        compare(dialog.contentItem.text, "Do you really want to delete this certificate?");
        compare(dialog.footer.count, 2);
        verify(dialog.footer.standardButton(QQC2.Dialog.Cancel));
        const button = customButton(dialog);
        verify(button);
        compare(button.icon.name, "edit-delete");
        verify(dialog.width <= testCase.width);
    }

    function test_customActionFires() {
        const dialog = openDialog();

        mouseClick(customButton(dialog));
        compare(dialog.deleted, 1);
        tryCompare(dialog, "visible", false);
        compare(rejectedSpy.count, 0);
    }

    function test_cancelChangesNothing() {
        const dialog = openDialog();
        mouseClick(dialog.footer.standardButton(QQC2.Dialog.Cancel));
        tryCompare(dialog, "visible", false);
        compare(rejectedSpy.count, 1);
        compare(dialog.deleted, 0);
    }

    function test_escapeCloses() {
        const dialog = openDialog();
        keyClick(Qt.Key_Escape);
        tryCompare(dialog, "visible", false);
        compare(dialog.deleted, 0);
    }

    function test_openAgainAfterClose() {
        const dialog = openDialog();
        dialog.close();
        tryCompare(dialog, "visible", false);
        dialog.open();
        tryCompare(dialog, "opened", true);
        compare(dialog.footer.count, 2);
    }
}
