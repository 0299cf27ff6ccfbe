// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix

Lattix.ApplicationWindow {
    id: root

    title: "Lattix gallery"
    width: 1100
    height: 780
    minimumWidth: Lattix.Units.gridUnit * 20
    minimumHeight: Lattix.Units.gridUnit * 20

    pageStack.initialPage: galleryPage
    pageStack.globalToolBar.toolbarActionAlignment: Qt.AlignLeft

    globalDrawer: Lattix.GlobalDrawer {
        isMenu: true
        actions: [
            Lattix.Action {
                text: "Import from file"
                icon.name: "folder-open"
            },
            Lattix.Action {
                text: "Import from clipboard"
                icon.name: "edit-paste"
            },
            Lattix.Action {
                text: "Scan QR code"
                icon.name: "view-barcode-qr"
                onTriggered: applicationWindow().pageStack.push(secondPage)
            }
        ]
    }

    Component {
        id: secondPage

        Lattix.Page {
            title: "Scan QR code"
            actions.main: Lattix.Action {
                property bool on: false

                text: "Light"
                icon.name: on ? "flashlight-off" : "flashlight-on"
                checkable: true
                checked: on
                onTriggered: on = !on
            }

            Lattix.PlaceholderMessage {
                anchors.fill: parent
                text: "No camera available."
            }
        }
    }

    Component {
        id: galleryPage

        Lattix.Page {
            id: page

            title: "Gallery"
            actions.contextualActions: [
                Lattix.Action {
                    text: "Delete"
                    icon.name: "edit-delete"
                    onTriggered: dialog.open()
                }
            ]

            header: ColumnLayout {
                spacing: 0

                Lattix.InlineMessage {
                    type: Lattix.MessageType.Error
                    text: "Certificate could not be imported: No certificate in clipboard"
                    showCloseButton: true
                    visible: true
                }

                Lattix.Separator {
                    Layout.fillWidth: true
                }
            }

            footer: Lattix.NavigationTabBar {
                actions: [
                    Lattix.Action {
                        text: "Certificate"
                        icon.name: "view-barcode-qr"
                        checked: swipe.currentIndex === 0
                        onTriggered: swipe.currentIndex = 0
                    },
                    Lattix.Action {
                        text: "Detail"
                        icon.name: "view-list-details"
                        checked: swipe.currentIndex === 1
                        onTriggered: swipe.currentIndex = 1
                    }
                ]
            }

            QQC2.SwipeView {
                id: swipe

                anchors.fill: parent
                clip: true

                Lattix.ScrollablePage {
                    padding: Lattix.Units.largeSpacing

                    GridLayout {
                        width: parent.width
                        columns: width > Lattix.Units.gridUnit * 40 ? 2 : 1
                        columnSpacing: Lattix.Units.largeSpacing * 2
                        rowSpacing: Lattix.Units.largeSpacing

                        ColumnLayout {
                            spacing: Lattix.Units.largeSpacing
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true

                            Lattix.Heading {
                                text: "Vaccination COVID-19 (2/2)"
                            }
                            Lattix.Heading {
                                level: 2
                                text: "Heading level 2"
                            }
                            Lattix.Heading {
                                level: 4
                                text: "Heading level 4"
                            }

                            Repeater {
                                model: [{
                                        "type": Lattix.MessageType.Information,
                                        "text": "Information message"
                                    }, {
                                        "type": Lattix.MessageType.Positive,
                                        "text": "Positive message"
                                    }, {
                                        "type": Lattix.MessageType.Warning,
                                        "text": "Warning message with a longer text that wraps onto a second line where the window is narrow"
                                    }, {
                                        "type": Lattix.MessageType.Error,
                                        "text": "Error message"
                                    }]

                                Lattix.InlineMessage {
                                    type: modelData.type
                                    text: modelData.text
                                    visible: true
                                }
                            }

                            Lattix.Separator {
                                Layout.fillWidth: true
                            }

                            Flow {
                                spacing: Lattix.Units.largeSpacing
                                Layout.fillWidth: true

                                Repeater {
                                    model: ["folder-open", "edit-paste", "view-barcode-qr", "edit-delete",
                                        "view-list-details", "dialog-ok", "question", "dialog-error-symbolic",
                                        "flashlight-on", "flashlight-off"]

                                    Lattix.Icon {
                                        source: modelData
                                        implicitHeight: Lattix.Units.iconSizes.medium
                                    }
                                }
                            }

                            QQC2.Button {
                                text: "Show dialog"
                                icon.name: "edit-delete"
                                onClicked: dialog.open()
                            }
                        }

                        ColumnLayout {
                            spacing: Lattix.Units.largeSpacing
                            Layout.alignment: Qt.AlignTop
                            Layout.fillWidth: true

                            Lattix.FormLayout {
                                Lattix.Separator {
                                    Lattix.FormData.isSection: true
                                    Lattix.FormData.label: "Person"
                                }
                                QQC2.Label {
                                    text: "Erika Mustermann"
                                    Lattix.FormData.label: "Name:"
                                }
                                QQC2.Label {
                                    text: "12/08/1964"
                                    Lattix.FormData.label: "Date of birth:"
                                }
                                QQC2.Label {
                                    text: "Hidden rows drop out with their labels"
                                    visible: false
                                    Lattix.FormData.label: "Hidden:"
                                }
                                Lattix.Separator {
                                    Lattix.FormData.isSection: true
                                    Lattix.FormData.label: "Vaccination"
                                }
                                QQC2.Label {
                                    text: "01/06/2021 (10 days ago)"
                                    font.bold: true
                                    color: Lattix.Theme.positiveTextColor
                                    Lattix.FormData.label: "Date:"
                                }
                                QQC2.Label {
                                    text: "1/2"
                                    font.bold: true
                                    color: Lattix.Theme.neutralTextColor
                                    Lattix.FormData.label: "Dose:"
                                }
                                QQC2.Label {
                                    text: "Positive"
                                    color: Lattix.Theme.negativeTextColor
                                    Lattix.FormData.label: "Result:"
                                }
                                Lattix.Separator {
                                    Lattix.FormData.isSection: true
                                    Lattix.FormData.label: "Certificate"
                                }
                                QQC2.Label {
                                    text: "URN:UVCI:01DE/IZ12345A/5CWLU12RNOB9RXSEOP6FG8#W"
                                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                    Lattix.FormData.label: "Identifier:"
                                }
                                Lattix.Icon {
                                    source: "dialog-ok"
                                    color: Lattix.Theme.positiveTextColor
                                    height: Lattix.Units.gridUnit
                                    title: "Valid signature"
                                    Lattix.FormData.label: "Signature:"
                                }
                                Lattix.Icon {
                                    source: "question"
                                    color: Lattix.Theme.neutralTextColor
                                    height: Lattix.Units.gridUnit
                                    Lattix.FormData.label: "Unknown:"
                                }
                                Lattix.Icon {
                                    source: "dialog-error-symbolic"
                                    color: Lattix.Theme.negativeTextColor
                                    height: Lattix.Units.gridUnit
                                    Lattix.FormData.label: "Invalid:"
                                }
                            }

                            Lattix.PlaceholderMessage {
                                text: "No certificates saved"
                                iconName: "view-barcode-qr"
                                Layout.fillWidth: true
                                Layout.topMargin: Lattix.Units.largeSpacing * 2
                            }
                        }
                    }
                }

                Lattix.ScrollablePage {
                    Lattix.PlaceholderMessage {
                        width: parent.width
                        text: "Detail view"
                    }
                }
            }

            Lattix.PromptDialog {
                id: dialog

                title: "Delete Certificate"
                subtitle: "Do you really want to delete this certificate?"
                standardButtons: QQC2.Dialog.Cancel
                customFooterActions: [
                    Lattix.Action {
                        text: "Delete"
                        icon.name: "edit-delete"
                        onTriggered: dialog.close()
                    }
                ]
            }

            Component.onCompleted: {
                if (galleryOpenDialog)
                    dialog.open();
            }
        }
    }
}
