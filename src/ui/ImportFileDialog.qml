// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import Qt.labs.platform 1.1
import org.sanivo.app 1.0

// The window's file dialog, in a document of its own: Qt Labs Platform loads when it first opens.
FileDialog {
    id: dialog

    /// The window the dialog is for: it is never wider or taller than it.
    property var window

    // Whatever the dialog leaves open (its name completion) goes with it.
    function _tidy() {
        UiHelper.closeStrayPopups();
    }

    objectName: "fileDialog"
    title: i18n("Import Certificate")
    folder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
    nameFilters: [
        i18n("Certificates and trust lists (%1)", "*.txt *.json *.pdf *.png *.jpg *.jpeg *.gif *.bmp *.webp *.pkpass"),
        i18n("PDF documents (%1)", "*.pdf"),
        i18n("Pictures (%1)", "*.png *.jpg *.jpeg *.gif *.bmp *.webp"),
        i18n("Wallet passes (%1)", "*.pkpass"),
        i18n("All files (%1)", "*")
    ]
    onAccepted: {
        _tidy();
        CertificatesModel.importCertificate(currentFile);
    }
    onRejected: _tidy()
    onVisibleChanged: {
        if (visible)
            Qt.callLater(() => UiHelper.fitDialogsInto(dialog.window));
    }
}
