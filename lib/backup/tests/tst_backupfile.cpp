// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <backupfile.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace {

using Entries = QVector<QPair<QString, QByteArray>>;

// Builds the archive with QuaZip directly, so that tests can make zips that Backup::encode() would
// not. The inner scope ends the archive before the buffer's bytes are taken.
QByteArray zipOf(const Entries &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QuaZip zip(&buffer);
        zip.open(QuaZip::mdCreate);
        for (const auto &entry : entries) {
            QuaZipFile file(&zip);
            file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first));
            file.write(entry.second);
            file.close();
        }
        zip.close();
    }
    return buffer.data();
}

// One manifest entry with the four fields read() looks at; size and hash are worked out here,
// apart from the code under test.
QJsonObject entryOf(const QString &name, const QString &type, const QByteArray &content)
{
    return { { QStringLiteral("name"), name },
             { QStringLiteral("type"), type },
             { QStringLiteral("size"), double(content.size()) },
             { QStringLiteral("sha256"),
               QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()) } };
}

// Leaves out the program version and the date, which read() accepts as missing. The defaults give
// a manifest that passes the format and version checks.
QByteArray manifestOf(const QJsonArray &entries, int version = 1,
                      const QString &format = QStringLiteral("sanivo-backup"))
{
    return QJsonDocument(QJsonObject { { QStringLiteral("format"), format },
                                       { QStringLiteral("formatVersion"), version },
                                       { QStringLiteral("entries"), entries } })
        .toJson();
}

// A backup made by hand, whose manifest describes @p described while the zip holds @p held.
QByteArray handMade(const QByteArray &described, const QByteArray &held,
                    const QString &name = QStringLiteral("certificates.txt"),
                    const QString &type = QStringLiteral("certificates"))
{
    // With the same bytes for both, size and hash agree, and a rejection must come from the name,
    // the type or the content itself.
    const QByteArray manifest = manifestOf({ entryOf(name, type, described) });
    return zipOf({ { QStringLiteral("manifest.json"), manifest }, { name, held } });
}

Backup::Contents sampleContents()
{
    Backup::Contents contents;
    // The second payload begins with a zero byte, so its length is given: a constructor looking
    // for the terminator would see an empty string. It shows that payloads need not be text.
    contents.certificates = { QByteArrayLiteral("HC1:first"), QByteArray("\x00\x01binary", 8) };
    contents.trustLists = { { QStringLiteral("did.json"), QByteArrayLiteral("{\"id\": \"did:web:example\"}") } };
    contents.programVersion = QStringLiteral("1.2.3");
    // Whole seconds, since the ISO format in the manifest drops milliseconds and the round trip
    // compares dates exactly.
    contents.date = QDateTime(QDate(2026, 12, 24), QTime(18, 0), Qt::UTC);
    return contents;
}

// read() passes these through i18n(), so the comparisons hold only while the tests run with
// untranslated messages.
const QString damaged = QStringLiteral("The backup is damaged.");
const QString foreign = QStringLiteral("This is not a Sanivo backup.");

} // namespace

