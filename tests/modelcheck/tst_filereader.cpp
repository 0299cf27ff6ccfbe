// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "filereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Runs FileReader::read() on ordinary files, a missing path, a folder, a FIFO, a device and kernel
// files, and compares both the result code and the bytes handed back. read_data() builds its
// fixtures in a temporary directory that lives as long as the test object, and read() makes a
// fresh reader for each row. Declaring Result as a metatype lets it serve as a column of the test
// data.
Q_DECLARE_METATYPE(FileReader::Result)

class FileReaderTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) {
            // Ends the whole run, so no row is ever judged against a fixture that was cut short.
            qFatal("cannot write fixture file");
        }
        return path;
    }

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FileReader::Result>("result");
        QTest::addColumn<QByteArray>("content");
        // Must equal the first argument of FileReader in read(): 16 bytes still pass, 17 give
        // TooLarge and no content.
        const QByteArray limit(16, 'x');
        QTest::newRow("A file is read whole")
            << file(QStringLiteral("some"), "HC1:abc\n") << FileReader::Result::Read << QByteArray("HC1:abc\n");
        QTest::newRow("An empty file is read")
            << file(QStringLiteral("empty"), QByteArray()) << FileReader::Result::Read << QByteArray();
        QTest::newRow("A file of exactly the limit is read")
            << file(QStringLiteral("limit"), limit) << FileReader::Result::Read << limit;
        QTest::newRow("One byte more is too large")
            << file(QStringLiteral("over"), limit + 'x') << FileReader::Result::TooLarge << QByteArray();
        QTest::newRow("No path") << QString() << FileReader::Result::CannotOpen << QByteArray();
        QTest::newRow("A missing file") << m_dir.filePath(QStringLiteral("missing")) << FileReader::Result::CannotOpen
                                        << QByteArray();
        QTest::newRow("A folder") << m_dir.path() << FileReader::Result::CannotOpen << QByteArray();
        const QString fifo = m_dir.filePath(QStringLiteral("fifo"));
        // A failed QCOMPARE returns from here, so the rows below would not be added. Opening a
        // FIFO to read normally blocks until a writer comes, so a reader that waited would hang on
        // this row.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QTest::newRow("A FIFO without a writer") << fifo << FileReader::Result::CannotOpen << QByteArray();
        // Reading would never reach an end, and stopping at the limit would give TooLarge;
        // CannotOpen shows that it is refused earlier.
        QTest::newRow("An endless device")
            << QStringLiteral("/dev/zero") << FileReader::Result::CannotOpen << QByteArray();
        QTest::newRow("A file of the kernel's (proc)")
            << QStringLiteral("/proc/self/status") << FileReader::Result::CannotRead << QByteArray();
        if (QFile::exists(QStringLiteral("/sys/kernel/uevent_seqnum"))) {
            QTest::newRow("A file of the kernel's (sys)")
                << QStringLiteral("/sys/kernel/uevent_seqnum") << FileReader::Result::CannotRead << QByteArray();
        }
    }

    void read()
    {
        QFETCH(QString, path);
        QFETCH(FileReader::Result, result);
        QFETCH(QByteArray, content);
        // Filled beforehand, so the rows that fail prove that old content is cleared, and the
        // others that it is replaced and not appended to.
        QByteArray read("left from before");
        QCOMPARE(FileReader(16, 100).read(path, &read), result);
        QCOMPARE(read, content);
    }
};

QTEST_GUILESS_MAIN(FileReaderTest)
#include "tst_filereader.moc"
