// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Layouts 1.15
import QtTest 1.15
import org.sanivo.lattix 1.0 as Lattix
import "helpers.js" as Helpers

TestCase {
    id: testCase

    name: "InlineMessage"
    when: windowShown
    // TestCase hides itself; the items under test are made inside it.
    visible: true
    width: 600
    height: 400

    Component {
        id: messageComponent

        ColumnLayout {
            property alias message: message

            width: 500
            spacing: 0

            Lattix.InlineMessage {
                id: message

                type: Lattix.MessageType.Error
                text: "Certificate could not be imported: No certificate in clipboard"
                showCloseButton: true
            }
        }
    }

    function closeButton(message) {
        return Helpers.findAll(message, "closeButton")[0];
    }

    function test_hiddenUntilShown() {
        const column = createTemporaryObject(messageComponent, testCase);
        verify(!column.message.visible);
        compare(column.implicitHeight, 0);
        column.message.visible = true;
        verify(column.message.height > 0);
        tryCompare(column.message, "width", column.width);
    }

    function test_closeHidesAndItShowsAgain() {
        const column = createTemporaryObject(messageComponent, testCase);
        const message = column.message;
        message.visible = true;
        waitForRendering(message);
        const button = closeButton(message);
        verify(button.visible);
        compare(button.Accessible.name, "Close");

        mouseClick(button);
        verify(!message.visible);

        message.text = "Certificate could not be imported: another reason";
        message.visible = true;
        verify(message.visible);
        compare(Helpers.findAll(message, "messageText")[0].text, "Certificate could not be imported: another reason");
    }

    function test_noCloseButtonUnlessAsked() {
        const column = createTemporaryObject(messageComponent, testCase);
        column.message.showCloseButton = false;
        column.message.visible = true;
        verify(!closeButton(column.message).visible);
    }

    function test_typeColours_data() {
        return [{
                "tag": "information",
                "type": Lattix.MessageType.Information,
                "color": Lattix.Theme.informationTextColor
            }, {
                "tag": "positive",
                "type": Lattix.MessageType.Positive,
                "color": Lattix.Theme.positiveTextColor
            }, {
                "tag": "warning",
                "type": Lattix.MessageType.Warning,
                "color": Lattix.Theme.neutralTextColor
            }, {
                "tag": "error",
                "type": Lattix.MessageType.Error,
                "color": Lattix.Theme.negativeTextColor
            }];
    }

    function test_typeColours(data) {
        const column = createTemporaryObject(messageComponent, testCase);
        column.message.type = data.type;
        verify(Qt.colorEqual(column.message.accentColor, data.color));
    }
}
