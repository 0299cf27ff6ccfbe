// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import org.sanivo.lattix 1.0

// An arrow head of two strokes, drawn without a picture.
Item {
    id: root

    /// Qt.DownArrow (default), Qt.UpArrow, Qt.LeftArrow or Qt.RightArrow.
    property int direction: Qt.DownArrow
    property color color: Theme.textColor

    implicitWidth: Units.iconSizes.small
    implicitHeight: Units.iconSizes.small

    Item {
        anchors.centerIn: parent
        width: parent.width * 0.6
        height: width / 2
        rotation: {
            switch (root.direction) {
            case Qt.UpArrow:
                return 180;
            case Qt.LeftArrow:
                return 90;
            case Qt.RightArrow:
                return -90;
            }
            return 0;
        }

        // Each stroke runs from an upper corner to the bottom middle.
        Rectangle {
            x: 0
            y: 0
            width: Math.SQRT2 * parent.height * 1.0
            height: 2
            rotation: 45
            transformOrigin: Item.TopLeft
            antialiasing: true
            color: root.color
        }

        Rectangle {
            x: parent.width
            y: 0
            width: Math.SQRT2 * parent.height
            height: 2
            rotation: 135
            transformOrigin: Item.TopLeft
            antialiasing: true
            color: root.color
        }
    }
}
