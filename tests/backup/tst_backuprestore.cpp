// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatecopies.h"
#include "certificatesmodel.h"

#include <backupfile.h>
#include <certificatefixtures.h>
#include <orvotrustlists.h>
#include <trustlistfixtures.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Checks that a backup made from one certificate store brings the same certificates and the user's
// trust list into another, and that a damaged or foreign file brings in nothing. The tests that
// need a backup first fill a temporary store and back it up, then usually switch to a new empty
// store and import the file there. The backup outlives that switch because it lies in a folder of
// the test object, not in the store's own. Imports from files are waited for before results are
// checked, and payloads are compared as sorted lists, so row order does not matter.
QVector<QByteArray> payloadsOf(const CertificatesModel &model)
{
    QVector<QByteArray> payloads;
    for (int row = 0; row < model.rowCount(QModelIndex()); ++row) {
        payloads.append(model.rawData(row));
    }
    std::sort(payloads.begin(), payloads.end());
    return payloads;
}

// Made once: each signature is new.
QVector<QByteArray> threePayloads()
{
    // Both the backup and the expected values come from this one set; payloads signed afresh for
    // the comparison would differ from the restored bytes.
    static const QVector<QByteArray> payloads = [] {
        Fixtures::VaccinationSpec first;
        first.dose = 1;
        first.certificateId = QStringLiteral("URN:UVCI:01DE/BACKUP/1");
        return QVector<QByteArray> { Fixtures::vaccination(first), Fixtures::test(), Fixtures::recovery() };
    }();
    return payloads;
}

} // namespace

class BackupRestoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Holds the current store's folders. Assigning a new one deletes the previous folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_home;

    // A store of its own: its configuration and trust folders, empty.
    std::unique_ptr<CertificatesModel> freshStore()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The environment variable and the trust folder apply to the whole process, so they are
        // set before the model is constructed and stay in force for models opened later in the
        // same test.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->filePath(QStringLiteral("config"))));
        OrvoTrustLists::setUserFolder(m_home->filePath(QStringLiteral("trust")));
        return std::make_unique<CertificatesModel>(false);
    }

    // Returns the path, or an empty string if the file could not be opened or written. An existing
    // file of that name is overwritten, and the file is closed before the caller uses the path.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
            return {};
        }
        return path;
    }

    // A backup of three certificates and one trust list the user added.
    QString makeBackup()
    {
        auto store = freshStore();
        // A failed import or backup gives an empty path, which callers check before going on.
        for (const QByteArray &payload : threePayloads()) {
            if (!store->importCertificateFromData(payload)) {
                return {};
            }
        }
        // The list names the certificate that signs the fixtures, which is what lets the restored
        // signatures become valid once the list is confirmed.
        store->importCertificate(QUrl::fromLocalFile(
            write(QStringLiteral("did.json"),
                  TrustListFixtures::whoDid({ TrustListFixtures::WhoEntry { Fixtures::signerCertificateDer() } }))));
        // The backup must not start while the list is still being imported, or it could lack it.
        store->waitForImports();
        CertificateCopies copies(store.get(), false);
        const QString path = m_dir.filePath(QStringLiteral("moved.sanivo-backup"));
        const QString error = copies.backUp(QUrl::fromLocalFile(path));
        return error.isEmpty() ? path : QString();
    }

