// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.app 1.0

// The signature row of the detail sheets: an icon and the state in words, and who signed.
ColumnLayout {
    id: root

    required property var certificate
    readonly property int state: root.certificate && root.certificate.signatureState !== undefined
                                 ? root.certificate.signatureState : HealthCertificate.UncheckedSignature
    readonly property color stateColor: {
        switch (root.state) {
        case HealthCertificate.ValidSignature:
            return Lattix.Theme.positiveTextColor;
        case HealthCertificate.UnknownSignature:
            return Lattix.Theme.neutralTextColor;
        }
        return Lattix.Theme.negativeTextColor;
    }
    readonly property string stateText: {
        switch (root.state) {
        case HealthCertificate.ValidSignature:
            return i18n("Valid signature");
        case HealthCertificate.UnknownSignature:
            return i18n("Unknown signature (no trusted key for this issuer)");
        }
        return i18n("Invalid signature");
    }

    objectName: "signatureRow"
    visible: root.state !== HealthCertificate.UncheckedSignature && root.state !== HealthCertificate.PendingSignature
    spacing: 0

    RowLayout {
        spacing: Lattix.Units.smallSpacing

        Lattix.Icon {
            objectName: "signature"
            implicitHeight: Lattix.Units.gridUnit
            implicitWidth: Lattix.Units.gridUnit
            source: {
                switch (root.state) {
                case HealthCertificate.ValidSignature:
                    return "dialog-ok";
                case HealthCertificate.UnknownSignature:
                    return "question";
                }
                return "dialog-error-symbolic";
            }
            color: root.stateColor
            title: root.stateText
            Layout.alignment: Qt.AlignTop
        }

        QQC2.Label {
            objectName: "signatureText"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: root.stateColor
            text: root.stateText
            Accessible.ignored: true
            Layout.fillWidth: true
        }
    }

    // Filled in where the signer is known; records of older builds have no such field. A signer trusted only
    // through a list whose publisher cannot be verified never reads like one of a verified list.
    QQC2.Label {
        readonly property string signer: root.certificate && root.certificate.signerName !== undefined
                                         ? root.certificate.signerName : ""
        readonly property bool chosen: root.state === HealthCertificate.ValidSignature && root.certificate
                                       && root.certificate.signerChosen === true

        objectName: "signerName"
        visible: signer !== "" || chosen
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: {
            if (!chosen) {
                return i18n("Signed by %1", UiHelper.isolated(signer));
            }
            return signer === "" ? i18n("From a list you chose to trust")
                                 : i18n("Signed by %1, from a list you chose to trust", UiHelper.isolated(signer));
        }
        Layout.fillWidth: true
    }
}
