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
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>

using namespace TrustListFixtures;

// Trust lists through the store's import paths: copied into the trust folder, stored certificates checked again.
class TestTrustImport : public QObject
{
    Q_OBJECT

private:
    // Source files for the imports, kept apart from the trust folder so that a list only gets
    // there when the store copies it. The folder is shared by the whole run, and a later test that
    // uses the same name overwrites the earlier file.
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_trustFolder;
    // Installed with the program: holds the signer of the EU lists of these tests.
    QTemporaryDir m_installed;
    // Stays empty. init() makes it the shipped folder, so a list or signer found there can only
    // come from a test that sets a folder of its own.
    QTemporaryDir m_noShippedTrust;

    // Writes content under m_files and returns its URL, or an empty URL when the file cannot be
    // opened or fully written. The local QFile closes on return, so the bytes are on disk before
    // the caller imports them.
    QUrl file(const QString &name, const QByteArray &content)
    {
        // Names may carry a folder: "other/did.json" needs m_files/other first, since opening a
        // QFile creates no directories. This lets a test offer two files with the same base name.
        QDir().mkpath(QFileInfo(m_files.filePath(name)).absolutePath());
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(file.fileName());
    }

    // Reads the state through the model's role, as a view would. The result is a snapshot, so a
    // test has to call this again after each step that may change the signature state.
    static OrvoHealthCertificate::SignatureValidation stateOf(const CertificatesModel &model, int row)
    {
        return model.data(model.index(row), CertificatesModel::CertificateRole)
            .value<OrvoVaccinationCertificate>()
            .signatureState();
    }

