// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

// What the page shows while no certificate is stored: the window's ways of adding one.
ColumnLayout {
    /// One of the window's import actions was chosen: 0 from a file, 1 from the clipboard, 2 by scanning.
    signal importRequested(int index)

    spacing: Lattix.Units.largeSpacing

    Lattix.PlaceholderMessage {
        objectName: "placeholder"
        text: i18n("No certificates saved")
        explanation: i18n("Add a certificate from a file, from the clipboard, or by scanning its QR code.")
        Layout.fillWidth: true
    }

    QQC2.Button {
        objectName: "emptyImportFile"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        text: i18n("Import from file")
        icon.name: "folder-open"
        onClicked: importRequested(0)
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: Lattix.Units.touchTarget
    }

    QQC2.Button {
        objectName: "emptyImportClipboard"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        text: i18n("Import from clipboard")
        icon.name: "edit-paste"
        onClicked: importRequested(1)
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: Lattix.Units.touchTarget
    }

    QQC2.Button {
        objectName: "emptyScan"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        text: i18n("Scan QR code")
        icon.name: "view-barcode-qr"
        visible: UiHelper.hasCamera()
        onClicked: importRequested(2)
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: Lattix.Units.touchTarget
    }
}
