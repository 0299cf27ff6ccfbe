// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0

Rectangle {
    implicitWidth: Units.gridUnit
    implicitHeight: 1
    color: Theme.separatorColor
    Accessible.role: Accessible.Separator
}
