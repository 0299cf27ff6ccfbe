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
        // The holder's nationality, where a WHO certificate gives it.
        QQC2.Label {
            objectName: "nationality"
            Lattix.FormData.label: i18n("Nationality:")
            textFormat: Text.PlainText
            // A country code as its flag and name; a nationality written out as it stands.
            text: /^[A-Z]{2}$/.test(root.certificate.nationality) ? root.countryText(root.certificate.nationality) : UiHelper.isolated(root.certificate.nationality || "")
            visible: !!root.certificate.nationality
        }

        Lattix.Separator {
            objectName: "vaccinationSection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Vaccination")
        }

        QQC2.Label {
            objectName: "date"

            readonly property int days: CertificatePresentation.daysSince(root.certificate, root.now)

            Lattix.FormData.label: i18n("Date:")
            textFormat: Text.PlainText
            text: days > 0 ? i18np("%2 (%1 day ago)", "%2 (%1 days ago)", days, root.shortDate("date"))
                           : root.shortDate("date")
            visible: root.isValid(root.certificate.date)
            font.bold: true
            color: root.certificate.vaccinationState === VaccinationCertificate.VaccinationTooRecent ? Lattix.Theme.neutralTextColor : Lattix.Theme.positiveTextColor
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
            text: UiHelper.isolated(UiHelper.valueSetText(root.certificate.vaccineType))
            visible: root.certificate.vaccineType !== ""
        }

        QQC2.Label {
            objectName: "vaccine"
            Lattix.FormData.label: i18n("Vaccine:")
            text: UiHelper.linkText(UiHelper.isolated(root.certificate.vaccine), root.certificate.vaccineUrl)
            visible: text !== ""
            textFormat: Text.StyledText
            linkColor: Lattix.Theme.linkColor
            onLinkActivated: root.openLink(link)
        }

        QQC2.Label {
            objectName: "manufacturer"
            Lattix.FormData.label: i18n("Manufacturer:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.manufacturer)
            visible: root.certificate.manufacturer !== ""
        }

        QQC2.Label {
            objectName: "dose"
            Lattix.FormData.label: i18n("Dose:")
            textFormat: Text.PlainText
            text: root.certificate.totalDoses > 0 ? i18n("%1/%2", root.certificate.dose, root.certificate.totalDoses) : root.certificate.dose
            visible: root.certificate.dose > 0
            font.bold: true
            color: root.certificate.dose < root.certificate.totalDoses ? Lattix.Theme.neutralTextColor : Lattix.Theme.positiveTextColor
        }

        QQC2.Label {
            objectName: "country"
            Lattix.FormData.label: i18n("Country:")
            textFormat: Text.PlainText
            text: root.countryText(root.certificate.country)
            visible: root.certificate.country !== ""
        }

        // Fields that WHO and ICAO certificates add, shown only where a certificate has them.
        QQC2.Label {
            objectName: "doseText"
            Lattix.FormData.label: i18n("Dose:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.doseText || "")
            visible: text !== ""
        }

        QQC2.Label {
            objectName: "batch"
            Lattix.FormData.label: i18n("Batch:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(root.certificate.batch || "")
            visible: text !== ""
        }

        QQC2.Label {
            objectName: "validFrom"
            Lattix.FormData.label: i18n("Valid from:")
            textFormat: Text.PlainText
            text: root.shortDate("validFrom")
            visible: root.isValid(root.certificate.validFrom)
        }

        QQC2.Label {
            objectName: "validUntil"
            Lattix.FormData.label: i18n("Valid until:")
            textFormat: Text.PlainText
            text: root.shortDate("validUntil")
            visible: root.isValid(root.certificate.validUntil)
        }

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
