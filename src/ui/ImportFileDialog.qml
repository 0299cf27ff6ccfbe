// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import Qt.labs.platform 1.1
import org.sanivo.app 1.0

// The window's file dialog, in a document of its own: Qt Labs Platform loads when it first opens.
FileDialog {
    objectName: "fileDialog"
    folder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    onAccepted: CertificatesModel.importCertificate(currentFile)
}
