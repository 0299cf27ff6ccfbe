// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

// Asks before a certificate is deleted. A document of its own: most starts never open it.
Lattix.PromptDialog {
    /// The selector's text for the certificate, and the holder's name within it.
    property string entryText
    property string holderName

    /// The user chose to delete the certificate.
    signal deleteConfirmed

    objectName: "deleteWarningDialog"
    title: i18n("Delete Certificate")
    subtitle: i18n("Delete %1?", UiHelper.isolatedWithin(entryText, holderName))
    standardButtons: QQC2.Dialog.Cancel
    // Delete then Return deletes; Escape cancels, and Undo is offered afterwards.
    defaultActionIndex: 0
    customFooterActions: [
        Lattix.Action {
            text: i18n("Delete")
            icon.name: "edit-delete"
            onTriggered: deleteConfirmed()
        }
    ]
}
