import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import org.sanivo.app 1.0

ApplicationWindow {
    id: root

    title: i18n("Your Certificates")
    minimumWidth: 320
    minimumHeight: 320
    width: 480
    height: 640
    visible: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8

        Label {
            id: errorLabel
            Layout.fillWidth: true
            visible: text.length > 0
            wrapMode: Text.Wrap
            color: "#da4453"
            Connections {
                target: CertificatesModel
                function onImportError(error) {
                    errorLabel.text = i18n("Certificate could not be imported: %1", error)
                }
            }
        }

        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: CertificatesModel
            delegate: ItemDelegate {
                width: ListView.view.width
                text: model.display
            }
        }
    }

    DropArea {
        anchors.fill: parent
        onEntered: {
            if (!drag.hasUrls) {
                drag.accepted = false
            }
        }
        onDropped: {
            for (const url of drop.urls) {
                CertificatesModel.importCertificate(url)
            }
        }
    }
}
