// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

Lattix.Page {
    id: root

    // The row the confirmation asks about.
    property int _removing: -1
    property string _removingName

    title: i18n("Trust lists")

    Component.onCompleted: TrustListModel.refresh()

    Lattix.PromptDialog {
        id: removeDialog

        objectName: "removeTrustListDialog"
        title: i18n("Remove Trust List")
        subtitle: i18n("Do you really want to remove %1?", root._removingName)
        standardButtons: QQC2.Dialog.Cancel
        customFooterActions: [
            Lattix.Action {
                objectName: "confirmRemoveTrustList"
                text: i18n("Remove")
                icon.name: "edit-delete"
                onTriggered: {
                    TrustListModel.remove(root._removing);
                    removeDialog.close();
                }
            }
        ]
    }

    Lattix.PlaceholderMessage {
        anchors.fill: trustLists
        anchors.margins: Lattix.Units.largeSpacing
        visible: trustLists.count === 0
        iconName: "security-high"
        text: i18n("No trust lists")
        explanation: i18n("Open or drop a published trust list to verify the signatures of your certificates.")
    }

    // Fetching fresh copies of the built-in lists, only on this button.
    ColumnLayout {
        id: updateArea

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Lattix.Units.largeSpacing
        spacing: Lattix.Units.smallSpacing

        QQC2.Label {
            objectName: "updateMessage"
            visible: text.length > 0
            text: TrustListModel.updateMessage
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: Lattix.Units.largeSpacing
            Layout.fillWidth: true

            QQC2.Label {
                objectName: "updatePrivacy"
                text: i18n("Trust lists are downloaded only when you choose to update them; no certificate data is ever sent.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            QQC2.Button {
                objectName: "updateTrustLists"
                text: i18n("Update trust lists")
                icon.name: "view-refresh"
                enabled: !TrustListModel.updating
                onClicked: TrustListModel.updateTrustLists()
            }
        }
    }

    ListView {
        id: trustLists

        objectName: "trustLists"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: updateArea.top
        anchors.bottomMargin: Lattix.Units.smallSpacing
        clip: true
        model: TrustListModel
        QQC2.ScrollBar.vertical: QQC2.ScrollBar {}

        delegate: QQC2.ItemDelegate {
            id: row

            objectName: "trustList_" + index
            width: ListView.view.width
            Accessible.name: model.kind + ", " + model.fileName + ", " + model.state

            contentItem: RowLayout {
                spacing: Lattix.Units.largeSpacing

                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true

                    QQC2.Label {
                        objectName: "kind"
                        text: model.kind
                        textFormat: Text.PlainText
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "builtIn"
                        visible: model.builtIn
                        text: i18n("Built in")
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "details"
                        text: i18np("%2 · %1 signer", "%2 · %1 signers", model.signers, model.fileName)
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "signatureFile"
                        visible: text !== ""
                        text: model.signatureFile
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "issued"
                        visible: text !== ""
                        text: model.issued
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "signatureExpiry"
                        visible: text !== ""
                        text: model.signatureExpiry
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }

                    // Green only for a list whose publisher's signature verifies and has not expired.
                    QQC2.Label {
                        objectName: "state"
                        text: model.state
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: model.checked ? Lattix.Theme.positiveTextColor
                                             : model.used ? Lattix.Theme.neutralTextColor
                                                          : Lattix.Theme.negativeTextColor
                        Layout.fillWidth: true
                    }

                    QQC2.Label {
                        objectName: "conflicts"
                        visible: text !== ""
                        text: model.conflicts
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Lattix.Theme.neutralTextColor
                        Layout.fillWidth: true
                    }

                    QQC2.Button {
                        objectName: "confirmTrustList"
                        visible: model.needsConfirmation
                        text: i18n("Use this list although its publisher cannot be verified")
                        onClicked: TrustListModel.confirm(index)
                        Layout.maximumWidth: parent.width
                    }
                }

                QQC2.Switch {
                    objectName: "useBuiltIn"
                    visible: model.builtIn
                    checked: !model.switchedOff
                    Accessible.name: i18n("Use %1", model.fileName)
                    onToggled: TrustListModel.setSwitchedOff(index, !checked)
                }

                QQC2.Button {
                    objectName: "removeTrustList"
                    visible: model.removable
                    text: i18n("Remove")
                    icon.name: "edit-delete"
                    onClicked: {
                        root._removing = index;
                        root._removingName = model.fileName;
                        removeDialog.open();
                    }
                }
            }
        }
    }
}
