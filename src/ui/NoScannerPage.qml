// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0 as Lattix

// The scan page without a camera's modules (no Qt Multimedia, no scanner).
Lattix.Page {
    id: noScanner

    objectName: "noScannerPage"

    title: i18n("Scan QR code")

    NoCameraOffer {
        anchors.centerIn: parent
        width: parent.width - 4 * Lattix.Units.largeSpacing
    }

    Shortcut {
        sequence: "Escape"
        enabled: noScanner.visible
        onActivated: applicationWindow().pageStack.goBack()
    }
}
