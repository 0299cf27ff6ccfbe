// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix

// Said where no camera can scan, with the other ways in: the scan page is left for them.
ColumnLayout {
    function importBy(index) {
        const window = applicationWindow();
        window.pageStack.goBack();
        window.globalDrawer.actions[index].trigger();
    }

    spacing: Lattix.Units.largeSpacing

    Lattix.PlaceholderMessage {
        objectName: "noCamera"
        text: i18n("No camera available.")
        Layout.fillWidth: true
    }

    QQC2.Button {
        objectName: "noCameraImportFile"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        text: i18n("Import from file")
        icon.name: "folder-open"
        onClicked: parent.importBy(0)
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: Lattix.Units.touchTarget
    }

    QQC2.Button {
        objectName: "noCameraImportClipboard"
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        text: i18n("Import from clipboard")
        icon.name: "edit-paste"
        onClicked: parent.importBy(1)
        Layout.alignment: Qt.AlignHCenter
        Layout.minimumHeight: Lattix.Units.touchTarget
    }
}
