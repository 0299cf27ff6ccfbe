// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import org.sanivo.app 1.0

// Loads like the real window, lists the store's rows on standard output and quits.
Window {
    visible: true
    Component.onCompleted: {
        for (let row = 0; row < CertificatesModel.rowCount(); ++row) {
            console.info("row:", CertificatesModel.data(CertificatesModel.index(row, 0), 0))
        }
        Qt.callLater(Qt.quit)
    }
}
