// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import QtQml.Models 2.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

// What the three detail sheets share: the form, the person's rows first and the certificate's
// last. A form lays out its own children only, so a sheet gives the rows of its kind as an
// ObjectModel, which a Repeater places between them.
ColumnLayout {
    id: root

    required property var certificate
    /// The rows of the sheet's kind, under the person's.
    property ObjectModel sectionRows
    /// Whether "Identifier:" is shown when the certificate has none (default: false).
    property bool identifierAlwaysShown: false
    // Judged when the sheet is made and whenever the certificate changes, not as time passes.
    property date now: UiHelper.now()

    function isValid(d) {
        return d !== undefined && d !== null && !isNaN(d.getTime());
    }

    // The short date of the certificate's field @p name, four-digit years in every locale: a checker
    // compares them with an ID.
    function shortDate(name) {
        return CertificatePresentation.shortDate(root.certificate, name);
    }

    function shortDateTime(d) {
        return isValid(d) ? d.toLocaleString(Qt.locale(), UiHelper.shortDateTimeFormat()) : "";
    }

    function openLink(link) {
        if (UiHelper.isWebUrl(link))
            Qt.openUrlExternally(link);
    }

    onCertificateChanged: now = UiHelper.now()

    Lattix.FormLayout {
        Lattix.Separator {
            objectName: "personSection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Person")
        }

        QQC2.Label {
            objectName: "name"
            Lattix.FormData.label: i18n("Name:")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            text: UiHelper.isolated(root.certificate.name)
        }

        QQC2.Label {
            objectName: "dateOfBirth"
            Lattix.FormData.label: i18n("Date of birth:")
            textFormat: Text.PlainText
            text: root.shortDate("dateOfBirth")
            visible: root.isValid(root.certificate.dateOfBirth)
        }

        Repeater {
            model: root.sectionRows
        }

        Lattix.Separator {
            objectName: "certificateSection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Certificate")
        }

        QQC2.Label {
            objectName: "issuer"
            Lattix.FormData.label: i18n("Issuer:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.certificateIssuer)
            visible: root.certificate.certificateIssuer !== ""
        }

        QQC2.Label {
            objectName: "identifier"
            Lattix.FormData.label: i18n("Identifier:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.certificateId)
            visible: root.identifierAlwaysShown || root.certificate.certificateId !== ""
            wrapMode: Text.WrapAtWordBoundaryOrAnywhere
        }

        QQC2.Label {
            objectName: "issued"
            Lattix.FormData.label: i18n("Issued:")
            textFormat: Text.PlainText
            text: root.shortDateTime(root.certificate.certificateIssueDate)
            visible: root.isValid(root.certificate.certificateIssueDate)
        }

        QQC2.Label {
            objectName: "expires"
            Lattix.FormData.label: i18n("Expires:")
            textFormat: Text.PlainText
            text: root.shortDateTime(root.certificate.certificateExpiryDate)
            visible: root.isValid(root.certificate.certificateExpiryDate)
            color: CertificatePresentation.isCertificateExpired(root.certificate, root.now) ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor
        }

        SignatureRow {
            Lattix.FormData.label: i18n("Signature:")
            certificate: root.certificate
        }
    }
}
