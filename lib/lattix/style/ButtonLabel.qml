// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import QtQuick.Controls.impl 2.15
import org.sanivo.lattix.private 1.0 as Private

// A button's icon and text. A theme icon is drawn through the toolkit's icon provider.
IconLabel {
    property T.AbstractButton control

    spacing: control.spacing
    mirrored: control.mirrored
    display: control.display
    icon.source: Private.IconSource.url(control.icon.name, control.icon.source)
    icon.width: control.icon.width
    icon.height: control.icon.height
    icon.color: control.icon.color
    icon.cache: control.icon.cache
    text: control.text
    font: control.font
}
