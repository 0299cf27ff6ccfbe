// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "trustlistmodel.h"

#include <certificatefixtures.h>
#include <orvotrustlists.h>
#include <trustlistfixtures.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace TrustListFixtures;

// Trust lists through the store's import paths: copied into the trust folder, stored certificates checked again.
class TestTrustImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_trustFolder;
    QTemporaryDir m_noShippedTrust;

    QUrl file(const QString &name, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(m_files.filePath(name)).absolutePath());
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(file.fileName());
    }

    static OrvoHealthCertificate::SignatureValidation stateOf(const CertificatesModel &model, int row)
    {
        return model.data(model.index(row), CertificatesModel::CertificateRole)
            .value<OrvoVaccinationCertificate>()
            .signatureState();
    }

private Q_SLOTS:
    void init()
    {
        m_trustFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_trustFolder->path()).removeRecursively());
        OrvoTrustLists::setUserFolder(m_trustFolder->path());
        OrvoTrustLists::setShippedFolder(m_noShippedTrust.path());
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/sanivorc"));
    }

    void droppedListVerifiesStoredCertificatesAndIsListed()
    {
        CertificatesModel model(false);
        TrustListModel lists(&model);
        QVERIFY(model.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination())));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        QCOMPARE(lists.rowCount(), 0);

        QSignalSpy added(&model, &CertificatesModel::trustListAdded);
        QSignalSpy errors(&model, &CertificatesModel::importError);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.importCertificate(
            file(QStringLiteral("did.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } })));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(),
                 QStringLiteral("Trust list added: 1 signer (WHO GDHCN trust list, XXA)"));
        // Kept for a window that is made later (a list named on the command line).
        QCOMPARE(model.property("trustListMessage").toString(), added.at(0).at(0).toString());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.rowCount(QModelIndex()), 1);
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
        const QString signer = model.data(model.index(0), CertificatesModel::CertificateRole)
                                   .value<OrvoVaccinationCertificate>()
                                   .signerName();
        QVERIFY2(signer.endsWith(QLatin1String(", DE")), qPrintable(signer));

        const QString copy = m_trustFolder->filePath(QStringLiteral("did.json"));
        QVERIFY(QFile::exists(copy));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        // Another list under a name that is taken gets a numbered one; the same list again is not copied twice.
        model.importCertificate(
            file(QStringLiteral("other/did.json"), whoDid({ WhoEntry { signerDerOther() } }, QStringLiteral("XXB"))));
        model.importCertificate(
            file(QStringLiteral("again/did.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } })));
        QCOMPARE(QDir(m_trustFolder->path()).entryList(QDir::Files),
                 (QStringList { QStringLiteral("did-2.json"), QStringLiteral("did.json") }));
        QCOMPARE(added.count(), 3);

        QCOMPARE(lists.rowCount(), 2);
        QCOMPARE(lists.data(lists.index(1), TrustListModel::FileNameRole).toString(), QStringLiteral("did.json"));
        QCOMPARE(lists.data(lists.index(1), TrustListModel::SignersRole).toInt(), 1);
        QCOMPARE(lists.data(lists.index(1), TrustListModel::UsedRole).toBool(), true);
        QVERIFY(lists.data(lists.index(1), TrustListModel::RemovableRole).toBool());
        QVERIFY(lists.remove(1));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        QCOMPARE(lists.rowCount(), 1);
        QVERIFY(!QFile::exists(copy));
    }

    void euListAndSignatureInEitherOrder_data()
    {
        QTest::addColumn<bool>("signatureFirst");
        QTest::newRow("list first") << false;
        QTest::newRow("signature first") << true;
    }

    void euListAndSignatureInEitherOrder()
    {
        QFETCH(bool, signatureFirst);
        CertificatesModel model(false);
        QVERIFY(model.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination())));
        const QByteArray list = euTrustList({ Fixtures::signerCertificateDer(), signerDerOther() });
        const QUrl listUrl = file(QStringLiteral("trustlist"), list);
        const QUrl signatureUrl = file(QStringLiteral("trustlistsig"), euTrustListSignature(list));
        QSignalSpy added(&model, &CertificatesModel::trustListAdded);
        model.importCertificate(signatureFirst ? signatureUrl : listUrl);
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(),
                 signatureFirst ? QStringLiteral(
                     "Trust list added: 0 signers (EU trust list signature), not used: its list is not in this folder")
                                : QStringLiteral("Trust list added: 2 signers (EU national trust list), not used until "
                                                 "its signature file is added"));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        model.importCertificate(signatureFirst ? listUrl : signatureUrl);
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(1).at(0).toString(), QStringLiteral("Trust list added: 2 signers (EU national trust list)"));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
    }

    void otherFilesFailAsBefore()
    {
        CertificatesModel model(false);
        QSignalSpy errors(&model, &CertificatesModel::importError);
        QSignalSpy added(&model, &CertificatesModel::trustListAdded);
        const QUrl url = file(QStringLiteral("notes.txt"), "nothing to see");
        model.importCertificate(url);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("No certificate found in ") + url.toLocalFile());
        // A bare certificate is no trust list to add.
        model.importCertificate(file(QStringLiteral("signer.pem"), Fixtures::signerCertificatePem()));
        QCOMPARE(errors.count(), 2);

        // Looking only (sanivo-inspect): a list is not added.
        model.setAddsTrustLists(false);
        model.importCertificate(
            file(QStringLiteral("did.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } })));
        QCOMPARE(errors.count(), 3);
        QCOMPARE(added.count(), 0);
        QVERIFY(QDir(m_trustFolder->path()).entryList(QDir::Files).isEmpty());
    }

private:
    static QByteArray signerDerOther() { return Fixtures::signerCertificateDer(Fixtures::Algorithm::PS256); }
};

QTEST_MAIN(TestTrustImport)
#include "tst_trustimport.moc"
