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

    // As the tool bar decides to show its actions as icons only.
    readonly property bool narrow: Lattix.Settings.isMobile || width < Lattix.Units.gridUnit * 30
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
    // The detail view and its sheet are made once the view is first shown or swiped towards.
    property bool _detailsWanted: false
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

    function _announce(announcement, row, count) {
        importedMessage.announcement = announcement;
        importedMessage.count = count;
        const shown = row >= 0 ? HolderGroups.rowForSource(row) : -1;
        importedMessage.name = shown >= 0 ? root.entryText(certSelector.textAt(shown), certSelector.valueAt(shown)) : "";
        importedMessage.visible = false;
        _show(importedMessage);
    }

    // Deletes the selected certificate once the dialog is confirmed; the deletion can be undone.
    function _deleteCurrent() {
        _removing = true;
        const removed = CertificatesModel.removeRow(HolderGroups.sourceRow(certSelector.currentIndex));
        _removing = false;
        // The store keeps what was deleted; shown only once the row is gone, as the removal ends any earlier offer.
        if (removed && CertificatesModel.undoRemovalOffered)
            _show(undoMessage);
        deleteWarningDialog.item.close();
    }

    /// How long a message of something done stays, in milliseconds.
    property int messageTimeout: 8000
    // The message shown, or null; one that came while an error was shown, waiting for its close.
    property var _message: null
    property var _held: null

    // An error stays until it is closed; what came meanwhile shows then.
    function _show(message) {
        if (message !== importError && importError.visible) {
            _held = message;
            return;
        }
        _held = null;
        message.visible = true;
    }

    // Showing one message hides the one before.
    function _shown(message) {
        if (message.visible) {
            const previous = _message;
            _message = message;
            if (previous && previous !== message)
                previous.visible = false;
        } else if (_message === message) {
            _message = null;
        }
    }

    function _focusWithin(item) {
        const window = applicationWindow();
        for (let focused = window ? window.activeFocusItem : null; focused; focused = focused.parent) {
            if (focused === item)
                return true;
        }
        return false;
    }

    // Tab goes from the selector down through the page: header, views, tab bar.
    Component.onCompleted: {
        UiHelper.stackBefore(header, contentItem);
        UiHelper.stackAfter(footer, contentItem);
        certSelector.forceActiveFocus(Qt.TabFocusReason);
        _complete = true;
        // A list named at start, added before this page was made.
        if (CertificatesModel.trustListMessage !== "")
            _show(trustListMessage);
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
        },
        Lattix.Action {
            objectName: "exportAction"
            // The menu has them for all certificates; a phone's tool bar has no room for them.
            visible: !root.narrow
            text: i18n("Export as PDF…")
            icon.name: "document-export"
            enabled: root.hasValidCertificate
            onTriggered: applicationWindow().paperCopy(HolderGroups.sourceRow(certSelector.currentIndex), false)
        },
        Lattix.Action {
            objectName: "printAction"
            visible: !root.narrow
            text: i18n("Print…")
            icon.name: "document-print"
            enabled: root.hasValidCertificate
            shortcutText: UiHelper.shortcutText(StandardKey.Print)
            onTriggered: applicationWindow().paperCopy(HolderGroups.sourceRow(certSelector.currentIndex), true)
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
                    // Marks stacked on a letter draw far beyond the line: never over the tool bar.
                    clip: true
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
                        clip: true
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
            root._show(importError);
        }

        function onImportAnnounced(announcement, row, count, failed) {
            // The error of a file that failed stays; the list shows what came in.
            if (failed > 0 || announcement === CertificatesModel.TrustListsAdded)
                return;
            root._announce(announcement, row, count);
        }

        function onTrustListAdded(message) {
            trustListMessage.visible = false;
            root._show(trustListMessage);
        }

        // The store offers an undo until the next change of the list.
        function onUndoRemovalChanged() {
            if (CertificatesModel.undoRemovalOffered)
                return;
            undoMessage.visible = false;
            if (root._held === undoMessage)
                root._held = null;
        }

        function onRowsRemoved() {
            importedMessage.visible = false;
            if (root._held === importedMessage)
                root._held = null;
        }
    }

    // One message at a time, laid over the top of the page's content so that it never takes room
    // from the code: beside the code over its texts, else across the page.
    Column {
        id: messages

        objectName: "messages"
        anchors.left: parent.left
        anchors.top: parent.top
        z: 1
        width: root.hasValidCertificate && swipeView.currentIndex === 0 ? codeView.messageWidth : parent.width
        spacing: Lattix.Units.smallSpacing

        Lattix.InlineMessage {
            id: importedMessage

            property int announcement: CertificatesModel.Imported
            property int count: 0
            property string name

            objectName: "importedMessage"
            hoverEnabled: true
            width: parent.width
            type: announcement === CertificatesModel.AlreadyStored ? Lattix.MessageType.Information : Lattix.MessageType.Positive
            text: UiHelper.escaped(CertificatesModel.announcementText(announcement, count, name))
            closeButtonText: i18n("Close")
            showCloseButton: true
            onVisibleChanged: root._shown(this)
        }

        Lattix.InlineMessage {
            id: undoMessage

            objectName: "undoMessage"
            hoverEnabled: true
            width: parent.width
            type: Lattix.MessageType.Information
            text: CertificatesModel.undoRemovalOffered ? i18n("Deleted: %1", UiHelper.escaped(UiHelper.isolatedWithin(CertificatesModel.removedText, CertificatesModel.removedName))) : ""
            closeButtonText: i18n("Close")
            showCloseButton: true
            onVisibleChanged: {
                // Closed, or put aside by another message: the offer ends with it.
                if (!visible)
                    CertificatesModel.dismissUndoRemoval();
                root._shown(this);
            }
            actions: [
                Lattix.Action {
                    objectName: "undoAction"
                    text: i18n("Undo")
                    icon.name: "edit-undo"
                    onTriggered: {
                        CertificatesModel.undoRemoval();
                        undoMessage.visible = false;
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
            hoverEnabled: true
            width: parent.width
            type: Lattix.MessageType.Error
            // The banner renders markup, and the message may carry a file name.
            text: fromRemoval ? UiHelper.escaped(error) : i18n("Certificate could not be imported: %1", UiHelper.escaped(error))
            closeButtonText: i18n("Close")
            showCloseButton: true
            onVisibleChanged: {
                root._shown(this);
                if (!visible && root._held)
                    root._show(root._held);
            }
        }

        Lattix.InlineMessage {
            id: trustListMessage

            objectName: "trustListMessage"
            hoverEnabled: true
            width: parent.width
            type: Lattix.MessageType.Positive
            text: UiHelper.escaped(CertificatesModel.trustListMessage)
            closeButtonText: i18n("Close")
            showCloseButton: true
            onVisibleChanged: root._shown(this)
        }

        // A document being read; the window stays usable meanwhile.
        Item {
            objectName: "importProgress"
            width: parent.width
            height: visible ? readingRow.implicitHeight + 2 * Lattix.Units.smallSpacing : 0
            visible: CertificatesModel.importing

            Rectangle {
                anchors.fill: parent
                color: Lattix.Theme.backgroundColor
            }

            // Made while a document is read.
            Loader {
                id: readingRow

                anchors.centerIn: parent
                active: parent.visible

                source: "ImportProgressRow.qml"
            }
        }

        // What is done goes by itself; an error stays until it is closed. The pointer or the
        // focus on a message holds it.
        Timer {
            interval: root.messageTimeout
            running: root._message !== null && root._message !== importError && !root._message.hovered
                     && !root._focusWithin(root._message)
            onTriggered: {
                if (root._message)
                    root._message.visible = false;
            }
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
            id: codeView

            certificate: certSelector.currentValue
            messageHeight: messages.height
            implicitWidth: swipeView.width
            LayoutMirroring.enabled: root.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
        }

        // Made once it is first shown or swiped towards, like its sheet.
        Loader {
            active: root._detailsWanted

            sourceComponent: Lattix.ScrollablePage {
                id: detailPage

                padding: Lattix.Units.largeSpacing
                topPadding: Lattix.Units.largeSpacing + messages.height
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
                    readonly property string sheet: root._detailsSheet
                    property string _made

                    function showSheet() {
                        if (sheet === _made)
                            return;
                        _made = sheet;
                        setSource(sheet, sheet ? {
                                "certificate": Qt.binding(() => certSelector.currentValue)
                            } : {});
                    }

                    Component.onCompleted: showSheet()
                    onSheetChanged: showSheet()
                }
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
