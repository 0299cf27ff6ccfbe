// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import org.sanivo.lattix 1.0

T.ToolSeparator {
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding)
    padding: Units.smallSpacing

    contentItem: Rectangle {
        implicitWidth: vertical ? 1 : Units.gridUnit
        implicitHeight: vertical ? Units.gridUnit : 1
        color: Theme.separatorColor
    }
}
