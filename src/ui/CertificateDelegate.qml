// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.barquill 1.0 as Barquill
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0

QQC2.Page {
    id: root

    required property var certificate
    // Shown to a checker: no heading, black on white whatever the palette.
    property bool presenting: false
    // Pixels per module of the code as drawn, 0 while there is none.
    readonly property int moduleSize: barcode.symbolSize.width > 0
                                      ? Math.floor(Math.min(barcode.width, barcode.height) / barcode.symbolSize.width) : 0
    readonly property var stateLine: root.certificate ? CertificatePresentation.stateLine(root.certificate) : ({})
    readonly property color textColor: presenting ? "black" : Lattix.Theme.textColor

    function levelColor(level) {
        if (root.presenting)
            return "black";
        switch (level) {
        case CertificatePresentation.Positive:
            return Lattix.Theme.positiveTextColor;
        case CertificatePresentation.Neutral:
            return Lattix.Theme.neutralTextColor;
        }
        return Lattix.Theme.negativeTextColor;
    }

    objectName: "codeView"
    // Nothing to do with the keyboard here.
    focusPolicy: Qt.NoFocus
    activeFocusOnTab: false
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    background: Rectangle {
        visible: root.presenting
        color: "white"
    }

    // Beside the code where the view is wide, so the code keeps the whole height.
    readonly property bool sideBySide: width >= height + Lattix.Units.gridUnit * 12
    // Fixed, not taken from the texts: wrapped texts in a layout would keep resizing it.
    readonly property real infoWidth: sideBySide ? Math.max(Lattix.Units.gridUnit * 12, width - height) : width

    // The texts beside the code, or above it; placed by hand, as a grid that changes its
    // columns keeps the rows it once had.
    contentItem: Item {
        // A plain column: wrapping texts in a layout made it give up rearranging and keep the
        // heights of a narrower first pass, which squeezed the code on a phone.
        Column {
            id: info

            anchors.left: parent.left
            anchors.top: root.sideBySide ? undefined : parent.top
            anchors.verticalCenter: root.sideBySide ? parent.verticalCenter : undefined
            width: root.infoWidth

            Lattix.Heading {
                id: headingText

                objectName: "heading"
                visible: !root.presenting
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: {
                    if (!root.certificate)
                        return "";
                    switch (root.certificate.type) {
                    case HealthCertificate.Vaccination: {
                        const what = UiHelper.isolated(root.certificate.disease !== "" ? root.certificate.disease : root.certificate.vaccine);
                        // Some schemes give no number of doses in the series.
                        if (root.certificate.totalDoses > 0)
                            return i18n("Vaccination %1 (%2/%3)", what, root.certificate.dose, root.certificate.totalDoses);
                        if (root.certificate.dose > 0)
                            return i18n("Vaccination %1 (dose %2)", what, root.certificate.dose);
                        return i18n("Vaccination %1", what);
                    }
                    case HealthCertificate.Test:
                        return i18n("Test %1", UiHelper.isolated(root.certificate.disease));
                    case HealthCertificate.Recovery:
                        return i18n("Recovery %1", UiHelper.isolated(root.certificate.disease));
                    }
                    return "";
                }
                x: Lattix.Units.smallSpacing
                width: parent.width - 2 * Lattix.Units.smallSpacing
            }

            // The checker matches the name and the date of birth against an ID.
            QQC2.Label {
                id: nameText

                objectName: "name"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                font.bold: true
                color: root.textColor
                text: root.certificate ? UiHelper.isolated(root.certificate.name) : ""
                x: Lattix.Units.smallSpacing
                width: parent.width - 2 * Lattix.Units.smallSpacing
            }

            QQC2.Label {
                id: bornText

                objectName: "dateOfBirth"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: root.textColor
                visible: text !== ""
                text: {
                    const born = root.certificate ? root.certificate.dateOfBirth : undefined;
                    if (!born || isNaN(born.getTime()))
                        return "";
                    return i18n("Born %1", born.toLocaleDateString(Qt.locale(), UiHelper.shortDateFormat()));
                }
                width: parent.width
            }

            Item {
                id: stateItem

                width: parent.width
                height: stateRow.visible ? stateRow.height + 2 * Lattix.Units.smallSpacing : 0

                // Centred as a whole, the text wrapping only where the row reaches the column's width.
                Row {
                    id: stateRow

                    objectName: "stateLine"
                    y: Lattix.Units.smallSpacing
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: stateText.text !== ""
                    spacing: Lattix.Units.smallSpacing

                    Lattix.Icon {
                        id: stateIcon

                        objectName: "stateIcon"
                        source: root.stateLine.icon || ""
                        color: root.levelColor(root.stateLine.level)
                        Accessible.ignored: true
                    }

                    QQC2.Label {
                        id: stateText

                        objectName: "stateText"
                        // The text's own width does not depend on the width given, so nothing loops.
                        width: Math.min(implicitWidth, info.width - 2 * Lattix.Units.smallSpacing - stateIcon.width - stateRow.spacing)
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.bold: true
                        color: root.levelColor(root.stateLine.level)
                        text: root.stateLine.text || ""
                    }
                }
            }
        }

        Barquill.Barcode {
            id: barcode

            objectName: "barcode"
            anchors.left: root.sideBySide ? info.right : parent.left
            anchors.top: parent.top
            // Below what the texts take up: the column's own height can keep a wider window's.
            anchors.topMargin: {
                if (root.sideBySide)
                    return 0;
                const shown = item => item.visible ? item.height : 0;
                return shown(headingText) + shown(nameText) + shown(bornText) + shown(stateItem);
            }
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            barcodeType: Barquill.Barcode.QRCode
            content: root.certificate ? root.certificate.rawData : ""
            Accessible.role: Accessible.Graphic
            Accessible.name: i18n("QR code of the certificate of %1", root.certificate ? root.certificate.name : "")

            // Shown to a checker, so a phone at arm's length can read the code.
            MouseArea {
                anchors.fill: parent
                enabled: !root.presenting
                onDoubleClicked: {
                    const window = applicationWindow();
                    if (window && window.togglePresentation)
                        window.togglePresentation();
                }
            }
        }
    }
}
