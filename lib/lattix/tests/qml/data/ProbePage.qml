// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0 as Lattix

Lattix.Page {
    property var windowWhenCompleted: null

    objectName: "probe"
    title: "Probe"

    function leave() {
        applicationWindow().pageStack.goBack();
    }

    Component.onCompleted: windowWhenCompleted = applicationWindow()
}
