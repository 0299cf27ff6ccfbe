// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

QQC2.Action {
    /// Hidden actions are left out of toolbars, menus and tab bars (default: true).
    property bool visible: true
    /// Icon theme name, the same as icon.name.
    property string iconName
    /// Text of the tool tip where the action shows as an icon only (default: the text).
    property string tooltip: text
    /// The action's key sequence as menus show it; the shortcut itself is the document's affair.
    property string shortcutText

    icon.name: iconName
}
