// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

// A document being read, with the way to stop it; made while one is read.
Row {
    spacing: Lattix.Units.largeSpacing

    QQC2.BusyIndicator {
        anchors.verticalCenter: parent.verticalCenter
        running: CertificatesModel.importing
        height: cancelReading.implicitHeight
        width: height
    }
    QQC2.Label {
        objectName: "importProgressText"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: i18n("Reading %1…", CertificatesModel.importingFile)
    }
    QQC2.Button {
        id: cancelReading

        objectName: "cancelImportButton"
        text: i18n("Cancel")
        onClicked: CertificatesModel.cancelImport()
    }
}