    // Tells whether the signature counts only because the user confirmed the signer's list. The
    // tests expect true after confirm() and false for an EU list vouched for by its own signature.
    static bool chosenOf(const CertificatesModel &model, int row)
    {
        return model.data(model.index(row), CertificatesModel::CertificateRole)
            .value<OrvoVaccinationCertificate>()
            .signerChosen();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_installed.filePath(QStringLiteral("sanivo/trust"))));
        QFile signer(m_installed.filePath(QStringLiteral("sanivo/trust/signer.pem")));
        QVERIFY(signer.open(QIODevice::WriteOnly));
        signer.write(listSignerPem(0));
        signer.close();
        // Replaces the system data directories with m_installed, so lists installed on the machine
        // running the tests do not add rows or signers. It has to happen before the first model
        // looks for lists, hence here and not in a test.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_installed.path()));
    }

    void init()
    {
        m_trustFolder = std::make_unique<QTemporaryDir>();
        // Only the unique path is wanted, not the folder: the import has to create the trust
        // folder itself, as on a first use. The QTemporaryDir object stays alive and cleans up
        // that path when the next init() replaces it.
        QVERIFY(QDir(m_trustFolder->path()).removeRecursively());
        // Both folders are set again for each test because some tests point them elsewhere, partly
        // at temporary folders that are gone when the test returns.
        OrvoTrustLists::setUserFolder(m_trustFolder->path());
        OrvoTrustLists::setShippedFolder(m_noShippedTrust.path());
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                      + QStringLiteral("/sanivorc"));
        // Confirmations are kept under this group. One left by an earlier test would make the same
        // list count as used at once, and the checks for "not used until you confirm it" would
        // fail. Removing the group name removes all keys below it.
        QSettings(QStringLiteral("sanivo"), QStringLiteral("sanivo")).remove(QStringLiteral("TrustLists"));
    }

    void droppedListVerifiesStoredCertificatesAndIsListed()
    {
        CertificatesModel model(false);
        TrustListModel lists(&model);
        QVERIFY(model.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination())));
        // The starting point: the certificate is stored and shown, but its signer is in no list
        // yet. Without this check a valid state further down would not prove that the list caused
        // it.
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        const int installed = 1;
        QCOMPARE(lists.rowCount(), installed);

        QSignalSpy added(&model, &CertificatesModel::trustListAdded);
        QSignalSpy errors(&model, &CertificatesModel::importError);
        // Counts from before the import up to the check after confirm(), so it covers both adding
        // the list and confirming it.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.importCertificate(
            file(QStringLiteral("did.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } })));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(added.count(), 1);
        QCOMPARE(
            added.at(0).at(0).toString(),
            QStringLiteral("Trust list added: 1 signer (WHO GDHCN trust list, XXA), not used until you confirm it: "
                           "its publisher cannot be verified"));
        // Kept for a window that is made later (a list named on the command line).
        QCOMPARE(model.property("trustListMessage").toString(), added.at(0).at(0).toString());
        // The list went through the same call as a certificate does, yet it must not show up as a
        // certificate row.
        QCOMPARE(model.rowCount(QModelIndex()), 1);
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);

        // Used once the user confirms it, then and at every later start, and it says so.
        QCOMPARE(lists.rowCount(), installed + 1);
        // The new list comes before the installed signer, so it is row 0 here. After the second
        // import below it moves to row 1, which is why later checks use another index.
        QCOMPARE(lists.data(lists.index(0), TrustListModel::NeedsConfirmationRole).toBool(), true);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::CheckedRole).toBool(), false);
        QVERIFY(lists.confirm(0));
        QCOMPARE(lists.data(lists.index(0), TrustListModel::NeedsConfirmationRole).toBool(), false);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::UsedRole).toBool(), true);
        // Confirming makes a list used but does not make it verified. The two roles must stay
        // apart, or a list that only the user vouches for would look like one whose publisher was
        // checked.
        QCOMPARE(lists.data(lists.index(0), TrustListModel::CheckedRole).toBool(), false);
        // Two signals in all since the spy was made, although the state was still unknown after
        // the import. More would mean needless repainting, fewer that a view could keep an old
        // state.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
        QVERIFY(chosenOf(model, 0));
        QCOMPARE(QSettings(QStringLiteral("sanivo"), QStringLiteral("sanivo"))
                     .value(QStringLiteral("TrustLists/confirmed"))
                     .toStringList()
                     .size(),
                 1);
        {
            // A second model on the same store and settings stands for the next program start. It
            // finds the copied list and the saved confirmation by itself and needs no call to
            // confirm().
            CertificatesModel restarted(false);
            QCOMPARE(stateOf(restarted, 0), OrvoHealthCertificate::ValidSignature);
        }
        const QString signer = model.data(model.index(0), CertificatesModel::CertificateRole)
                                   .value<OrvoVaccinationCertificate>()
                                   .signerName();
        QVERIFY2(signer.endsWith(QLatin1String(", DE")), qPrintable(signer));

        const QString copy = m_trustFolder->filePath(QStringLiteral("did.json"));
        QVERIFY(QFile::exists(copy));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(copy).constData(), &info), 0);
        // The mask drops the file type bits that st_mode also holds and leaves the permissions.
        // 0600 means the copy can be read and written by its owner only.
        QCOMPARE(info.st_mode & 0777, 0600u);

        // Another list under a name that is taken gets a numbered one; the same list again is not copied twice.
        model.importCertificate(
            file(QStringLiteral("other/did.json"), whoDid({ WhoEntry { signerDerOther() } }, QStringLiteral("XXB"))));
        model.importCertificate(
            file(QStringLiteral("again/did.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } })));
        // Three imports leave two files. The folder of the source is dropped, so all three want
        // did.json: the second has other content and becomes did-2.json, the third equals the
        // first and adds nothing. Sorted by name, "did-2" comes before "did." because '-' sorts
        // before '.'.
        QCOMPARE(QDir(m_trustFolder->path()).entryList(QDir::Files),
                 (QStringList { QStringLiteral("did-2.json"), QStringLiteral("did.json") }));
        // The third import is still reported as added although no file was written, so the user
        // gets an answer each time.
        QCOMPARE(added.count(), 3);

        // Three rows now: did-2.json, did.json and the installed signer. Only the lists in the
        // user's trust folder can be removed; the installed one in row 2 cannot.
        QCOMPARE(lists.rowCount(), installed + 2);
        QCOMPARE(lists.data(lists.index(1), TrustListModel::FileNameRole).toString(), QStringLiteral("did.json"));
        QCOMPARE(lists.data(lists.index(1), TrustListModel::SignersRole).toInt(), 1);
        QCOMPARE(lists.data(lists.index(1), TrustListModel::UsedRole).toBool(), true);
        QVERIFY(lists.data(lists.index(1), TrustListModel::RemovableRole).toBool());
        QVERIFY(!lists.data(lists.index(2), TrustListModel::RemovableRole).toBool());
        QVERIFY(lists.remove(1));
        // Removing the list takes the state back at once. The list that remains, did-2.json, names
        // another signer and was never confirmed, so it cannot keep the certificate valid.
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        QCOMPARE(lists.rowCount(), installed + 1);
        QVERIFY(!QFile::exists(copy));
    }

    void euListAndSignatureInEitherOrder_data()
    {
        // Both rows run the same test, each after its own init(), so the second order does not
        // find the files of the first.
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
        // The signature is made over the very bytes written as the list. Building the list a
        // second time for one of the two files could give other bytes and break the pair.
        const QUrl signatureUrl = file(QStringLiteral("trustlistsig"), euTrustListSignature(list));
        QSignalSpy added(&model, &CertificatesModel::trustListAdded);
        model.importCertificate(signatureFirst ? signatureUrl : listUrl);
        // The first file alone is accepted and copied but has no effect. A lone signature counts 0
        // signers, a lone list counts its 2 signers but waits for the signature.
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).at(0).toString(),
                 signatureFirst ? QStringLiteral(
                     "Trust list added: 0 signers (EU trust list signature), not used: its list is not in this folder")
                                : QStringLiteral("Trust list added: 2 signers (EU national trust list), not used until "
                                                 "its signature file is added"));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::UnknownSignature);
        model.importCertificate(signatureFirst ? listUrl : signatureUrl);
        QCOMPARE(added.count(), 2);
        // Whichever file came first, the second completes the pair and the message is the same:
        // the list's 2 signers, with no remark about being unused.
        QCOMPARE(added.at(1).at(0).toString(), QStringLiteral("Trust list added: 2 signers (EU national trust list)"));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
        // Nobody confirmed this list: the installed signer vouches for it through the signature
        // file. A signer found this way must not be marked as the user's own choice.
        QVERIFY(!chosenOf(model, 0));

        // One row for the pair, which names its signature file and its dates.
        TrustListModel lists(&model);
        // Two files were added, but the model shows the pair as one row, followed by the installed
        // signer.
        QCOMPARE(lists.rowCount(), 2);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::FileNameRole).toString(), QStringLiteral("trustlist"));
        QCOMPARE(lists.data(lists.index(0), TrustListModel::SignatureFileRole).toString(),
                 QStringLiteral("Signature file: trustlistsig"));
        QCOMPARE(lists.data(lists.index(0), TrustListModel::IssuedRole).toString(),
                 QStringLiteral("Issued 30 Jun 2023"));
        QCOMPARE(lists.data(lists.index(0), TrustListModel::SignatureExpiryRole).toString(),
                 QStringLiteral("Signature valid until 1 Jan 2040"));
        QCOMPARE(lists.data(lists.index(0), TrustListModel::CheckedRole).toBool(), true);
        QVERIFY(lists.remove(0));
        // Removing the row has to delete both files. A signature left behind would come back as a
        // row of its own that has no list.
        QVERIFY(QDir(m_trustFolder->path()).entryList(QDir::Files).isEmpty());
    }

    // A verified list whose signature has expired is still used, but not shown as good.
    void expiredListSignatureIsNoGoodState()
    {
        CertificatesModel model(false);
        const QByteArray list = euTrustList({ Fixtures::signerCertificateDer() });
        EuSignature expired;
        // The window of one month, 1 June to 1 July 2023, lies wholly in the past, so the result
        // does not depend on the day the test runs.
        expired.validFrom = QDateTime(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC);
        expired.expiry = QDateTime(QDate(2023, 7, 1), QTime(0, 0), Qt::UTC);
        model.importCertificate(file(QStringLiteral("trustlist"), list));
        model.importCertificate(file(QStringLiteral("trustlistsig"), euTrustListSignature(list, expired)));
        TrustListModel lists(&model);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::UsedRole).toBool(), true);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::CheckedRole).toBool(), false);
        QCOMPARE(lists.data(lists.index(0), TrustListModel::SignatureExpiryRole).toString(),
                 QStringLiteral("Signature expired on 1 Jul 2023"));
    }

    // A temporary file whose list could not be added may be the only copy: it stays.
    void temporaryListKeptWhenItCannotBeAdded()
    {
        CertificatesModel model(false);
        const QUrl blocker = file(QStringLiteral("blocker"), "a file where the trust folder should be");
        // The path goes through a plain file, so the folder can never be created, not even by
        // root, for whom taking away write permission would not be enough. init() sets a usable
        // folder again for the next test.
        OrvoTrustLists::setUserFolder(blocker.toLocalFile() + QStringLiteral("/trust"));
        QSignalSpy errors(&model, &CertificatesModel::importError);
        const QUrl list
            = file(QStringLiteral("handed-over.json"), whoDid({ WhoEntry { Fixtures::signerCertificateDer() } }));
        model.importFile(list, true);
        // importFile() may still be at work when it returns. The error count and the file's
        // existence mean something only after the imports have ended.
        model.waitForImports();
        QCOMPARE(errors.count(), 1);
        // Only the start is compared, because the rest gives the reason and is not fixed here.
        QVERIFY(errors.at(0).at(0).toString().startsWith(QLatin1String("Trust list could not be added: ")));
        QVERIFY(QFile::exists(list.toLocalFile()));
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
        // The same kind of file that another test adds now ends as an error: three failures from
        // three files, no signal about an added list, and nothing in the trust folder.
        QCOMPARE(errors.count(), 3);
        QCOMPARE(added.count(), 0);
        QVERIFY(QDir(m_trustFolder->path()).entryList(QDir::Files).isEmpty());
    }

    // A window shows its certificates before any trust list is read; their signatures follow.
    void signaturesCheckedLater()
    {
        QTemporaryDir shipped;
        QFile signer(shipped.filePath(QStringLiteral("signer.pem")));
        QVERIFY(signer.open(QIODevice::WriteOnly));
        signer.write(Fixtures::signerCertificatePem());
        signer.close();
        OrvoTrustLists::setShippedFolder(shipped.path());
        {
            // This first model only fills the store, and its valid state shows that the shipped
            // signer is found. It is destroyed before the next model opens the store, as between
            // two program runs.
            CertificatesModel store(false);
            QVERIFY(store.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination())));
            QCOMPARE(stateOf(store, 0), OrvoHealthCertificate::ValidSignature);
        }
        OrvoTrustLists::reload();

        CertificatesModel model(false, CertificatesModel::SignatureChecks::Later);
        // Pending is not the same as unknown: no list has been asked yet. The signer's name is
        // empty for the same reason, and it is filled in once the check is done.
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::PendingSignature);
        QVERIFY(model.data(model.index(0), CertificatesModel::CertificateRole)
                    .value<OrvoVaccinationCertificate>()
                    .signerName()
                    .isEmpty());
        // What comes in before the checks waits for them too.
        QVERIFY(model.importCertificateFromText(QString::fromLatin1(vaccinationDose(1))));
        QCOMPARE(model.rowCount(QModelIndex()), 2);
        QCOMPARE(stateOf(model, 1), OrvoHealthCertificate::PendingSignature);

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.checkSignatures();
        // The checks finish after checkSignatures() has returned, so the macro runs the event loop
        // until both changes have arrived or its time limit is over. The spy is made after the
        // import above, so that import is not counted.
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
        QCOMPARE(stateOf(model, 1), OrvoHealthCertificate::ValidSignature);
        QVERIFY(!model.data(model.index(0), CertificatesModel::CertificateRole)
                     .value<OrvoVaccinationCertificate>()
                     .signerName()
                     .isEmpty());
        // From then on, as they come.
        QVERIFY(model.importCertificateFromText(QString::fromLatin1(vaccinationDose(3))));
        QCOMPARE(stateOf(model, 0), OrvoHealthCertificate::ValidSignature);
        // The place of the new row is up to the store, so every row is checked instead of a fixed
        // one. No waiting is needed here, unlike for the certificate imported before
        // checkSignatures().
        for (int row = 0; row < model.rowCount(QModelIndex()); ++row) {
            QCOMPARE(stateOf(model, row), OrvoHealthCertificate::ValidSignature);
        }
    }

    // A forged certificate stored beside the real one: only decoded at first, it is never read as valid,
    // and its check finds the forgery.
    void forgedStoredCertificateCheckedLater()
    {
        QTemporaryDir shipped;
        QFile signer(shipped.filePath(QStringLiteral("signer.pem")));
        QVERIFY(signer.open(QIODevice::WriteOnly));
        signer.write(Fixtures::signerCertificatePem());
        signer.close();
        OrvoTrustLists::setShippedFolder(shipped.path());
        Fixtures::VaccinationSpec forged;
        forged.signing.tamper = true;
        // The rows' order is the store's own; what counts is that the forged one is found out.
        const auto states = [](const CertificatesModel &store) {
            QList<int> found;
            for (int row = 0; row < store.rowCount(QModelIndex()); ++row) {
                found.append(int(stateOf(store, row)));
            }
            std::sort(found.begin(), found.end());
            return found;
        };
        // Sorted like the result of states(), so the comparison depends neither on the rows' order
        // nor on which of the two enum values is the smaller.
        QList<int> expected { int(OrvoHealthCertificate::ValidSignature),
                              int(OrvoHealthCertificate::InvalidSignature) };
        std::sort(expected.begin(), expected.end());
        {
            CertificatesModel store(false);
            QVERIFY(store.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination())));
            // The import succeeds although the signature is wrong: a forged certificate is stored
            // and shown as invalid, not refused. That is what lets the second model below meet it
            // in the store.
            QVERIFY(store.importCertificateFromText(QString::fromLatin1(Fixtures::vaccination(forged))));
            QCOMPARE(states(store), expected);
        }
        OrvoTrustLists::reload();

        CertificatesModel model(false, CertificatesModel::SignatureChecks::Later);
        QCOMPARE(model.rowCount(QModelIndex()), 2);
        for (int row = 0; row < 2; ++row) {
            // Both rows have to be pending, since at this point nothing tells the forged one from
            // the real one.
            QCOMPARE(stateOf(model, row), OrvoHealthCertificate::PendingSignature);
        }
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        model.checkSignatures();
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(states(model), expected);
    }

private:
    // Certificates that differ only in their dose, all out of 3, so each import adds a row instead
    // of meeting one that is already stored.
    static QByteArray vaccinationDose(int dose)
    {
        Fixtures::VaccinationSpec spec;
        spec.dose = dose;
        spec.totalDoses = 3;
        return Fixtures::vaccination(spec);
    }
    // A signer certificate other than the default one. Lists that hold it differ in content and
    // signer count but do not verify the vaccination fixtures.
    static QByteArray signerDerOther() { return Fixtures::signerCertificateDer(Fixtures::Algorithm::PS256); }
};

// Runs the tests with an application object, which the models' signals and the QTRY and wait
// macros need for their event loop.
QTEST_MAIN(TestTrustImport)
#include "tst_trustimport.moc"