// Covers the backup format from both ends: what encode() makes must come back unchanged, while
// zips built by hand must fail with one particular message. The slots ending in _data feed rows to
// the slot of the same name. The last two tests go through write() and check what it leaves on
// disk.
class BackupFileTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTrip()
    {
        const Backup::Contents contents = sampleContents();
        const QByteArray data = Backup::encode(contents);
        // No file name is passed, so recognition has to rest on the manifest.
        QVERIFY(Backup::isBackup(data));
        const Backup::ReadResult read = Backup::read(data);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.contents.certificates, contents.certificates);
        QCOMPARE(read.contents.trustLists.size(), 1);
        QCOMPARE(read.contents.trustLists.first().name, QStringLiteral("did.json"));
        QCOMPARE(read.contents.trustLists.first().content, contents.trustLists.first().content);
        QCOMPARE(read.contents.programVersion, QStringLiteral("1.2.3"));
        QCOMPARE(read.contents.date, contents.date);
    }

    void recognition_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("backup");
        // The name lacks the backup suffix, so the manifest's format decides.
        QTest::newRow("A backup, whatever its name")
            << Backup::encode(sampleContents()) << QStringLiteral("x.zip") << true;
        // These bytes are no zip, yet the suffix alone gives true; read() is then the one to
        // refuse them.
        QTest::newRow("Anything named as a backup")
            << QByteArrayLiteral("garbage") << QStringLiteral("a.sanivo-backup") << true;
        // A wallet pass has a manifest.json of its own.
        QTest::newRow("A wallet pass is none")
            << zipOf({ { QStringLiteral("manifest.json"), QByteArrayLiteral("{\"pass.json\": \"00\"}") },
                       { QStringLiteral("pass.json"), QByteArrayLiteral("{}") } })
            << QStringLiteral("a.pkpass") << false;
        // Fails at the zip signature, before the module is needed.
        QTest::newRow("A text file is none") << QByteArrayLiteral("HC1:NCF") << QStringLiteral("a.txt") << false;
    }

    void recognition()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, fileName);
        QFETCH(bool, backup);
        QCOMPARE(Backup::isBackup(data, fileName), backup);
    }

    void rejected_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");

        const QByteArray good = Backup::encode(sampleContents());
        // A well-formed line of 13 bytes, newline included. Rows using it fail for the reason they
        // name, not because of bad Base64.
        const QByteArray line = QByteArrayLiteral("SEMxOmZpcnN0\n");
        QTest::newRow("Not a zip file") << QByteArrayLiteral("HC1:not a backup") << foreign;
        QTest::newRow("Empty") << QByteArray() << foreign;
        // The start still carries the zip signature, so this is damaged and not foreign; opening
        // fails since a zip's directory lies at its end.
        QTest::newRow("Truncated in the middle") << good.left(good.size() / 2) << damaged;
        // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it and
        // the tail of the directory.
        QTest::newRow("Truncated before its directory") << good.left(good.size() - 30) << damaged;
        QTest::newRow("A zip without a manifest") << zipOf({ { QStringLiteral("certificates.txt"), line } }) << damaged;
        // The list of entries is empty too, but the format is checked first, which is why the
        // message is the foreign one.
        QTest::newRow("A manifest of another program")
            << zipOf({ { QStringLiteral("manifest.json"), manifestOf({}, 1, QStringLiteral("other-backup")) } })
            << foreign;
        // Version 2 is above the supported 1 and is refused before the empty list of entries could
        // count as damage.
        QTest::newRow("A later format version") << zipOf({ { QStringLiteral("manifest.json"), manifestOf({}, 2) } })
                                                << QStringLiteral("The backup was made by a later version of Sanivo.");
        // The closing brace is missing, so parsing fails before the format name can be looked at.
        QTest::newRow("A manifest that is no JSON")
            << zipOf({ { QStringLiteral("manifest.json"), QByteArrayLiteral("{\"format\": \"sanivo-backup\"") } })
            << damaged;
        // Format and version pass and the loop over the entries does not run; the missing
        // certificate list is what fails.
        QTest::newRow("No certificate list")
            << zipOf({ { QStringLiteral("manifest.json"), manifestOf({}) } }) << damaged;
        // Both lines are 13 bytes long, so the size check passes and only the hash can tell them
        // apart.
        QTest::newRow("An entry that does not match its hash")
            << handMade(line, QByteArrayLiteral("SEMxOmZpcnN1\n")) << damaged;
        // The zip holds 26 bytes where the manifest says 13, which is over the limit passed to the
        // reader.
        QTest::newRow("An entry longer than the manifest says") << handMade(line, line + line) << damaged;
        QTest::newRow("An entry the zip lacks") << zipOf(
            { { QStringLiteral("manifest.json"),
                manifestOf({ entryOf(QStringLiteral("certificates.txt"), QStringLiteral("certificates"), line) }) } })
                                                << damaged;
        // After the prefix "trust/" the name is "../../.bashrc", which isPlainName() refuses; the
        // entry is not read at all.
        QTest::newRow("A trust list named with folders")
            << handMade(line, line, QStringLiteral("trust/../../.bashrc"), QStringLiteral("trust-list")) << damaged;
        QTest::newRow("A hidden trust list")
            << handMade(line, line, QStringLiteral("trust/.profile"), QStringLiteral("trust-list")) << damaged;
        // Size and hash are right, so the asterisk reaches the decoder, which aborts on it.
        QTest::newRow("A certificate line that is no Base64")
            << handMade(QByteArrayLiteral("not*base64\n"), QByteArrayLiteral("not*base64\n")) << damaged;

        // Sixty-four megabytes of zeros that the manifest claims to be a line.
        const QByteArray bomb(Backup::maxEntrySize + 1, '\0');
        // The manifest claims 13 bytes, and that is the read limit. The zip's directory gives the
        // real size, so the entry is refused without being unpacked.
        QTest::newRow("An entry above the size limit (a zip bomb)") << zipOf(
            { { QStringLiteral("manifest.json"),
                manifestOf({ entryOf(QStringLiteral("certificates.txt"), QStringLiteral("certificates"), line) }) },
              { QStringLiteral("certificates.txt"), bomb } }) << damaged;
        // The claim of 1e12 bytes fails the range check before the zip is asked for the entry, so
        // no hash is needed here.
        QTest::newRow("A manifest claiming an entry above the limit")
            << zipOf({ { QStringLiteral("manifest.json"),
                         manifestOf({ QJsonObject { { QStringLiteral("name"), QStringLiteral("certificates.txt") },
                                                    { QStringLiteral("type"), QStringLiteral("certificates") },
                                                    { QStringLiteral("size"), 1e12 } } }) },
                       { QStringLiteral("certificates.txt"), line } })
            << damaged;

        Entries many { { QStringLiteral("manifest.json"), manifestOf({}) } };
        // Adds 1001 entries to the manifest, 1002 in all, so readManifest() gives up at the count
        // of 1000 without reading the manifest.
        for (int i = 0; i < Backup::maxEntries + 1; ++i) {
            many.append({ QStringLiteral("trust/%1").arg(i), QByteArray() });
        }
        QTest::newRow("More entries than a wallet pass may hold") << zipOf(many) << damaged;
    }

    void rejected()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        const Backup::ReadResult read = Backup::read(data);
        QVERIFY(!read.ok);
        QCOMPARE(read.error, error);
        // A failed result must carry no contents, even where entries before the bad one had been
        // read.
        QVERIFY(read.contents.certificates.isEmpty());
        QVERIFY(read.contents.trustLists.isEmpty());
    }

    void writtenForTheUserOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sanivo-backup"));
        QString error;
        QVERIFY2(Backup::write(path, sampleContents(), &error), qPrintable(error));
        // Qt reports the owner's rights and those of the current user separately, so both pairs
        // are expected. The comparison is exact: a right for the group or for others would fail
        // it.
        QCOMPARE(QFileInfo(path).permissions(),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(Backup::read(file.readAll()).ok);
    }

    void failedWriteLeavesNothing()
    {
        QTemporaryDir dir;
        // A folder in the way: the old one stays as it was, and no temporary file is left beside it.
        const QString path = dir.filePath(QStringLiteral("a.sanivo-backup"));
        QVERIFY(QDir().mkdir(path));
        QString error;
        QVERIFY(!Backup::write(path, sampleContents(), &error));
        // Only the start is compared, because the rest is the system's own reason.
        QVERIFY(error.startsWith(QStringLiteral("Could not write ") + path));
        // Hidden entries are listed too, so a leftover temporary file would show up even with a
        // leading dot.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("a.sanivo-backup") });
        QVERIFY(QFileInfo(path).isDir());

        // The parent folder does not exist, and write() must fail without creating it.
        QVERIFY(!Backup::write(dir.filePath(QStringLiteral("missing/a.sanivo-backup")), sampleContents(), &error));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    }
};

// Creates a QCoreApplication without a GUI; the zip module's default folder is found relative to
// the application's own.
QTEST_GUILESS_MAIN(BackupFileTest)
#include "tst_backupfile.moc"
