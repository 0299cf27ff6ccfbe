// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.localedata 1.0
import org.sanivo.app 1.0

ColumnLayout {
    id: root

    required property var certificate
    // Judged when the sheet is made and whenever the certificate changes, not as time passes.
    property date now: UiHelper.now()

    function isValid(d) {
        return d !== undefined && d !== null && !isNaN(d.getTime());
    }

    function shortDate(d) {
        // Four-digit years in every locale: a checker compares them with an ID.
        return isValid(d) ? d.toLocaleDateString(Qt.locale(), UiHelper.shortDateFormat()) : "";
    }

    function shortDateTime(d) {
        return isValid(d) ? d.toLocaleString(Qt.locale(), UiHelper.shortDateTimeFormat()) : "";
    }

    // Without a font for flags they would be two empty boxes.
    function countryText(code) {
        const country = Country.fromAlpha2(code);
        if (!UiHelper.hasFlagFont())
            return UiHelper.isolated(country.name);
        return i18nc("%1 a flag emoji, %2 is a country name", "%1 %2", country.emojiFlag, UiHelper.isolated(country.name));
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
            text: root.shortDate(root.certificate.dateOfBirth)
            visible: root.isValid(root.certificate.dateOfBirth)
        }

        Lattix.Separator {
            objectName: "testSection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Test")
        }

        QQC2.Label {
            objectName: "date"
            Lattix.FormData.label: i18n("Date:")
            textFormat: Text.PlainText
            text: root.shortDate(root.certificate.date)
            visible: root.isValid(root.certificate.date)
            color: CertificatePresentation.isTestOld(root.certificate, root.now) ? Lattix.Theme.neutralTextColor : Lattix.Theme.textColor
        }

        QQC2.Label {
            objectName: "disease"
            Lattix.FormData.label: i18n("Disease:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(UiHelper.valueSetText(root.certificate.disease))
            visible: root.certificate.disease !== ""
        }

        QQC2.Label {
            objectName: "type"
            Lattix.FormData.label: i18n("Type:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(UiHelper.valueSetText(root.certificate.testType))
            visible: root.certificate.testType !== ""
        }

        QQC2.Label {
            objectName: "testName"
            Lattix.FormData.label: i18n("Test:")
            text: UiHelper.linkText(UiHelper.isolated(root.certificate.testName), root.certificate.testUrl)
            visible: root.certificate.testName !== ""
            textFormat: Text.StyledText
            linkColor: Lattix.Theme.linkColor
            onLinkActivated: root.openLink(link)
        }

        QQC2.Label {
            objectName: "result"
            Lattix.FormData.label: i18n("Result:")
            textFormat: Text.PlainText
            text: {
                if (root.certificate.resultString !== "")
                    return UiHelper.isolated(UiHelper.valueSetText(root.certificate.resultString));
                switch (root.certificate.result) {
                case TestCertificate.Positive:
                    return i18nc("test result", "Positive");
                case TestCertificate.Negative:
                    return i18nc("test result", "Negative");
                }
                return "";
            }
            color: root.certificate.result === TestCertificate.Positive ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor
        }

        QQC2.Label {
            objectName: "testCenter"
            Lattix.FormData.label: i18n("Test Center:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.testCenter)
            visible: root.certificate.testCenter !== ""
        }

        QQC2.Label {
            objectName: "country"
            Lattix.FormData.label: i18n("Country:")
            textFormat: Text.PlainText
            text: root.countryText(root.certificate.country)
            visible: root.certificate.country !== ""
        }

        // A WHO certificate's health link, shown as text only.
        QQC2.Label {
            objectName: "vhlLink"
            Lattix.FormData.label: i18n("Health link:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.vhlLink || "")
            visible: text !== ""
            wrapMode: Text.WrapAnywhere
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
            visible: root.certificate.certificateId !== ""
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
