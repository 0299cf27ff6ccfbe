// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import Qt.labs.platform 1.1
import org.sanivo.app 1.0

// Chooses a backup to restore; it is imported as any other file is.
FileDialog {
    objectName: "restoreFileDialog"
    folder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    nameFilters: [i18n("Sanivo backups (*.sanivo-backup)"), i18n("All files (*)")]
    onAccepted: CertificatesModel.importCertificate(currentFile)
}
