// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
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
    // The detail sheet is made once the detail view is first shown or swiped towards.
    property bool _detailsWanted: false
    // The certificate last deleted, while its deletion can be undone.
    property var _deleted: null
    // While the store removes a row: an error then is the removal's.
    property bool _removing: false
    // Set once the page is made: until then the selector has not yet counted the store's rows.
    property bool _complete: false
    // The person whose certificate is shown.
    readonly property int _person: HolderGroups.personCount > 0 ? HolderGroups.personOfSource(CertificateSelection.currentIndex) : -1

    // A selector entry: the holder's name isolated inside the store's text, expired ones marked.
    function entryText(text, certificate) {
        if (!certificate)
            return UiHelper.isolated(text);
        const entry = UiHelper.isolatedWithin(text, certificate.name);
        return CertificatePresentation.isExpired(certificate) ? i18n("%1 (expired)", entry) : entry;
    }

    // The window's own import actions, offered again on the empty page.
    function triggerImport(index) {
        const window = applicationWindow();
        if (window && window.globalDrawer)
            window.globalDrawer.actions[index].trigger();
    }

    // Deletes the selected certificate once the dialog is confirmed; the deletion can be undone.
    function _deleteCurrent() {
        const deleted = {
            "rawData": certSelector.currentValue.rawData,
            "text": certSelector.currentText,
            "name": certSelector.currentValue.name
        };
        _removing = true;
        const removed = CertificatesModel.removeRow(HolderGroups.sourceRow(certSelector.currentIndex));
        _removing = false;
        if (removed) {
            // Shown only once the row is gone: the removal ends any earlier offer.
            _deleted = deleted;
            undoMessage.visible = true;
        }
        deleteWarningDialog.item.close();
    }

    // Tab goes from the selector down through the page: header, views, tab bar.
    Component.onCompleted: {
        UiHelper.stackBefore(header, contentItem);
        UiHelper.stackAfter(footer, contentItem);
        certSelector.forceActiveFocus(Qt.TabFocusReason);
        _complete = true;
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
                if (!deleteWarningDialog.active) {
                    deleteWarningDialog.setSource("DeleteCertificateDialog.qml", {
                            "entryText": Qt.binding(() => certSelector.currentText),
                            "holderName": Qt.binding(() => root.hasValidCertificate ? certSelector.currentValue.name : "")
                        });
                    deleteWarningDialog.active = true;
                }
                deleteWarningDialog.item.open();
            }
        },
        Lattix.Action {
            id: presentAction

            text: i18n("Show to checker")
            icon.name: "view-fullscreen"
            enabled: root.hasValidCertificate
            onTriggered: applicationWindow().startPresentation()
        }
    ]

    // Made when first opened.
    Loader {
        id: deleteWarningDialog

        active: false
        onLoaded: item.deleteConfirmed.connect(root._deleteCurrent)
    }

    header: Column {
        spacing: 0

        Lattix.InlineMessage {
            id: importedMessage

            property string name

            objectName: "importedMessage"
            width: parent.width
            type: Lattix.MessageType.Positive
            text: i18n("Imported: %1", UiHelper.escaped(name))
            closeButtonText: i18n("Close")
            showCloseButton: true
        }

        Lattix.InlineMessage {
            id: undoMessage

            objectName: "undoMessage"
            width: parent.width
            type: Lattix.MessageType.Information
            text: root._deleted ? i18n("Deleted: %1", UiHelper.escaped(UiHelper.isolatedWithin(root._deleted.text, root._deleted.name))) : ""
            closeButtonText: i18n("Close")
            showCloseButton: true
            onVisibleChanged: {
                if (!visible)
                    root._deleted = null;
            }
            actions: [
                Lattix.Action {
                    objectName: "undoAction"
                    text: i18n("Undo")
                    icon.name: "edit-undo"
                    onTriggered: {
                        const payload = root._deleted ? root._deleted.rawData : null;
                        undoMessage.visible = false;
                        if (payload)
                            CertificatesModel.importCertificateFromData(payload);
                    }
                }
            ]
        }

        Lattix.InlineMessage {
            id: importError

            property string error
            // A deletion that could not be stored says so itself; it is no failed import.
            property bool fromRemoval: false

            objectName: "errorMessage"
            width: parent.width
            type: Lattix.MessageType.Error
            // The banner renders markup, and the message may carry a file name.
            text: fromRemoval ? UiHelper.escaped(error) : i18n("Certificate could not be imported: %1", UiHelper.escaped(error))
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

            // Made while a document is read.
            Loader {
                id: readingRow

                anchors.centerIn: parent
                active: parent.visible

                source: "ImportProgressRow.qml"
            }
        }

        // Holds the selector's margins, which a column does not give.
        Item {
            width: parent.width
            height: Math.max(certSelector.implicitHeight, Lattix.Units.touchTarget) + 2 * Lattix.Units.largeSpacing
            visible: certSelector.count > 0

            QQC2.ComboBox {
                id: certSelector

                objectName: "certSelector"
                anchors.fill: parent
                anchors.margins: Lattix.Units.largeSpacing
                model: HolderGroups
                valueRole: "certificate"
                textRole: "display"
                visible: count > 0
                displayText: root.entryText(currentText, currentValue)
                Accessible.name: i18n("Saved certificates")
                // Which certificate is shown is decided beside the store; the selector shows it and
                // hands on the user's choice, once its own start (the first row) is past.
                property bool _started: false
                // The last certificate row chosen: a key that lands on a heading goes on past it.
                property int _shownIndex: -1

                // Once the people have caught up with the store too.
                function showSelected() {
                    if (HolderGroups.isUpdating())
                        return;
                    currentIndex = HolderGroups.rowForSource(CertificateSelection.currentIndex);
                    _shownIndex = currentIndex;
                }

                Component.onCompleted: {
                    showSelected();
                    _started = true;
                }
                onCurrentIndexChanged: {
                    if (!_started || HolderGroups.isUpdating())
                        return;
                    if (HolderGroups.isHeading(currentIndex)) {
                        const next = currentIndex + (currentIndex > _shownIndex ? 1 : -1);
                        currentIndex = next >= 0 && next < count && !HolderGroups.isHeading(next) ? next : _shownIndex;
                        return;
                    }
                    _shownIndex = currentIndex;
                    const row = HolderGroups.sourceRow(currentIndex);
                    if (row !== CertificateSelection.currentIndex)
                        CertificateSelection.currentIndex = row;
                }

                // Elided, never wider than the window.
                contentItem: QQC2.Label {
                    objectName: "selectorText"
                    leftPadding: Lattix.Units.smallSpacing
                    rightPadding: certSelector.indicator ? certSelector.indicator.width : 0
                    text: certSelector.displayText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: Lattix.Theme.textColor
                }

                // The style's entries would render markup in a holder's name.
                // A person's heading is not chosen.
                delegate: QQC2.ItemDelegate {
                    width: ListView.view ? ListView.view.width : implicitWidth
                    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, implicitContentHeight + topPadding + bottomPadding, Lattix.Units.touchTarget)
                    highlighted: certSelector.highlightedIndex === index && !model.heading
                    enabled: !model.heading
                    text: model.heading ? UiHelper.isolatedWithin(model.display, model.personName) : root.entryText(model.display, model.certificate)
                    Accessible.name: text

                    contentItem: QQC2.Label {
                        objectName: model.heading ? "selectorHeading" : "selectorEntry"
                        text: parent.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        font.bold: model.heading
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

    Connections {
        target: CertificateSelection

        function onCurrentIndexChanged() {
            certSelector.showSelected();
        }
    }

    // The rows of people move around the selected certificate.
    Connections {
        target: HolderGroups

        function onPersonsChanged() {
            certSelector.showSelected();
        }
    }

    Connections {
        target: swipeView.contentItem

        function onMovingChanged() {
            if (swipeView.contentItem.moving)
                root._detailsWanted = true;
        }
    }

    Connections {
        target: CertificatesModel

        function onImportError(error) {
            importError.fromRemoval = root._removing;
            importError.error = error;
            importError.visible = true;
        }

        function onCertificateImported(row) {
            const shown = HolderGroups.rowForSource(row);
            importedMessage.name = root.entryText(certSelector.textAt(shown), certSelector.valueAt(shown));
            importedMessage.visible = true;
        }

        function onTrustListAdded(message) {
            trustListMessage.visible = true;
        }

        // An undo is offered until the next change of the list.
        function onRowsInserted() {
            undoMessage.visible = false;
        }

        function onRowsRemoved() {
            undoMessage.visible = false;
            importedMessage.visible = false;
        }
    }

    QQC2.SwipeView {
        id: swipeView

        objectName: "swipeView"
        anchors.fill: parent
        // The tab bar and Ctrl+1/Ctrl+2 switch the views from the keyboard.
        focusPolicy: Qt.NoFocus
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
            header: PersonHeader {
                person: root._person
                current: swipeView.currentIndex === 1
            }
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

    // The empty page, made while no certificate is stored.
    Loader {
        anchors.centerIn: swipeView
        width: root.width - Lattix.Units.largeSpacing * 4
        active: root._complete && certSelector.count === 0
        visible: active
        source: "EmptyPage.qml"
        onLoaded: item.importRequested.connect(root.triggerImport)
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

    // Keys of the page rest while the window shows a certificate to a checker.
    readonly property bool _presenting: {
        const window = applicationWindow();
        return !!window && window.presenting === true;
    }

    Shortcut {
        sequences: [StandardKey.Delete]
        enabled: deleteAction.enabled && root.visible && !root._presenting
        onActivated: deleteAction.trigger()
    }

    Shortcut {
        sequence: "Ctrl+1"
        enabled: root.hasValidCertificate && root.visible && !root._presenting
        onActivated: swipeView.currentIndex = 0
    }

    Shortcut {
        sequence: "Ctrl+2"
        enabled: root.hasValidCertificate && root.visible && !root._presenting
        onActivated: swipeView.currentIndex = 1
    }
}
