// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQml.Models 2.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.healthcertificate 1.0
import org.sanivo.localedata 1.0
import org.sanivo.app 1.0

CertificateDetailsSheet {
    id: root

    // Without a font for flags they would be two empty boxes.
    function countryText(code) {
        const country = Country.fromAlpha2(code);
        if (!UiHelper.hasFlagFont())
            return UiHelper.isolated(country.name);
        return i18nc("%1 a flag emoji, %2 is a country name", "%1 %2", country.emojiFlag, UiHelper.isolated(country.name));
    }

    sectionRows: ObjectModel {
        Lattix.Separator {
            objectName: "testSection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Test")
        }

        QQC2.Label {
            objectName: "date"
            Lattix.FormData.label: i18n("Date:")
            textFormat: Text.PlainText
            text: root.shortDate("date")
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
    }
}
