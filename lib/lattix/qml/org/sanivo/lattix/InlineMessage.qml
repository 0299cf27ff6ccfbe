// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0

QQC2.Control {
    id: root

    /// MessageType.Information (default), Positive, Warning or Error.
    property int type: MessageType.Information
    property string text
    /// Adds a button that hides the message (default: false).
    property bool showCloseButton: false
    /// Accessible name and tool tip of the close button.
    property string closeButtonText: "Close"
    /// Further actions, shown as buttons after the text.
    property list<QtObject> actions
    readonly property color accentColor: {
        switch (type) {
        case MessageType.Positive:
            return Theme.positiveTextColor;
        case MessageType.Warning:
            return Theme.neutralTextColor;
        case MessageType.Error:
            return Theme.negativeTextColor;
        default:
            return Theme.informationTextColor;
        }
    }

    // Set for good once the message is first shown.
    property bool _shown: false

    signal linkActivated(string link)

    visible: false
    onVisibleChanged: {
        if (visible)
            _shown = true;
    }
    Component.onCompleted: {
        if (visible)
            _shown = true;
    }
    padding: Units.smallSpacing
    leftPadding: Units.largeSpacing
    Layout.fillWidth: true
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    // Like the contents, the frame is made when the message is first shown.
    background: Loader {
        active: root._shown

        sourceComponent: Rectangle {
            radius: Units.smallSpacing / 2
            border.width: 1
            border.color: root.accentColor
            color: {
                switch (root.type) {
                case MessageType.Positive:
                    return Theme.positiveBackgroundColor;
                case MessageType.Warning:
                    return Theme.neutralBackgroundColor;
                case MessageType.Error:
                    return Theme.negativeBackgroundColor;
                default:
                    return Theme.informationBackgroundColor;
                }
            }
        }
    }

    // The contents are made when the message is first shown: most messages never are.
    contentItem: Loader {
        active: root._shown

        sourceComponent: RowLayout {
            spacing: Units.largeSpacing

            Icon {
                source: {
                    switch (root.type) {
                    case MessageType.Positive:
                        return "dialog-positive";
                    case MessageType.Warning:
                        return "dialog-warning";
                    case MessageType.Error:
                        return "dialog-error";
                    default:
                        return "dialog-information";
                    }
                }
                color: root.accentColor
                Accessible.ignored: true
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: Math.max(0, (closeButton.implicitHeight - height) / 2)
            }

            QQC2.Label {
                objectName: "messageText"
                text: root.text
                // A message may name outside text, which must stay inside it.
                clip: true
                maximumLineCount: 4
                elide: Text.ElideRight
                color: Theme.textColor
                wrapMode: Text.Wrap
                textFormat: Text.StyledText
                verticalAlignment: Text.AlignVCenter
                Layout.fillWidth: true
                Layout.minimumHeight: closeButton.implicitHeight
                onLinkActivated: root.linkActivated(link)
            }

            Repeater {
                model: root.actions

                QQC2.ToolButton {
                    action: modelData
                    icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
                    visible: modelData.visible !== false
                    Accessible.name: modelData.text
                    Layout.alignment: Qt.AlignTop
                    Layout.minimumWidth: Units.touchTarget
                    Layout.minimumHeight: Units.touchTarget
                }
            }

            QQC2.ToolButton {
                id: closeButton

                objectName: "closeButton"
                Layout.minimumWidth: Units.touchTarget
                Layout.minimumHeight: Units.touchTarget
                visible: root.showCloseButton
                icon.name: "window-close"
                icon.color: enabled ? Theme.textColor : Theme.disabledTextColor
                text: root.closeButtonText
                display: QQC2.AbstractButton.IconOnly
                Accessible.name: text
                QQC2.ToolTip.text: text
                QQC2.ToolTip.visible: hovered
                QQC2.ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                Layout.alignment: Qt.AlignTop
                onClicked: root.visible = false
            }
        }
    }
}
