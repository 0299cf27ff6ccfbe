// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotrustlists.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "schemes/divockeys.h"
#include "trustlistfixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace OrvoTrustLists;

namespace {
// A payload that parses to nothing, or to another type, yields a default-constructed certificate
// here, so the result is then the state of that default. The callers cast their expected
// enumerator to int to match.
int signatureOf(const QByteArray &payload)
{
    return OrvoHealthCertificateParser::parse(payload).value<OrvoVaccinationCertificate>().signatureState();
}

// Creates missing parent folders first, since the update folder need not exist yet. An existing
// file is overwritten, and a short write counts as failure. The file is closed on return, so a
// later read of the folder sees the content.
bool write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Keeps the order of list(), which the tests rely on when they pick entries by index. Only files
// directly in the folder match, not those in folders below it.
QVector<Entry> entriesIn(const QString &folder)
{
    QVector<Entry> found;
    const auto entries = list();
    for (const Entry &entry : entries) {
        // The canonical path resolves symbolic links, as a temporary folder may be reached through
        // one. It is empty for a folder that does not exist, which then matches no entry.
        if (QFileInfo(entry.path).absolutePath() == QDir(folder).canonicalPath()) {
            found.append(entry);
        }
    }
    return found;
}
} // namespace

// The trust files that ship with the program: read like the user's own, never removed, switched off by name,
// replaced by their refreshed copies.
class BuiltInTrustTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // Replaced by init() before each test, which deletes the previous folder with its files;
    // m_home in contrast lasts for the whole run.
    std::unique_ptr<QTemporaryDir> m_user;
    std::unique_ptr<QTemporaryDir> m_shipped;

    QString shipped(const QString &name) const { return QDir(m_shipped->path()).filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        // No system folder of the machine counts.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_home.filePath(QStringLiteral("none"))));
    }

    // The folders and switches are process-wide, so each one is set again here. Without that, the
    // key file switched off by one test or the default folders disabled by another would carry
    // over into the next test.
    void init()
    {
        m_user = std::make_unique<QTemporaryDir>();
        m_shipped = std::make_unique<QTemporaryDir>();
        setUserFolder(m_user->path());
        setShippedFolder(m_shipped->path());
        setSwitchedOff({});
        setDefaultFolders(true);
    }

    // The temporary folders are deleted together with this object, so the library is first told to
    // stop using their paths.
    void cleanupTestCase()
    {
        setShippedFolder({});
        setUserFolder({});
    }

    void shippedFileIsBuiltInAndSwitchedOffByName()
    {
        // Text ahead of the PEM block does not keep the certificate from being read, and the day
        // on its "Snapshot:" line becomes the entry's date, at midnight UTC.
        QVERIFY(write(shipped(QStringLiteral("signers.pem")),
                      "Sanivo trust snapshot: test\nSnapshot: 2024-01-08\n\n" + Fixtures::signerCertificatePem()));
        QVERIFY(write(QDir(m_user->path()).filePath(QStringLiteral("mine.json")),
                      SchemeFixtures::shcKeySet(QStringLiteral("https://issuer.example"))));
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::ValidSignature));

        auto entries = entriesIn(m_shipped->path());
        QCOMPARE(entries.size(), 1);
        QVERIFY(entries.at(0).builtIn);
        QVERIFY(!entries.at(0).removable);
        QVERIFY(entries.at(0).used());
        QCOMPARE(entries.at(0).date, QDateTime(QDate(2024, 1, 8), QTime(0, 0), Qt::UTC));
        QVERIFY(!remove(entries.at(0).path));
        const auto mine = entriesIn(m_user->path());
        QCOMPARE(mine.size(), 1);
        QVERIFY(!mine.at(0).builtIn);
        QVERIFY(mine.at(0).removable);

        // A second file, after it by name: switching the first off keeps the order.
        QVERIFY(write(shipped(QStringLiteral("z-keys.json")),
                      SchemeFixtures::shcKeySet(QStringLiteral("https://shipped.example"))));
        setSwitchedOff({ QStringLiteral("signers.pem") });
        // Unknown rather than invalid: with the file switched off, no signer is found for the key
        // id, so there is nothing to check the signature against.
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::UnknownSignature));
        entries = entriesIn(m_shipped->path());
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).switchedOff);
        QVERIFY(!entries.at(0).used());
        // A switched-off file is still read for the listing, so its signer is counted although it
        // does not verify anything.
        QCOMPARE(entries.at(0).signers, 1);
        QVERIFY(entries.at(1).used());
        // Only built-in files are switched off: the same name in the user's folder still counts, once confirmed.
        const QString own = QDir(m_user->path()).filePath(QStringLiteral("signers.pem"));
        QVERIFY(write(own, Fixtures::signerCertificatePem()));
        reloadStore();
        // Confirmation goes by content hash, which is taken from the listing, so the store has to
        // be read again before this loop. It runs over a copy of the entries, which setConfirmed()
        // cannot change.
        for (const Entry &entry : entriesIn(m_user->path())) {
            if (QFileInfo(entry.path).fileName() == QLatin1String("signers.pem")) {
                setConfirmed({ entry.contentHash });
            }
        }
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::ValidSignature));
        // Takes back the confirmation and the user's copy, so that the last check can only succeed
        // through the shipped file.
        setConfirmed({});
        QFile::remove(own);

        setSwitchedOff({});
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::ValidSignature));
    }

    // DIVOC looks up its keys by file name: a switched-off key file counts for nothing there either.
    void switchedOffDivocKeyIsNotFound()
    {
        QVERIFY(DivocFixtures::writeKeys(m_shipped->path()));
        const QByteArray credential = DivocFixtures::vaccination();
        QCOMPARE(signatureOf(credential), int(OrvoHealthCertificate::ValidSignature));
        // The file name is derived from the credential's verification method, the same way for the
        // switch as for the lookup. Turning off this single file is enough to lose the signature.
        setSwitchedOff({ DivocKeys::pemFileName(DivocFixtures::method(DivocFixtures::Key::Rsa)) });
        QCOMPARE(signatureOf(credential), int(OrvoHealthCertificate::UnknownSignature));
    }

    // The refreshed snapshot and its signature file take the shipped ones' place, and verify as they did.
    void refreshedCopyReplacesShippedOne()
    {
        const QByteArray old
            = TrustListFixtures::vciSnapshot(QStringLiteral("https://old.example"), { SchemeFixtures::jwk() });
        QVERIFY(write(shipped(QStringLiteral("anchor.pem")), TrustListFixtures::listSignerPem(0)));
        QVERIFY(write(shipped(QStringLiteral("vci_snapshot.json")), old));
        QVERIFY(write(shipped(QStringLiteral("vci_snapshot.sig")), TrustListFixtures::vciSnapshotSignature(old)));
        // A signature file without a list of the same name. It stays an entry of its own and,
        // unlike the snapshot's signature, is not replaced by the update below.
        QVERIFY(write(shipped(QStringLiteral("other.sig")), QByteArray(64, 'x')));
        auto entries = entriesIn(m_shipped->path());
        // Sorted by name: anchor.pem, other.sig, vci_snapshot.json, vci_snapshot.sig, hence the
        // indexes 1 to 3 below.
        QCOMPARE(entries.size(), 4);
        QCOMPARE(QFileInfo(entries.at(1).path).fileName(), QStringLiteral("other.sig"));
        QCOMPARE(entries.at(2).kind, VciDirectory);
        QCOMPARE(entries.at(2).verification(), Verified);
        QCOMPARE(entries.at(2).signatureFile, entries.at(3).path);

        // Another issuer makes the content differ from the old snapshot, so it needs a signature
        // made over the new bytes.
        const QByteArray fresh
            = TrustListFixtures::vciSnapshot(QStringLiteral("https://new.example"), { SchemeFixtures::jwk() });
        QVERIFY(write(QDir(updateFolder()).filePath(QStringLiteral("vci_snapshot.json")), fresh));
        QVERIFY(write(QDir(updateFolder()).filePath(QStringLiteral("vci_snapshot.sig")),
                      TrustListFixtures::vciSnapshotSignature(fresh)));
        reloadStore();
        entries = entriesIn(m_shipped->path());
        // The two snapshot files are gone from the listing because files of the same names exist
        // in the update folder; anchor.pem and other.sig remain.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(QFileInfo(entries.at(1).path).fileName(), QStringLiteral("other.sig"));
        const auto updated = entriesIn(updateFolder());
        QCOMPARE(updated.size(), 2);
        QVERIFY(updated.at(0).builtIn);
        QVERIFY(!updated.at(0).removable);
        // The update folder holds no anchor of its own: the certificate in the shipped folder
        // vouches for the refreshed list too.
        QCOMPARE(updated.at(0).verification(), Verified);
        // Not listed among the user's own lists either.
        QCOMPARE(entriesIn(m_user->path()).size(), 0);
    }

    void withoutDefaultFoldersOnlyAddedOnesCount()
    {
        // The signer is put into both default folders, so the unknown signature below shows that
        // neither of them is read.
        QVERIFY(write(shipped(QStringLiteral("signers.pem")), Fixtures::signerCertificatePem()));
        QVERIFY(write(QDir(m_user->path()).filePath(QStringLiteral("signers.pem")), Fixtures::signerCertificatePem()));
        setDefaultFolders(false);
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::UnknownSignature));
        QCOMPARE(list().size(), 0);

        QTemporaryDir added;
        QVERIFY(write(QDir(added.path()).filePath(QStringLiteral("signer.pem")), Fixtures::signerCertificatePem()));
        // Folders added explicitly count even while the default ones are off. The one entry listed
        // afterwards is this folder's file, and it is not marked as built in.
        OrvoHealthCertificate::addTrustDirectory(added.path());
        QCOMPARE(signatureOf(Fixtures::vaccination()), int(OrvoHealthCertificate::ValidSignature));
        QCOMPARE(list().size(), 1);
        QVERIFY(!list().at(0).builtIn);
    }

private:
    // A folder's files changed behind the store's back.
    static void reloadStore() { setSwitchedOff(switchedOff()); }
};

QTEST_GUILESS_MAIN(BuiltInTrustTest)
#include "builtintrusttest.moc"