private Q_SLOTS:
    void restoredIntoAFreshStore()
    {
        const QString backup = makeBackup();
        QVERIFY(!backup.isEmpty());
        QCOMPARE(QFileInfo(backup).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

        // The first store's folders are gone from here on, so whatever this store shows can only
        // have come from the backup.
        auto store = freshStore();
        QSignalSpy restored(store.get(), &CertificatesModel::backupRestored);
        QSignalSpy errors(store.get(), &CertificatesModel::importError);
        store->importCertificate(QUrl::fromLocalFile(backup));
        store->waitForImports();
        QCOMPARE(errors.count(), 0);
        QCOMPARE(restored.count(), 1);
        QCOMPARE(restored.at(0).at(0).toString(), QStringLiteral("Restored 3 certificates"));
        auto expected = threePayloads();
        std::sort(expected.begin(), expected.end());
        QCOMPARE(payloadsOf(*store), expected);
        // The trust list is in the new machine's trust folder. Its publisher cannot be verified, so a backup
        // (which anyone could have made) does not make it count: the user confirms it again.
        const auto lists = OrvoTrustLists::list();
        const auto list = std::find_if(lists.cbegin(), lists.cend(), [](const auto &entry) {
            return entry.removable && entry.kind == OrvoTrustLists::WhoDidList;
        });
        QVERIFY(list != lists.cend());
        QCOMPARE(list->state, OrvoTrustLists::AwaitsConfirmation);
        // The three records are of different types, so the property is looked up by name through
        // each one's own meta-object. They are value types, hence readOnGadget().
        const auto signatureStates = [&store] {
            QVector<int> states;
            for (int row = 0; row < store->rowCount(QModelIndex()); ++row) {
                const QVariant record = store->data(store->index(row), CertificatesModel::CertificateRole);
                const QMetaObject *meta = QMetaType::metaObjectForType(record.userType());
                states.append(
                    meta->property(meta->indexOfProperty("signatureState")).readOnGadget(record.constData()).toInt());
            }
            return states;
        };
        QCOMPARE(signatureStates(), QVector<int>(3, OrvoHealthCertificate::UnknownSignature));
        // The same model must update its rows: the states go from unknown to valid without another
        // import or a new store.
        store->confirmTrustList(list->contentHash);
        QCOMPARE(signatureStates(), QVector<int>(3, OrvoHealthCertificate::ValidSignature));

        // Stored, not only shown.
        CertificatesModel reopened(false);
        QCOMPARE(payloadsOf(reopened), expected);

        // Again: every certificate is a duplicate.
        store->importCertificate(QUrl::fromLocalFile(backup));
        store->waitForImports();
        // The spy keeps counting from the first restore, so this one is entry 1. A restore that
        // adds nothing still reports success.
        QCOMPARE(restored.count(), 2);
        QCOMPARE(restored.at(1).at(0).toString(), QStringLiteral("Restored 0 certificates"));
        QCOMPARE(store->rowCount(QModelIndex()), 3);
    }

    void badBackupAddsNothing_data()
    {
        QTest::addColumn<QString>("name");
        // A positive cut keeps that many bytes from the start, a negative one drops that many from
        // the end, and 0 puts a plain text in place of the backup. With -40, a file of 1000 bytes
        // keeps its first 960.
        QTest::addColumn<int>("cut");
        QTest::addColumn<QString>("error");
        const QString damaged = QStringLiteral("Backup could not be restored: The backup is damaged.");
        QTest::newRow("Truncated") << QStringLiteral("cut.sanivo-backup") << 200 << damaged;
        // A ZIP archive has its directory at the end, so this cut hits it while the start still
        // looks like an archive. No message is given for this row, so the test checks only that
        // one error came.
        QTest::newRow("Its directory cut off, under any name") << QStringLiteral("cut.zip") << -40 << QString();
        QTest::newRow("A foreign file named as a backup")
            << QStringLiteral("foreign.sanivo-backup") << 0
            << QStringLiteral("Backup could not be restored: This is not a Sanivo backup.");
    }

    void badBackupAddsNothing()
    {
        QFETCH(QString, name);
        QFETCH(int, cut);
        QFETCH(QString, error);
        const QString backup = makeBackup();
        QVERIFY(!backup.isEmpty());
        QFile file(backup);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        content = cut == 0 ? QByteArrayLiteral("a text, not a zip")
            : cut > 0      ? content.left(cut)
                           : content.left(content.size() + cut);
        const QString path = write(name, content);

        auto store = freshStore();
        QSignalSpy errors(store.get(), &CertificatesModel::importError);
        QSignalSpy restored(store.get(), &CertificatesModel::backupRestored);
        store->importCertificate(QUrl::fromLocalFile(path));
        store->waitForImports();
        QCOMPARE(errors.count(), 1);
        if (!error.isEmpty()) {
            QCOMPARE(errors.at(0).at(0).toString(), error);
        }
        // A bad backup is refused as a whole: no success signal, no rows, and no trust list that
        // the user could remove.
        QCOMPARE(restored.count(), 0);
        QCOMPARE(store->rowCount(QModelIndex()), 0);
        const auto lists = OrvoTrustLists::list();
        QVERIFY(std::none_of(lists.cbegin(), lists.cend(), [](const auto &entry) { return entry.removable; }));
    }

    void testModeWritesNoBackup()
    {
        CertificatesModel samples(true);
        CertificateCopies copies(&samples, true);
        // Asking first and trying anyway are tested separately: backUp() has to refuse by itself,
        // and leave no file behind.
        QVERIFY(!copies.canBackUp());
        const QString path = m_dir.filePath(QStringLiteral("samples.sanivo-backup"));
        QCOMPARE(copies.backUp(QUrl::fromLocalFile(path)),
                 QStringLiteral("Test mode shows sample certificates only; they are not backed up."));
        QVERIFY(!QFile::exists(path));
    }

    void inspectReadsABackup()
    {
        const QString backup = makeBackup();
        QVERIFY(!backup.isEmpty());
        QProcess inspect;
        inspect.start(QStringLiteral(SANIVO_BINARY_DIR "/bin/sanivo-inspect"), { backup });
        // Also fails when the program could not be started, or has not ended within 30 seconds.
        QVERIFY(inspect.waitForFinished(30000));
        QCOMPARE(inspect.exitCode(), 0);
        // Trimmed first, because a final newline would give a fourth, empty entry.
        const QList<QByteArray> lines = inspect.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
    }
};

QTEST_GUILESS_MAIN(BackupRestoreTest)
#include "tst_backuprestore.moc"
