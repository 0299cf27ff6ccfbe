// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0

QQC2.Label {
    /// 1 (largest) to 5 (the size of body text) (default: 1).
    property int level: 1
    readonly property real scale: [1.35, 1.2, 1.15, 1.1, 1.0][Math.max(1, Math.min(5, level)) - 1]

    font.pointSize: Qt.application.font.pointSize * scale
    font.weight: level <= 3 ? Font.DemiBold : Font.Normal
    color: Theme.textColor
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
