// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtMultimedia 5.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.barquill.scanner 1.0 as Barquill
import org.sanivo.app 1.0

Lattix.Page {
    id: root

    // Made only where a camera is attached: making one sets up the media framework, which can
    // block for seconds while it probes video sinks, only to report that there is no camera.
    readonly property Camera camera: cameras.object
    // Without any camera Qt may report no error, only an unavailable camera.
    readonly property bool cameraUsable: root.camera !== null && root.camera.errorCode === Camera.NoError
                                         && root.camera.availability === Camera.Available

    objectName: "scanPage"
    title: i18n("Scan QR code")
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0

    actions.main: Lattix.Action {
        text: i18n("Light")
        icon.name: checked ? "flashlight-off" : "flashlight-on"
        checkable: true
        checked: root.camera !== null && root.camera.flash.mode === Camera.FlashVideoLight
        visible: root.camera !== null && root.camera.flash.supportedModes.length > 1
        onTriggered: {
            root.camera.flash.mode = root.camera.flash.mode === Camera.FlashVideoLight ? Camera.FlashOff : Camera.FlashVideoLight;
            // Triggering a checkable action sets checked itself; the camera's light decides.
            checked = Qt.binding(() => root.camera !== null && root.camera.flash.mode === Camera.FlashVideoLight);
        }
    }

    // Errors of imports made while the page is shown (a drop, a paste) appear here, over the picture.
    header: Lattix.InlineMessage {
        id: importError

        property string error

        objectName: "scanError"
        type: Lattix.MessageType.Error
        text: i18n("Certificate could not be imported: %1", UiHelper.escaped(error))
        closeButtonText: i18n("Close")
        showCloseButton: true
    }

    Connections {
        target: CertificatesModel

        function onImportError(error) {
            importError.error = error;
            importError.visible = true;
        }
    }

    VideoOutput {
        id: viewFinder

        anchors.fill: parent
        source: root.camera
        filters: [scanner]
        autoOrientation: true
        fillMode: VideoOutput.PreserveAspectCrop
    }

    Barquill.VideoScanner {
        id: scanner

        objectName: "scanner"
        formats: Barquill.Format.QRCode | Barquill.Format.Aztec | Barquill.Format.DataMatrix | Barquill.Format.PDF417
        onResultContentChanged: {
            if (result.hasText && CertificatesModel.importCertificateFromText(result.text))
                applicationWindow().pageStack.goBack();
            if (result.hasBinaryData && CertificatesModel.importCertificateFromData(result.binaryData))
                applicationWindow().pageStack.goBack();
        }
    }

    Instantiator {
        id: cameras

        model: QtMultimedia.availableCameras.length > 0 ? 1 : 0

        Camera {
            focus {
                focusMode: Camera.FocusContinuous
                focusPointMode: Camera.FocusPointCenter
            }
        }
    }

    Rectangle {
        readonly property rect codeRect: viewFinder.mapRectToItem(scanner.result.boundingRect)

        x: codeRect.x
        y: codeRect.y
        width: codeRect.width
        height: codeRect.height
        radius: Lattix.Units.smallSpacing
        color: Qt.rgba(Lattix.Theme.focusColor.r, Lattix.Theme.focusColor.g, Lattix.Theme.focusColor.b, 0.2)
        border.color: Lattix.Theme.focusColor
        border.width: 2
    }

    // Over the picture, on the page's own background.
    Rectangle {
        anchors.fill: parent
        visible: !root.cameraUsable
        color: Lattix.Theme.backgroundColor

        NoCameraOffer {
            anchors.centerIn: parent
            width: parent.width - 4 * Lattix.Units.largeSpacing
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: applicationWindow().pageStack.goBack()
    }
}
