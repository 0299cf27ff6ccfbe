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
    // Shown to a checker: larger, black on white whatever the palette.
    property bool presenting: false
    // Pixels per module of the code as drawn, 0 while there is none.
    readonly property int moduleSize: barcode.symbolSize.width > 0
                                      ? Math.floor(Math.min(barcode.width, barcode.height) / barcode.symbolSize.width) : 0
    readonly property var stateLine: root.certificate ? CertificatePresentation.stateLine(root.certificate) : ({})
    readonly property color textColor: presenting ? "black" : Lattix.Theme.textColor
    /// Height of a message laid over the top of the view (over the texts where they stand beside
    /// the code); the code keeps its size, the texts move below the message where there is room.
    property real messageHeight: 0
    /// Where such a message goes: the width of the texts' side, or the whole view.
    readonly property real messageWidth: sideBySide ? infoWidth : width
    // Read at arm's length.
    readonly property real presentationScale: 1.6
    // Beside the code where the view is wide, so the code keeps the whole height.
    readonly property bool sideBySide: width >= height + Lattix.Units.gridUnit * 12
    // Fixed, not taken from the texts: wrapped texts in a layout would keep resizing it.
    readonly property real infoWidth: sideBySide ? Math.max(Lattix.Units.gridUnit * 12, width - height) : width
    // The largest square the view gives the code once the texts have their room.
    readonly property real codeSide: Math.max(0, sideBySide ? Math.min(width - infoWidth, height)
                                                            : Math.min(width, height - info.height))
    readonly property string headingText: {
        if (!root.certificate)
            return "";
        switch (root.certificate.type) {
        case HealthCertificate.Vaccination: {
            const what = UiHelper.isolated(root.certificate.disease !== "" ? UiHelper.valueSetText(root.certificate.disease) : root.certificate.vaccine);
            // Some schemes give no number of doses in the series.
            if (root.certificate.totalDoses > 0)
                return i18n("Vaccination %1 (%2/%3)", what, root.certificate.dose, root.certificate.totalDoses);
            if (root.certificate.dose > 0)
                return i18n("Vaccination %1 (dose %2)", what, root.certificate.dose);
            return i18n("Vaccination %1", what);
        }
        case HealthCertificate.Test:
            return i18n("Test %1", UiHelper.isolated(UiHelper.valueSetText(root.certificate.disease)));
        case HealthCertificate.Recovery:
            return i18n("Recovery %1", UiHelper.isolated(UiHelper.valueSetText(root.certificate.disease)));
        }
        return "";
    }
    // What a screen reader says of the code.
    readonly property string codeDescription: {
        if (!root.certificate)
            return "";
        const name = UiHelper.isolated(root.certificate.name);
        switch (root.certificate.type) {
        case HealthCertificate.Vaccination:
            return i18n("QR code of the vaccination certificate of %1", name);
        case HealthCertificate.Test:
            return i18n("QR code of the test certificate of %1", name);
        case HealthCertificate.Recovery:
            return i18n("QR code of the recovery certificate of %1", name);
        }
        return i18n("QR code of the certificate of %1", name);
    }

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

    // The texts beside the code, or above it; placed by hand, as a grid that changes its
    // columns keeps the rows it once had. Nothing here is anchored vertically: a column anchored
    // at its top and its centre at once while the layout switches keeps that height for good.
    contentItem: Item {
        Column {
            id: info

            readonly property real slack: root.sideBySide ? 0 : Math.max(0, root.height - height - root.codeSide)

            x: root.LayoutMirroring.enabled ? parent.width - width : 0
            y: {
                if (!root.sideBySide)
                    return Math.min(root.messageHeight, slack);
                const below = root.messageHeight + (root.height - root.messageHeight - height) / 2;
                return Math.max(0, Math.min(root.height - height, below));
            }
            width: root.infoWidth
            // A name of thousands of combining marks stays inside its own lines.
            clip: true

            Lattix.Heading {
                id: headingText

                objectName: "heading"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 3
                textFormat: Text.PlainText
                color: root.textColor
                text: {
                    // At the checkpoint with the vaccination's date, which the state does not give.
                    if (!root.presenting || !root.certificate || root.certificate.type !== HealthCertificate.Vaccination)
                        return root.headingText;
                    const date = CertificatePresentation.shortDate(root.certificate, "date");
                    if (date === "")
                        return root.headingText;
                    return i18nc("a vaccination's heading, then the date of the dose", "%1, %2", root.headingText, date);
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
                maximumLineCount: 3
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.bold: true
                font.pointSize: Qt.application.font.pointSize * (root.presenting ? root.presentationScale : 1)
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
                font.pointSize: Qt.application.font.pointSize * (root.presenting ? root.presentationScale : 1)
                color: root.textColor
                visible: text !== ""
                text: {
                    const born = root.certificate ? CertificatePresentation.shortDate(root.certificate, "dateOfBirth") : "";
                    return born === "" ? "" : i18n("Born %1", born);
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
                    Accessible.role: Accessible.StaticText
                    Accessible.name: stateText.text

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
                        font.pointSize: Qt.application.font.pointSize * (root.presenting ? 1.35 : 1)
                        color: root.levelColor(root.stateLine.level)
                        text: root.stateLine.text || ""
                    }
                }
            }
        }

        Barquill.Barcode {
            id: barcode

            objectName: "barcode"
            x: {
                if (!root.sideBySide)
                    return (parent.width - width) / 2;
                const free = parent.width - root.infoWidth;
                return (root.LayoutMirroring.enabled ? 0 : root.infoWidth) + (free - width) / 2;
            }
            y: root.sideBySide ? (parent.height - height) / 2 : info.y + info.height
            width: root.codeSide
            height: root.codeSide
            barcodeType: Barquill.Barcode.QRCode
            content: root.certificate ? root.certificate.rawData : ""
            Accessible.role: Accessible.Graphic
            Accessible.name: root.codeDescription
            Accessible.description: root.codeDescription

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
