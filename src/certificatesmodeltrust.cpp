// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "trustlistmodel.h"

#include <orvohealthcertificateparser.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QSettings>

namespace {
// Adds trust lists to the store and keeps what the stored certificates show in step with them.
// Both ways of changing trust, adding a list and confirming an unverified one, first update
// OrvoTrustLists and then call recheckSignatures(), which parses each stored payload anew.
// Confirmed hashes live in the model's set and, outside test mode, also in the settings.
const QString confirmationsKey = QStringLiteral("TrustLists/confirmed");
// The window's own settings file, also when a tool reads it.
const QString settingsName = QStringLiteral("sanivo");
} // namespace

// Trust lists reach the store through the same import paths as certificates.

Expected<int, QString> CertificatesModel::addTrustList(const QByteArray &content, const QString &path)
{
    const auto result = OrvoTrustLists::add(content, path);
    if (!result.ok) {
        return makeUnexpected(i18n("Trust list could not be added: %1", result.error));
    }
    // Runs before the message goes out, so receivers of trustListAdded() find certificates already
    // checked against the new list.
    recheckSignatures();
    // A signature file that completes a list speaks for the list.
    const OrvoTrustLists::Entry &shown = result.pairedList.path.isEmpty() ? result.entry : result.pairedList;
    QString message = i18np("Trust list added: %1 signer (%2)", "Trust list added: %1 signers (%2)", shown.signers,
                            trustListLabel(shown));
    if (!shown.used()) {
        message = i18nc("trust list added, why it is not used", "%1, %2", message, trustStateText(shown.state));
    }
    m_trustListMessage = message;
    Q_EMIT trustListAdded(message);
    return 0;
}

void CertificatesModel::recheckSignatures()
{
    // Parsing the raw payload again produces the new signature result. An entry whose payload no
    // longer parses keeps its old state, so the number and order of rows stay the same.
    for (AnyCertificate &cert : m_certificates) {
        const QByteArray raw = std::visit([](const auto &c) { return c.rawData(); }, cert);
        if (const auto parsed = parseCertificate(raw)) {
            cert = *parsed;
        }
    }
    // An empty list has no last row: size() - 1 would be -1.
    if (!m_certificates.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(m_certificates.size() - 1));
    }
}

void CertificatesModel::setAddsTrustLists(bool adds)
{
    m_addsTrustLists = adds;
}

QString CertificatesModel::trustListMessage() const
{
    return m_trustListMessage;
}

QSet<QByteArray> CertificatesModel::storedTrustConfirmations()
{
    QSet<QByteArray> hashes;
    const QStringList stored = QSettings(settingsName, settingsName).value(confirmationsKey).toStringList();
    for (const QString &hash : stored) {
        hashes.insert(hash.toLatin1());
    }
    return hashes;
}

void CertificatesModel::confirmTrustList(const QByteArray &contentHash)
{
    if (contentHash.isEmpty()) {
        return;
    }
    m_trustConfirmations.insert(contentHash);
    if (!m_testMode) {
        QSettings stored(settingsName, settingsName);
        // The list is read again and appended to, so hashes in the settings that this model's set
        // lacks are kept.
        QStringList hashes = stored.value(confirmationsKey).toStringList();
        if (!hashes.contains(QString::fromLatin1(contentHash))) {
            hashes.append(QString::fromLatin1(contentHash));
            stored.setValue(confirmationsKey, hashes);
        }
    }
    // Takes the whole set, not just the new hash, and must precede the recheck for the
    // confirmation to count in it.
    OrvoTrustLists::setConfirmed(m_trustConfirmations);
    recheckSignatures();
}
