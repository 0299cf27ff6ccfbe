// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2

Page {
    id: root

    default property alias content: contentArea.data
    readonly property alias flickable: flickable

    contentItem: Flickable {
        id: flickable

        clip: true
        focus: true
        contentWidth: width
        contentHeight: contentArea.height
        boundsBehavior: Flickable.StopAtBounds
        QQC2.ScrollBar.vertical: QQC2.ScrollBar {
            id: scrollBar
        }

        Keys.onUpPressed: scrollBar.decrease()
        Keys.onDownPressed: scrollBar.increase()
        Keys.onPressed: {
            if (event.key === Qt.Key_PageDown) {
                flickable.contentY = Math.min(flickable.contentY + flickable.height,
                                              Math.max(0, flickable.contentHeight - flickable.height));
                event.accepted = true;
            } else if (event.key === Qt.Key_PageUp) {
                flickable.contentY = Math.max(0, flickable.contentY - flickable.height);
                event.accepted = true;
            }
        }

        Item {
            id: contentArea

            width: flickable.width
            height: childrenRect.y + childrenRect.height
        }
    }
}
