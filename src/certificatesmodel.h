#pragma once

#include "expected.h"

#include <orvoconfig.h>
#include <orvorecoverycertificate.h>
#include <orvotestcertificate.h>
#include <orvovaccinationcertificate.h>

#include <QAbstractListModel>
#include <QVector>

#include <optional>
#include <variant>

namespace Tripdoc {
class ExtractorDocumentNode;
}

// The alternative index equals OrvoHealthCertificate::CertificateType.
using AnyCertificate = std::variant<OrvoVaccinationCertificate, OrvoTestCertificate, OrvoRecoveryCertificate>;

class CertificatesModel : public QAbstractListModel
{
    Q_OBJECT
    // The last trust list added, also one named on the command line before the window was there.
    Q_PROPERTY(QString trustListMessage READ trustListMessage NOTIFY trustListAdded)
public:
    enum Roles
    {
        CertificateRole = Qt::UserRole + 1,
        TypeRole,
    };

    explicit CertificatesModel(bool testMode);

    int rowCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void importCertificate(const QUrl &path);
    Q_INVOKABLE void importCertificateFromClipboard();
    Q_INVOKABLE bool importCertificateFromData(const QByteArray &data);
    Q_INVOKABLE bool importCertificateFromText(const QString &text);
    Q_INVOKABLE bool removeRow(int row, const QModelIndex &parent = QModelIndex());
    Q_INVOKABLE bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    /// Checks the signature of every stored certificate again (a trust list was added or removed).
    void recheckSignatures();
    /// Whether imported trust lists go into the user's trust folder (on by default); off, they are no certificate.
    void setAddsTrustLists(bool adds);
    QString trustListMessage() const;

Q_SIGNALS:
    void importError(const QString &error);
    void trustListAdded(const QString &message);

private:
    QVector<AnyCertificate> fromStringList(const QStringList &list, QStringList *unreadable = nullptr) const;
    QStringList toStringList(const QVector<AnyCertificate> &certs) const;
    int findRecursive(const Tripdoc::ExtractorDocumentNode &node);
    Expected<int, QString> importPrivate(const QUrl &url);
    std::optional<AnyCertificate> parseCertificate(const QByteArray &data) const;
    void addCertificate(AnyCertificate cert);
    QString toLocalFile(const QUrl &url);
    void storeCertificates();
    Expected<int, QString> addTrustList(const QByteArray &content, const QString &path);

    QVector<AnyCertificate> m_certificates;
    OrvoConfig m_config;
    OrvoConfigGroup m_generalConfig;
    // Stored items that do not decode, not yet kept aside.
    QStringList m_unreadable;
    bool m_testMode;
    bool m_addsTrustLists = true;
    QString m_trustListMessage;
};
