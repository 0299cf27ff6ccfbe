// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import org.sanivo.lattix 1.0

T.ApplicationWindow {
    color: Theme.backgroundColor

    overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.45)
    }

    overlay.modeless: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.15)
    }
}
