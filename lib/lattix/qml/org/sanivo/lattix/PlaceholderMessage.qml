// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0

// Centred in whatever area it is given; the text wraps to its width.
Item {
    id: root

    property string text
    /// A smaller line under the text.
    property string explanation
    /// Theme name of an icon above the text.
    property string iconName

    // Set for good once the message is first shown.
    property bool _shown: false

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: explanation !== "" ? text + ". " + explanation : text
    onVisibleChanged: {
        if (visible)
            _shown = true;
    }
    Component.onCompleted: {
        if (visible)
            _shown = true;
    }

    // The contents are made when the message is first shown.
    Loader {
        id: column

        anchors.centerIn: parent
        width: parent.width
        active: root._shown

        sourceComponent: ColumnLayout {
            spacing: Units.largeSpacing

            Icon {
                visible: root.iconName !== ""
                source: root.iconName
                color: Theme.disabledTextColor
                implicitHeight: Units.iconSizes.large
                Accessible.ignored: true
                Layout.alignment: Qt.AlignHCenter
            }

            Heading {
                objectName: "placeholderText"
                text: root.text
                level: 2
                opacity: 0.75
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                horizontalAlignment: Text.AlignHCenter
                Accessible.ignored: true
                Layout.fillWidth: true
            }

            QQC2.Label {
                visible: text !== ""
                text: root.explanation
                opacity: 0.75
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Accessible.ignored: true
                Layout.fillWidth: true
            }
        }
    }
}
