// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

// Whose certificate is shown and how many they have, with the menu that joins or parts people.
QQC2.ToolBar {
    id: root

    /// The person, as HolderGroups counts them.
    property int person: -1
    /// Whether the view it heads is the one shown: only then is its menu in the tab order.
    property bool current: true
    // Read again whenever the people change.
    readonly property int _people: HolderGroups.personCount

    objectName: "personHeader"

    RowLayout {
        anchors.fill: parent
        spacing: Lattix.Units.smallSpacing

        QQC2.Label {
            objectName: "personText"
            Layout.fillWidth: true
            Layout.leftMargin: Lattix.Units.largeSpacing
            text: root._people > 0 ? UiHelper.isolatedWithin(HolderGroups.personText(root.person), HolderGroups.personName(root.person)) : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
        }

        QQC2.ToolButton {
            id: menuButton

            objectName: "personMenuButton"
            icon.name: "open-menu"
            text: i18n("Person")
            display: QQC2.AbstractButton.IconOnly
            focusPolicy: root.current ? Qt.TabFocus : Qt.NoFocus
            Accessible.name: text
            QQC2.ToolTip.text: text
            QQC2.ToolTip.visible: hovered
            onClicked: {
                menuLoader.active = true;
                menuLoader.item.open();
            }

            // Made when first opened.
            Loader {
                id: menuLoader

                active: false

                sourceComponent: QQC2.Menu {
                    objectName: "personMenu"
                    y: menuButton.height

                    QQC2.Menu {
                        id: sameMenu

                        objectName: "samePersonMenu"
                        title: i18n("Same person")
                        enabled: root._people > 1

                        Instantiator {
                            model: root._people

                            delegate: QQC2.MenuItem {
                                // Every other person.
                                visible: index !== root.person
                                height: visible ? implicitHeight : 0
                                text: root._people > 0 ? UiHelper.isolatedWithin(HolderGroups.personText(index), HolderGroups.personName(index)) : ""
                                onTriggered: HolderGroups.join(root.person, index)

                                contentItem: QQC2.Label {
                                    text: parent.text
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }

                            onObjectAdded: sameMenu.insertItem(index, object)
                            onObjectRemoved: sameMenu.removeItem(object)
                        }
                    }

                    QQC2.MenuItem {
                        objectName: "notSamePerson"
                        text: i18n("Not the same person")
                        enabled: root._people > 0 && HolderGroups.canSplit(root.person)
                        onTriggered: HolderGroups.split(root.person)
                    }
                }
            }
        }
    }
}
