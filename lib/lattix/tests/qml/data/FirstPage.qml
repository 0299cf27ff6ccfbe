// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0 as Lattix

Lattix.Page {
    property var windowWhenCompleted: null
    property int deleteCount: 0

    objectName: "first"
    title: "First"
    actions.main: Lattix.Action {
        text: "Add"
        iconName: "folder-open"
    }
    actions.contextualActions: [
        Lattix.Action {
            text: "Delete"
            icon.name: "edit-delete"
            onTriggered: deleteCount++
        },
        Lattix.Action {
            text: "Hidden"
            visible: false
        }
    ]

    Component.onCompleted: windowWhenCompleted = applicationWindow()
}
