import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.barquill 1.0 as Barquill
import org.sanivo.app 1.0

// The window as it stands until the certificate pages land: the list of
// stored certificates, the selected one's code, and the ways to import.
Lattix.ApplicationWindow {
    id: root

    title: i18n("Your Certificates")
    backButtonText: i18n("Back")
    menuButtonText: i18n("Menu")
    minimumWidth: Lattix.Units.gridUnit * 20
    minimumHeight: Lattix.Units.gridUnit * 20

    pageStack.initialPage: certificatesPage
    pageStack.globalToolBar.toolbarActionAlignment: Qt.AlignLeft

    globalDrawer: Lattix.GlobalDrawer {
        isMenu: true
        actions: [
            Lattix.Action {
                text: i18n("Import from file")
                icon.name: "folder-open"
                onTriggered: fileDialog.open()
            },
            Lattix.Action {
                text: i18n("Import from clipboard")
                icon.name: "edit-paste"
                onTriggered: CertificatesModel.importCertificateFromClipboard()
            }
        ]
    }

    FileDialog {
        id: fileDialog
        folder: StandardPaths.writableLocation(StandardPaths.DocumentsLocation)
        onAccepted: CertificatesModel.importCertificate(currentFile)
    }

    Component {
        id: certificatesPage

        Lattix.Page {
            padding: Lattix.Units.largeSpacing

            header: Lattix.InlineMessage {
                id: banner
                property string error
                type: Lattix.MessageType.Error
                text: i18n("Certificate could not be imported: %1", error)
                closeButtonText: i18n("Close")
                showCloseButton: true
                Connections {
                    target: CertificatesModel
                    function onImportError(error) {
                        banner.error = error
                        banner.visible = true
                    }
                }
            }

            ColumnLayout {
                anchors.fill: parent

                QQC2.ComboBox {
                    id: selector
                    Layout.fillWidth: true
                    visible: count > 0
                    model: CertificatesModel
                    textRole: "display"
                    valueRole: "certificate"
                }

                Barquill.Barcode {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: selector.count > 0
                    barcodeType: Barquill.Barcode.QRCode
                    content: selector.currentValue ? selector.currentValue.rawData : ""
                }

                Lattix.PlaceholderMessage {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    visible: selector.count === 0
                    text: i18n("No certificates yet: import one from a file or the clipboard, or drop a file here.")
                }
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
