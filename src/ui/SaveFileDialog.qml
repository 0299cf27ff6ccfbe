// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import Qt.labs.platform 1.1

// Where a PDF document or a backup goes, in a document of its own: Qt Labs Platform loads when
// it first opens.
FileDialog {
    /// The name proposed in the documents folder.
    property string proposedName
    /// What writes the file, giving an error or nothing, and the message once it is written.
    property var write
    property var doneText

    objectName: "saveFileDialog"
    fileMode: FileDialog.SaveFile
    folder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    currentFile: folder + "/" + encodeURIComponent(proposedName)
}
