// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQml.Models 2.15
import org.sanivo.lattix 1.0 as Lattix
import org.sanivo.app 1.0

CertificateDetailsSheet {
    id: root

    identifierAlwaysShown: true
    sectionRows: ObjectModel {
        Lattix.Separator {
            objectName: "recoverySection"
            Lattix.FormData.isSection: true
            Lattix.FormData.label: i18n("Recovery")
        }

        QQC2.Label {
            objectName: "positiveTest"
            Lattix.FormData.label: i18n("Positive test:")
            textFormat: Text.PlainText
            text: root.shortDate("dateOfPositiveTest")
        }

        QQC2.Label {
            objectName: "disease"
            Lattix.FormData.label: i18n("Disease:")
            textFormat: Text.PlainText
            text: UiHelper.isolated(UiHelper.valueSetText(root.certificate.disease))
        }

        QQC2.Label {
            objectName: "validFrom"
            Lattix.FormData.label: i18n("Valid from:")
            textFormat: Text.PlainText
            text: root.shortDate("validFrom")
        }

        QQC2.Label {
            objectName: "validUntil"
            Lattix.FormData.label: i18n("Valid until:")
            textFormat: Text.PlainText
            text: root.shortDate("validUntil")
            // Coloured as the expiry is: past its end the recovery no longer counts.
            color: CertificatePresentation.isValidityOver(root.certificate, root.now) ? Lattix.Theme.negativeTextColor : Lattix.Theme.textColor
        }
    }
}
