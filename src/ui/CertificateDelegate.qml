import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.barquill 1.0 as Barquill
import org.sanivo.healthcertificate 1.0

QQC2.Page {
    id: root

    required property var certificate

    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    header: Column {
        Lattix.Heading {
            objectName: "heading"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: {
                if (!root.certificate)
                    return "";
                switch (root.certificate.type) {
                case HealthCertificate.Vaccination:
                    return i18n("Vaccination %1 (%2/%3)",
                                root.certificate.disease !== "" ? root.certificate.disease : root.certificate.vaccine,
                                root.certificate.dose, root.certificate.totalDoses);
                case HealthCertificate.Test:
                    return i18n("Test %1", root.certificate.disease);
                case HealthCertificate.Recovery:
                    return i18n("Recovery %1", root.certificate.disease);
                }
                return "";
            }
        }

        QQC2.Label {
            objectName: "name"
            anchors.horizontalCenter: parent.horizontalCenter
            textFormat: Text.PlainText
            text: root.certificate ? root.certificate.name : ""
        }
    }

    // The item draws the code black on white with its quiet zone, in whole pixels per module,
    // whatever the palette: a checker must read it.
    contentItem: Barquill.Barcode {
        id: barcode

        objectName: "barcode"
        barcodeType: Barquill.Barcode.QRCode
        content: root.certificate ? root.certificate.rawData : ""
        Accessible.role: Accessible.Graphic
        Accessible.name: i18n("QR code of the certificate of %1", root.certificate ? root.certificate.name : "")

        // Full screen, so a phone at arm's length can read the code.
        MouseArea {
            anchors.fill: parent
            onDoubleClicked: {
                const window = applicationWindow();
                if (window && window.toggleFullScreen)
                    window.toggleFullScreen();
            }
        }
    }
}
