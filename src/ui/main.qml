// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

Lattix.ApplicationWindow {
    id: root

    // Showing the selected certificate to a checker, full screen; asked for by F11, a double
    // click on the code or the page's action. Without a window manager the visibility never
    // confirms the full screen.
    property bool presenting: false
    // What the window showed before it went full screen.
    property int _visibilityBeforeFullScreen: Window.Windowed
    property bool _sawFullScreen: false
    // Made on the first push: only the scan page loads the camera's modules. Without them
    // (no Qt Multimedia, no scanner) the page says there is no camera.
    property Component scanBarcodePage: null

    function startPresentation() {
        if (presenting || !CertificateSelection.current || pageStack.depth > 1)
            return;
        _visibilityBeforeFullScreen = visibility === Window.Maximized ? Window.Maximized : Window.Windowed;
        presenting = true;
        showFullScreen();
    }

    function stopPresentation() {
        if (!presenting)
            return;
        presenting = false;
        visibility = _visibilityBeforeFullScreen;
    }

    // The previous (-1) or next (1) certificate, shown without leaving; reading direction counts.
    // Beside within the person shown; right to left, Left goes on.
    function presentNext(step) {
        CertificateSelection.currentIndex = HolderGroups.nextInPerson(CertificateSelection.currentIndex, LayoutMirroring.enabled ? -step : step);
    }

    function togglePresentation() {
        if (presenting)
            stopPresentation();
        else
            startPresentation();
    }

    // Pasting into a text field must not import the clipboard as well.
    function textFieldHasFocus() {
        const item = activeFocusItem;
        return item !== null && (item instanceof TextInput || item instanceof TextEdit);
    }

    function pushScanPage() {
        const current = applicationWindow().pageStack.currentItem;
        if (current && (current.objectName === "scanPage" || current.objectName === "noScannerPage"))
            return;
        if (!scanBarcodePage) {
            scanBarcodePage = Qt.createComponent("ScanBarcodePage.qml");
            if (scanBarcodePage.status === Component.Error)
                console.warn(scanBarcodePage.errorString());
        }
        applicationWindow().pageStack.push(scanBarcodePage.status === Component.Ready ? scanBarcodePage : "NoScannerPage.qml");
    }

    // A paper copy of the certificate of row, or of all of them for -1: its layout first.
    function paperCopy(row, printing) {
        if (!CertificateSelection.current)
            return;
        if (!paperCopyDialog.active) {
            paperCopyDialog.active = true;
            paperCopyDialog.item.layoutChosen.connect(root._layoutChosen);
        }
        paperCopyDialog.item.row = row;
        paperCopyDialog.item.printing = printing;
        paperCopyDialog.item.open();
    }

    function _layoutChosen(row, printing, layout) {
        if (printing) {
            CertificateCopies.print(row, layout);
            return;
        }
        _saveFile(CertificateCopies.proposedPdfName(row), [i18n("PDF documents (*.pdf)")], "pdf", url => CertificateCopies.exportPdf(url, row, layout), path => i18n("Exported to %1", path));
    }

    function backUp() {
        if (!CertificateCopies.canBackUp) {
            _showCopiesMessage(CertificateCopies.backUpUnavailableReason, Lattix.MessageType.Information);
            return;
        }
        _saveFile(CertificateCopies.proposedBackupName(), [i18n("Sanivo backups (*.sanivo-backup)")], "sanivo-backup", url => CertificateCopies.backUp(url), path => i18n("Backed up to %1", path));
    }

    function _saveFile(name, filters, suffix, write, doneText) {
        if (!saveFileDialog.active)
            saveFileDialog.active = true;
        const dialog = saveFileDialog.item;
        dialog.proposedName = name;
        dialog.nameFilters = filters;
        dialog.defaultSuffix = suffix;
        dialog.write = write;
        dialog.doneText = doneText;
        dialog.open();
    }

    function _saved() {
        const dialog = saveFileDialog.item;
        const error = dialog.write(dialog.currentFile);
        if (error)
            _showCopiesMessage(error, Lattix.MessageType.Error);
        else
            _showCopiesMessage(dialog.doneText(UiHelper.isolated(CertificateCopies.localFile(dialog.currentFile))), Lattix.MessageType.Positive);
    }

    function _showCopiesMessage(text, type) {
        copiesMessage.active = true;
        const message = copiesMessage.item;
        message.text = UiHelper.escaped(text);
        message.type = type;
        message.visible = true;
    }

    // Left full screen by the window manager's own means.
    onVisibilityChanged: {
        if (_sawFullScreen && visibility !== Window.FullScreen)
            presenting = false;
        _sawFullScreen = visibility === Window.FullScreen;
    }
    onPresentingChanged: {
        if (presenting)
            ScreenBrightness.raise();
        else
            ScreenBrightness.restore();
    }
    // Right to left wherever the locale reads so, the controls' own mirroring included.
    LayoutMirroring.enabled: Qt.locale().textDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true
    title: i18n("Your Certificates")
    backButtonText: i18n("Back")
    menuButtonText: i18n("Menu")
    // Never more than a phone's width, whatever the font.
    minimumWidth: Math.min(360, Lattix.Units.gridUnit * 20)
    minimumHeight: Lattix.Units.gridUnit * 20
    pageStack.initialPage: "CertificatesPage.qml"
    pageStack.globalToolBar.toolbarActionAlignment: Qt.AlignLeft

    globalDrawer: Lattix.GlobalDrawer {
        isMenu: true
        actions: [
            Lattix.Action {
                id: importFileAction

                text: i18n("Import from file")
                icon.name: "folder-open"
                onTriggered: {
                    fileDialog.active = true;
                    fileDialog.item.open();
                }
                shortcutText: UiHelper.shortcutText(StandardKey.Open)
            },
            Lattix.Action {
                id: importClipboardAction

                text: i18n("Import from clipboard")
                icon.name: "edit-paste"
                shortcutText: UiHelper.shortcutText(StandardKey.Paste)
                onTriggered: CertificatesModel.importCertificateFromClipboard()
            },
            Lattix.Action {
                text: i18n("Scan QR code")
                icon.name: "view-barcode-qr"
                // One scan page at a time.
                onTriggered: root.pushScanPage()
            },
            Lattix.Action {
                text: i18n("Trust lists")
                icon.name: "security-high"
                onTriggered: applicationWindow().pageStack.push("TrustListsPage.qml")
            },
            Lattix.Action {
                objectName: "exportAllAction"
                text: i18n("Export as PDF…")
                icon.name: "document-export"
                enabled: !!CertificateSelection.current
                onTriggered: root.paperCopy(-1, false)
            },
            Lattix.Action {
                objectName: "printAllAction"
                text: i18n("Print…")
                icon.name: "document-print"
                enabled: !!CertificateSelection.current
                onTriggered: root.paperCopy(-1, true)
            },
            Lattix.Action {
                objectName: "backUpAction"
                text: i18n("Back up…")
                icon.name: "document-save"
                tooltip: CertificateCopies.canBackUp ? text : CertificateCopies.backUpUnavailableReason
                onTriggered: root.backUp()
            },
            Lattix.Action {
                objectName: "restoreAction"
                text: i18n("Restore…")
                icon.name: "document-open"
                onTriggered: {
                    restoreFileDialog.active = true;
                    restoreFileDialog.item.open();
                }
            }
        ]
    }

    // Made when first opened.
    Loader {
        id: paperCopyDialog

        active: false
        source: "PaperCopyDialog.qml"
    }

    // A document of its own, so that Qt Labs Platform loads only once a dialog opens.
    Loader {
        id: saveFileDialog

        active: false
        source: "SaveFileDialog.qml"
        onLoaded: item.accepted.connect(root._saved)
    }

    Loader {
        id: restoreFileDialog

        active: false
        source: "RestoreFileDialog.qml"
    }

    // What an export, a backup or a restore came to; made when first needed.
    Loader {
        id: copiesMessage

        active: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 100

        sourceComponent: Lattix.InlineMessage {
            objectName: "copiesMessage"
            closeButtonText: i18n("Close")
            showCloseButton: true
        }
    }

    Connections {
        target: CertificatesModel

        function onBackupRestored(message) {
            root._showCopiesMessage(message, Lattix.MessageType.Positive);
        }
    }

    // Made when first opened.
    Loader {
        id: fileDialog

        active: false
        source: "ImportFileDialog.qml"
        onLoaded: item.window = root
    }

    DropArea {
        anchors.fill: parent
        onEntered: {
            if (!drag.hasUrls)
                drag.accepted = false;
        }
        onDropped: {
            for (let i = 0; i < drop.urls.length; ++i)
                CertificatesModel.importCertificate(drop.urls[i]);
        }
    }

    Binding {
        target: root.header
        property: "visible"
        value: !root.presenting
    }

    // Only the code, the name, the date of birth and the state, black on white.
    Loader {
        objectName: "presentation"
        anchors.fill: parent
        z: 1000
        active: root.presenting
        visible: active

        sourceComponent: Rectangle {
            color: "white"

            CertificateDelegate {
                anchors.fill: parent
                // Its size is the window's, not what its contents would like.
                implicitWidth: parent.width
                implicitHeight: parent.height
                presenting: true
                certificate: CertificateSelection.current
            }

            // A click ends it; a horizontal swipe goes to the certificate beside.
            MouseArea {
                property real _pressedAt: 0

                anchors.fill: parent
                onPressed: _pressedAt = mouse.x
                onReleased: {
                    const moved = mouse.x - _pressedAt;
                    if (Math.abs(moved) >= Lattix.Units.gridUnit * 3)
                        root.presentNext(moved < 0 ? 1 : -1);
                    else
                        root.stopPresentation();
                }
            }
        }
    }

    Shortcut {
        sequences: ["Escape", StandardKey.Back, "Back"]
        enabled: root.presenting
        onActivated: root.stopPresentation()
    }

    Shortcut {
        sequence: "Left"
        enabled: root.presenting
        onActivated: root.presentNext(-1)
    }

    Shortcut {
        sequence: "Right"
        enabled: root.presenting
        onActivated: root.presentNext(1)
    }

    Shortcut {
        sequences: [StandardKey.Open]
        onActivated: importFileAction.trigger()
    }

    Shortcut {
        sequences: [StandardKey.Paste]
        enabled: !root.textFieldHasFocus()
        onActivated: importClipboardAction.trigger()
    }

    Shortcut {
        sequence: "F11"
        onActivated: root.togglePresentation()
    }

    Shortcut {
        sequences: [StandardKey.Print]
        enabled: !root.presenting && !!CertificateSelection.current
        onActivated: root.paperCopy(CertificateSelection.currentIndex, true)
    }

    // Shown to a checker, Page Up and Page Down go to the next person.
    Shortcut {
        sequences: [StandardKey.MoveToNextPage]
        enabled: root.presenting
        onActivated: CertificateSelection.currentIndex = HolderGroups.nextPerson(CertificateSelection.currentIndex, 1)
    }

    Shortcut {
        sequences: [StandardKey.MoveToPreviousPage]
        enabled: root.presenting
        onActivated: CertificateSelection.currentIndex = HolderGroups.nextPerson(CertificateSelection.currentIndex, -1)
    }
}
