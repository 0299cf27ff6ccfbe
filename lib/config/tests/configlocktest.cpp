// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvoconfig.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <unistd.h>

// This program sees a file system without locks, as NFS without a lock daemon.
extern "C" int flock(int, int)
{
    // Each call fails with ENOLCK rather than EWOULDBLOCK, which would mean that another holder
    // has the lock, not that locking is unavailable.
    errno = ENOLCK;
    return -1;
}

// The store's lock where flock() fails: a lock file, taken over only from a holder that is gone.
class TestConfigLock : public QObject
{
    Q_OBJECT

private:
    static QByteArray ownName()
    {
        // The inner QFileInfo follows the /proc link to the path of the running executable; the
        // outer one keeps only its last component.
        return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).fileName().toUtf8();
    }

    // Gives a process number that belonged to a real process: a short-lived child is started and
    // waited for, so that it has been reaped by the time its number is returned.
    static qint64 endedProcess()
    {
        QProcess process;
        process.start(QStringLiteral("true"), QStringList());
        process.waitForStarted();
        // Read before waiting for the end, because QProcess reports 0 once the process has
        // finished.
        const qint64 pid = process.processId();
        process.waitForFinished();
        return pid;
    }

private Q_SLOTS:
    void lockFileStandsIn()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("sanivorc"));
        OrvoConfigLock first(config);
        QVERIFY2(first.lock(), qPrintable(first.errorString()));
        QVERIFY(QFile::exists(config + QStringLiteral(".lock.pid")));
        // Holders in one process share it, as with flock().
        OrvoConfigLock second(config);
        QVERIFY(second.lock());
        second.unlock();
        first.unlock();
        // Checked only after both holders have unlocked, since they share the one file.
        QVERIFY(!QFile::exists(config + QStringLiteral(".lock.pid")));
    }

    void leftLockFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("takenOver");
        const QByteArray host = QSysInfo::machineHostName().toUtf8();
        const QByteArray machine = QSysInfo::machineUniqueId();
        const QByteArray boot = QSysInfo::bootUniqueId();
        const QByteArray self = QByteArray::number(::getpid());
        const QByteArray ended = QByteArray::number(endedProcess());
        // One field a line with a closing newline, in the order process number, program name,
        // host, machine, boot.
        const auto lines = [](const QList<QByteArray> &fields) -> QByteArray { return fields.join('\n') + '\n'; };

        QTest::newRow("A process of this machine that has ended")
            << lines({ ended, "sanivo", host, machine, boot }) << 0 << true;
        QTest::newRow("A running program of the name it gives")
            << lines({ self, ownName(), host, machine, boot }) << 0 << false;
        QTest::newRow("Its number taken again by another program")
            << lines({ self, "sanivo-not-this", host, machine, boot }) << 0 << true;
        // Number and name both match this running test, so the boot field alone makes the holder
        // count as gone.
        QTest::newRow("Made on an earlier boot")
            << lines({ self, ownName(), host, machine, "another-boot" }) << 0 << true;
        // The number has ended here, but that says nothing about a process elsewhere; an age of
        // 3600 seconds must not free the lock either.
        QTest::newRow("Another machine, whose holder may run")
            << lines({ ended, "sanivo", "elsewhere", "another-machine", "another-boot" }) << 3600 << false;
        QTest::newRow("Without machine and boot, this host, ended") << lines({ ended, "sanivo", host }) << 0 << true;
        QTest::newRow("Empty, being written") << QByteArray() << 0 << false;
        // With no fields to compare, age decides: 0 seconds is refused above, 120 seconds is taken
        // over.
        QTest::newRow("Empty, left by a crash long ago") << QByteArray() << 120 << true;
    }

    void leftLockFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, ageSeconds);
        QFETCH(bool, takenOver);
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("sanivorc"));
        const QString path = config + QStringLiteral(".lock.pid");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        // setFileTime() needs an open file, so it comes before close().
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        file.close();

        OrvoConfigLock lock(config);
        QCOMPARE(lock.lock(), takenOver);
        // A refused lock must also be reported as held by someone else, not as some other failure.
        QCOMPARE(lock.heldElsewhere(), !takenOver);
        // A refused attempt must leave the holder's file byte for byte as it was.
        if (!takenOver) {
            QFile kept(path);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), content);
        }
    }
};

QTEST_GUILESS_MAIN(TestConfigLock)
#include "configlocktest.moc"
