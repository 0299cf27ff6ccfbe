import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import Qt.labs.settings 1.0 as Labs
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0

Lattix.Page {
    id: root

    readonly property bool hasValidCertificate: {
        if (certSelector.count === 0 || !certSelector.currentValue)
            return false;
        const type = certSelector.currentValue.type;
        return type === HealthCertificate.Vaccination || type === HealthCertificate.Test
            || type === HealthCertificate.Recovery;
    }
    // The sheet's document, loaded when it is first shown.
    readonly property string _detailsSheet: {
        if (!hasValidCertificate)
            return "";
        switch (certSelector.currentValue.type) {
        case HealthCertificate.Vaccination:
            return "VaccinationDetailsSheet.qml";
        case HealthCertificate.Test:
            return "TestDetailsSheet.qml";
        case HealthCertificate.Recovery:
            return "RecoveryDetailsSheet.qml";
        }
        return "";
    }
    // A row to select once the combo box has seen the rows just inserted.
    property int _pendingSelection: -1
    // The detail sheet is made once the detail view is first shown or swiped towards.
    property bool _detailsWanted: false

    on_PendingSelectionChanged: {
        if (_pendingSelection >= 0)
            Qt.callLater(() => {
                certSelector.currentIndex = _pendingSelection;
                _pendingSelection = -1;
            });
    }

    title: Lattix.Settings.isMobile ? i18n("Your certificates") : ""
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    actions.contextualActions: [
        Lattix.Action {
            id: deleteAction

            text: i18n("Delete")
            icon.name: "edit-delete"
            enabled: root.hasValidCertificate
            onTriggered: {
                deleteWarningDialog.active = true;
                deleteWarningDialog.item.open();
            }
        }
    ]

    // Made when first opened.
    Loader {
        id: deleteWarningDialog

        active: false

        sourceComponent: Lattix.PromptDialog {
            objectName: "deleteWarningDialog"
            title: i18n("Delete Certificate")
            subtitle: i18n("Do you really want to delete this certificate?")
            standardButtons: QQC2.Dialog.Cancel
            customFooterActions: [
                Lattix.Action {
                    text: i18n("Delete")
                    icon.name: "edit-delete"
                    onTriggered: {
                        CertificatesModel.removeRow(certSelector.currentIndex);
                        deleteWarningDialog.item.close();
                    }
                }
            ]
        }
    }

    header: Column {
        spacing: 0

        Lattix.InlineMessage {
            id: importError

            property string error

            objectName: "errorMessage"
            width: parent.width
            type: Lattix.MessageType.Error
            // The banner renders markup, and the message may carry a file name.
            text: i18n("Certificate could not be imported: %1", UiHelper.escaped(error))
            closeButtonText: i18n("Close")
            showCloseButton: true
        }

        Lattix.InlineMessage {
            id: trustListMessage

            objectName: "trustListMessage"
            width: parent.width
            type: Lattix.MessageType.Positive
            // A list added at start, before this page was there.
            visible: CertificatesModel.trustListMessage !== ""
            text: UiHelper.escaped(CertificatesModel.trustListMessage)
            closeButtonText: i18n("Close")
            showCloseButton: true
        }

        // A document being read; the window stays usable meanwhile.
        Item {
            objectName: "importProgress"
            width: parent.width
            height: visible ? readingRow.implicitHeight + 2 * Lattix.Units.smallSpacing : 0
            visible: CertificatesModel.importing

            Row {
                id: readingRow

                anchors.centerIn: parent
                spacing: Lattix.Units.largeSpacing

                QQC2.BusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    running: CertificatesModel.importing
                    height: cancelReading.implicitHeight
                    width: height
                }
                QQC2.Label {
                    objectName: "importProgressText"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: i18n("Reading %1…", CertificatesModel.importingFile)
                }
                QQC2.Button {
                    id: cancelReading

                    objectName: "cancelImportButton"
                    text: i18n("Cancel")
                    onClicked: CertificatesModel.cancelImport()
                }
            }
        }

        // Holds the selector's margins, which a column does not give.
        Item {
            width: parent.width
            height: certSelector.implicitHeight + 2 * Lattix.Units.largeSpacing
            visible: certSelector.count > 0

            QQC2.ComboBox {
                id: certSelector

                objectName: "certSelector"
                anchors.fill: parent
                anchors.margins: Lattix.Units.largeSpacing
                model: CertificatesModel
                valueRole: "certificate"
                textRole: "display"
                visible: count > 0
                Accessible.name: i18n("Saved certificates")

                // The style's entries would render markup in a holder's name.
                delegate: QQC2.ItemDelegate {
                    width: ListView.view ? ListView.view.width : implicitWidth
                    highlighted: certSelector.highlightedIndex === index
                    text: model.display
                    Accessible.name: text

                    contentItem: QQC2.Label {
                        objectName: "selectorEntry"
                        text: parent.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        color: parent.highlighted ? Lattix.Theme.highlightedTextColor : Lattix.Theme.textColor
                    }
                }
            }
        }

        Lattix.Separator {
            width: parent.width
            visible: certSelector.visible
        }
    }

    Labs.Settings {
        property alias currentCertificateIndex: certSelector.currentIndex
    }

    Connections {
        target: swipeView.contentItem

        function onMovingChanged() {
            if (swipeView.contentItem.moving)
                root._detailsWanted = true;
        }
    }

    Connections {
        property bool hadSelection: true

        target: CertificatesModel

        function onImportError(error) {
            importError.error = error;
            importError.visible = true;
        }

        function onTrustListAdded(message) {
            trustListMessage.visible = true;
        }

        // The combo box selects nothing by itself when rows arrive while it has no selection,
        // so the certificate just added would stay hidden.
        function onRowsAboutToBeInserted(parent, first, last) {
            hadSelection = !!certSelector.currentValue;
        }

        function onRowsInserted(parent, first, last) {
            if (!hadSelection)
                root._pendingSelection = first;
        }
    }





    QQC2.SwipeView {
        id: swipeView

        objectName: "swipeView"
        anchors.fill: parent
        visible: root.hasValidCertificate
        // A mirrored list starts on the wrong page: the pages keep their order, their contents mirror.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        onCurrentIndexChanged: {
            if (currentIndex === 1)
                root._detailsWanted = true;
        }

        CertificateDelegate {
            certificate: certSelector.currentValue
            implicitWidth: swipeView.width
            LayoutMirroring.enabled: root.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
        }

        Lattix.ScrollablePage {
            id: detailPage

            padding: Lattix.Units.largeSpacing
            LayoutMirroring.enabled: root.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true

            Loader {
                id: loader

                objectName: "loader"
                width: detailPage.flickable.width
                // A new sheet only when the kind changes; it follows the selection.
                readonly property string sheet: root._detailsWanted ? root._detailsSheet : ""

                onSheetChanged: setSource(sheet, sheet ? {
                        "certificate": Qt.binding(() => certSelector.currentValue)
                    } : {})
            }
        }
    }

    Lattix.PlaceholderMessage {
        objectName: "placeholder"
        anchors.centerIn: swipeView
        width: root.width - Lattix.Units.largeSpacing * 4
        visible: certSelector.count === 0
        text: i18n("No certificates saved")
    }

    footer: Lattix.NavigationTabBar {
        visible: root.hasValidCertificate
        actions: [
            Lattix.Action {
                text: i18n("Certificate")
                icon.name: "view-barcode-qr"
                checked: swipeView.currentIndex === 0
                onTriggered: swipeView.currentIndex = 0
            },
            Lattix.Action {
                text: i18n("Detail")
                icon.name: "view-list-details"
                checked: swipeView.currentIndex === 1
                onTriggered: swipeView.currentIndex = 1
            }
        ]
    }

    Shortcut {
        sequences: [StandardKey.Delete]
        enabled: deleteAction.enabled && root.visible
        onActivated: deleteAction.trigger()
    }

    Shortcut {
        sequence: "Ctrl+1"
        enabled: root.hasValidCertificate && root.visible
        onActivated: swipeView.currentIndex = 0
    }

    Shortcut {
        sequence: "Ctrl+2"
        enabled: root.hasValidCertificate && root.visible
        onActivated: swipeView.currentIndex = 1
    }
}
