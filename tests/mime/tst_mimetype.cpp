// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <documentfixtures.h>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// What a desktop's MIME database makes of wallet passes once our definition is
// installed beside the system's: a pass whatever its name and wherever its
// pass.json lies among the first entries, and a plain zip stays a zip.
class TestMimeType : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Creates the file in the "files" folder that initTestCase() makes and returns its full path.
    // A failure ends the run through qFatal(), because QVERIFY expands to a bare return and cannot
    // stand in a function that returns a value. The file is closed when the function returns, so
    // the caller finds the whole content on disk.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("files/") + name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write fixture");
        return path;
    }

private Q_SLOTS:
    // Builds a private MIME database in the temporary folder: both definitions are copied in,
    // update-mime-database compiles them, and only then do the environment variables point Qt at
    // the result. A skip here skips all the tests of the class.
    void initTestCase()
    {
        const QString system = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
        if (!QFile::exists(system) || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QSKIP("shared-mime-info is not installed");
        QVERIFY(m_dir.isValid());
        const QString packages = m_dir.filePath(QStringLiteral("share/mime/packages"));
        QVERIFY(QDir().mkpath(packages));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("files"))));
        QVERIFY(QFile::copy(system, packages + QStringLiteral("/freedesktop.org.xml")));
        QVERIFY(QFile::copy(QStringLiteral(SANIVO_BINARY_DIR "/data/org.sanivo.Sanivo.mime.xml"),
                            packages + QStringLiteral("/org.sanivo.Sanivo.xml")));
        QProcess update;
        // The tool is given the "mime" folder, not "packages": it reads the XML files in the
        // subfolder and writes the compiled database beside it.
        update.start(QStringLiteral("update-mime-database"), { m_dir.filePath(QStringLiteral("share/mime")) });
        QVERIFY(update.waitForFinished(60000));
        QCOMPARE(update.exitCode(), 0);
        // Read before the database is first used, so only our folder counts.
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("share")).toLocal8Bit());
        // This folder is never made, so definitions installed for the current user cannot change
        // the result.
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("none")).toLocal8Bit());
    }

    void detected_data()
    {
        using DocumentFixtures::zip;
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        const QByteArray pass = QByteArrayLiteral("{\"formatVersion\": 1}");
        // The filler byte is i * 7919 modulo 251, giving 0, 138, 25 and so on, with a repeat only
        // after 251 bytes.
        QByteArray icon(3000, 'x');
        for (int i = 0; i < icon.size(); ++i)
            icon[i] = char((i * 7919) % 251);
        QTest::newRow("pass.json first, no name")
            << QStringLiteral("download") << zip({ { QStringLiteral("pass.json"), pass } })
            << QStringLiteral("application/vnd.apple.pkpass");
        QTest::newRow("pass.json after a picture, no name")
            << QStringLiteral("download2")
            << zip({ { QStringLiteral("icon.png"), icon },
                     { QStringLiteral("manifest.json"), QByteArrayLiteral("{}") },
                     { QStringLiteral("pass.json"), pass } })
            << QStringLiteral("application/vnd.apple.pkpass");
        QTest::newRow("named .pkpass") << QStringLiteral(
            "ticket.pkpass") << zip({ { QStringLiteral("icon.png"), icon }, { QStringLiteral("pass.json"), pass } })
                                       << QStringLiteral("application/vnd.apple.pkpass");
        // The counterpart to the rows above: a zip without pass.json must not be taken for a pass.
        QTest::newRow("plain zip") << QStringLiteral("archive") << zip({ { QStringLiteral("notes.txt"), icon } })
                                   << QStringLiteral("application/zip");
    }

    void detected()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        const QString path = write(name, content);
        // mimeTypeForFile() weighs both name and content. Names such as "download" have no
        // extension, so there the content alone has to decide.
        QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), type);
    }

    // The system's own definition stays as it is: its name, glob and parent.
    void systemDefinitionKept()
    {
        const QMimeType pass = QMimeDatabase().mimeTypeForName(QStringLiteral("application/vnd.apple.pkpass"));
        // comment() follows the current locale, so this text is the untranslated one.
        QCOMPARE(pass.comment(), QStringLiteral("Apple Wallet pass"));
        QCOMPARE(pass.globPatterns(), QStringList { QStringLiteral("*.pkpass") });
        QCOMPARE(pass.parentMimeTypes(), QStringList { QStringLiteral("application/zip") });
    }
};

QTEST_GUILESS_MAIN(TestMimeType)
#include "tst_mimetype.moc"
