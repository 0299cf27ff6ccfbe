// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix

// Asks for the layout of a paper copy before it is printed or exported. A document of its own:
// most starts never open it.
Lattix.PromptDialog {
    id: root

    /// The certificate's row, or -1 for all of them.
    property int row: -1
    /// Printing, else exporting as PDF.
    property bool printing: false
    readonly property string layout: cardButton.checked ? "card" : "page"

    /// The user chose a layout.
    signal layoutChosen(int row, bool printing, string layout)

    objectName: "paperCopyDialog"
    title: printing ? i18n("Print") : i18n("Export as PDF")
    standardButtons: QQC2.Dialog.Ok | QQC2.Dialog.Cancel
    onAccepted: layoutChosen(row, printing, layout)

    contentItem: ColumnLayout {
        spacing: Lattix.Units.smallSpacing

        QQC2.RadioButton {
            objectName: "pageLayout"
            text: root.row < 0 ? i18n("Pages: one certificate per page, with all its details") : i18n("Page: the certificate with all its details")
            checked: true
            Layout.fillWidth: true
        }

        QQC2.RadioButton {
            id: cardButton

            objectName: "cardLayout"
            text: i18n("Cards: wallet size, to cut out")
            Layout.fillWidth: true
        }
    }
}
