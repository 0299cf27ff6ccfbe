// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"

#include <backupfile.h>
#include <orvolocalizedstring.h>

#include <QDebug>

// A backup reaches the store through the same import paths as a certificate file: its
// certificates are added as one import, its trust lists as trust-list imports.

Expected<QVector<AnyCertificate>, QString> CertificatesModel::restoreBackup(const QByteArray &content)
{
    const Backup::ReadResult backup = Backup::read(content);
    if (!backup.ok) {
        return makeUnexpected(i18n("Backup could not be restored: %1", backup.error));
    }
    // First, so that its certificates are checked against them.
    if (m_addsTrustLists) {
        for (const Backup::TrustFile &trust : backup.contents.trustLists) {
            const auto added = addTrustList(trust.content, trust.name);
            if (!added) {
                qWarning() << "Trust list of the backup not added:" << trust.name << added.error();
            }
        }
    }
    QVector<AnyCertificate> certificates;
    for (const QByteArray &payload : backup.contents.certificates) {
        if (const auto cert = parseCertificate(payload)) {
            certificates.append(*cert);
        } else {
            qWarning() << "Skipped a certificate of the backup that this version cannot read";
        }
    }
    return certificates;
}
