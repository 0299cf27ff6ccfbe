// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls.impl 2.15 as QQC2Impl
import org.sanivo.lattix 1.0
import org.sanivo.lattix.private 1.0 as Private

// An icon from the icon theme (or a URL), drawn in one colour.
Item {
    id: root

    /// Icon theme name, or a URL of an image.
    property string source
    /// The colour the icon is drawn in; transparent keeps the icon's own colours (default: Theme.textColor).
    property color color: Theme.textColor
    /// What screen readers say for the icon (default: the source name).
    property string title
    readonly property bool valid: image.status === Image.Ready
    readonly property bool isUrl: /^([a-z][a-z0-9+.-]*:|\/)/i.test(source)

    implicitHeight: Units.iconSizes.smallMedium
    implicitWidth: height
    Accessible.role: Accessible.Graphic
    Accessible.name: title !== "" ? title : source

    QQC2Impl.IconImage {
        id: image

        anchors.fill: parent
        source: root.isUrl ? root.source : Private.IconSource.url(root.source, "")
        color: root.color
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
    }
}
