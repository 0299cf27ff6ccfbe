// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include <orvoconfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks configuration reading and writing against real files in a temporary folder. init() makes
// a new folder for each run of a test and points the XDG variables at it. Tests then put entries
// in place with store(), or raw bytes with writeFile(), and look at the result through readBack(),
// which opens a new object and so sees the disk rather than memory. Tests that need a second
// process, a killed one or changed limits fork; such a child leaves through _exit() and reports by
// pipe, exit status or the file it wrote.
const QString fileName = QStringLiteral("sanivorc");
const QString groupName = QStringLiteral("General");
const QString key = QStringLiteral("certificates");

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// it exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes past OrvoConfig, so a test can lay down bytes that the writer would not produce. A failed
// check in here returns from this helper only; QtTest still records the test as failed.
void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// With the default def a missing entry looks the same as an empty list. Tests that must tell them
// apart pass a def that differs from the value they expect.
QStringList readBack(const QString &k = key, const QStringList &def = QStringList())
{
    OrvoConfig config(fileName, OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
    return config.group(groupName).readEntry(k, def);
}

// The object is gone when this returns, so a later readBack() shares nothing with it but the file.
void store(const QStringList &value, const QString &k = key)
{
    OrvoConfig config(fileName, OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation);
    OrvoConfigGroup group = config.group(groupName);
    group.writeEntry(k, value, OrvoConfig::Normal);
}

// Has to differ from 0 and from the 1 of CHILD_CHECK, as the parent turns this status into a
// skipped test.
constexpr int skipStatus = 77;

// A failed check in a child process ends it; QtTest's checks work in the parent only.
#define CHILD_CHECK(condition)                                                                                         \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "Check failed in the child, line %d: %s\n", __LINE__, #condition);                    \
            ::_exit(1);                                                                                                \
        }                                                                                                              \
    } while (false)

// Filled by recordWarning() in the forked child only; the parent has its own copy, which stays
// empty.
QStringList childWarnings;

// Messages of other types are dropped while this handler is installed, so they do not disturb the
// count of warnings.
void recordWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg) {
        childWarnings.append(message);
    }
}

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    // Sent in a single write(), because the kernel takes an id map as a whole. A short write or an
    // error counts as failure.
    const bool written = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// A 64 KiB tmpfs on folder, in a mount namespace of this process's own.
bool mountSmallTmpfs(const QString &folder)
{
    // Read before unshare(): in a new user namespace without a map these calls would return the
    // overflow id instead of the real one.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWNS) != 0) {
        // Without the right to make a mount namespace, one is tried inside a new user namespace.
        // An unprivileged process must deny setgroups before it may write gid_map. A uid of 1000
        // gives the map "0 1000 1": id 0 inside is 1000 outside, for one id.
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
            return false;
        }
    }
    // Mounts are made private first, all the way down, so that the tmpfs does not spread to the
    // namespace the process came from.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && ::mount("sanivotest", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                   "size=64k,mode=0700")
        == 0;
}

[[noreturn]] void failedWriteInChild(bool fullDisk)
{
    // The temporary object serves only to learn the path. The mount must come before any object
    // that writes, or the files would lie in the folder beneath it.
    const QString folder = QFileInfo(OrvoConfig(fileName).filePath()).path();
    if (fullDisk && !mountSmallTmpfs(folder)) {
        ::_exit(skipStatus);
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    {
        OrvoConfig config(fileName);
        OrvoConfigGroup group = config.group(groupName);
        // With its header this file is 27 bytes long, so it also fits under the size limit of 100
        // set further down.
        group.writeEntry(key, { QStringLiteral("old") });
        const QByteArray before = readFile(path);
        CHILD_CHECK(before.contains("certificates=old"));

        // Small enough to sit in a write buffer whole, as a real list does.
        QStringList larger;
        // 20 items of 100 characters and 19 commas make 2019 bytes, far more than that limit lets
        // through.
        for (int i = 0; i < 20; ++i) {
            larger.append(QString(100, QLatin1Char('x')));
        }
        const QString filler = folder + QStringLiteral("/filler");
        if (fullDisk) {
            QFile fill(filler);
            // Unbuffered, so that each write() meets the file system at once and a short count
            // shows that it is full.
            CHILD_CHECK(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'f');
            while (fill.write(block) == block.size()) { }
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending
            // the process. The hard limit stays infinite, so that the soft one can be raised again
            // without privileges.
            const rlimit limit { 100, RLIM_INFINITY };
            CHILD_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
        }
        // Installed around this one write, so that exactly one warning can be demanded below.
        qInstallMessageHandler(recordWarning);
        group.writeEntry(key, larger);
        qInstallMessageHandler(nullptr);

        CHILD_CHECK(readFile(path) == before);
        CHILD_CHECK(childWarnings.size() == 1 && childWarnings.at(0).startsWith(QLatin1String("Cannot write")));
        QDir dir(folder);
        // Frees the space on the full disk. In the other case there is no such file and the failed
        // removal does not matter.
        dir.remove(QStringLiteral("filler"));
        // Nothing but the file and its lock may be left: a half-written copy would show up here.
        CHILD_CHECK(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    == (QStringList { fileName, fileName + QStringLiteral(".lock") }));
        // The object keeps the new value in memory although the disk still has the old one.
        CHILD_CHECK(group.readEntry(key, {}) == larger);

        // Room again: the next change brings the failed one to disk with it.
        const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
        CHILD_CHECK(fullDisk || ::setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        group.writeEntry(QStringLiteral("other"), { QStringLiteral("x") });
        // A new object, so both entries must have come from the file and not from the memory of
        // config.
        OrvoConfig reread(fileName);
        CHILD_CHECK(reread.group(groupName).readEntry(key, {}) == larger);
        CHILD_CHECK(reread.group(groupName).readEntry(QStringLiteral("other"), {})
                    == QStringList { QStringLiteral("x") });
    }
    ::_exit(0);
}

} // namespace

// QtTest runs the private slots as tests, calling init() and cleanup() around each one and, where
// a _data slot gives rows, around each row.
class ConfigTest : public QObject
{
    Q_OBJECT

private:
    // Owned here from init() to cleanup(); deleting it removes the folder with all its files.
    QTemporaryDir *m_dir = nullptr;
    // Only named, not created, by init(), so tests can check whether and with what rights the
    // folder comes into being.
    QString userDir() const { return m_dir->filePath(QStringLiteral("home/config")); }
    QString systemDir() const { return m_dir->filePath(QStringLiteral("system")); }
    QString userFile() const { return userDir() + QLatin1Char('/') + fileName; }

private Q_SLOTS:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // Set anew each time, since a test may point it elsewhere, as ownerOnly() does. Forked
        // children inherit both variables.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(userDir()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(systemDir()));
    }
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // A read-modify-write sees what another writer stored after this object read the file.
    void updateMergesWithTheFile()
    {
        // This object stays open throughout. Its own last knowledge is the list with a alone, so
        // seeing b below proves that the update read the file again.
        OrvoConfig first(fileName);
        OrvoConfigGroup group = first.group(groupName);
        QVERIFY(group.updateEntry(key, [](const QStringList &) { return QStringList { QStringLiteral("a") }; }));
        {
            OrvoConfig second(fileName);
            QVERIFY(second.group(groupName).updateEntry(
                key, [](const QStringList &now) { return now + QStringList { QStringLiteral("b") }; }));
        }
        QStringList seen;
        QVERIFY(group.updateEntry(key, [&seen](const QStringList &now) {
            seen = now;
            return now + QStringList { QStringLiteral("c") };
        }));
        // Checks what the callback was given, apart from what was stored: a right final list alone
        // would not show where b came from.
        QCOMPARE(seen, (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        QCOMPARE(readBack(), (QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
    }

    // While another process holds the lock nothing is written, now or later.
    void updateFailsWhileAnotherProcessHoldsTheLock()
    {
        store({ QStringLiteral("old") });
        const QByteArray before = readFile(userFile());
        // Tells the parent when the child has tried to take the lock, so no sleep or guess at
        // timing is needed.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const pid_t holder = ::fork();
        QVERIFY(holder >= 0);
        if (holder == 0) {
            OrvoConfigLock lock(userFile());
            // The outcome itself is sent, so a child that failed to get the lock is told apart
            // from one that holds it.
            const char done = lock.lock() ? 1 : 0;
            if (::write(ready[1], &done, 1) != 1) {
                ::_exit(1);
            }
            ::pause();
            ::_exit(0);
        }
        char locked = 0;
        // Blocks until the child has reported; only then may the parent try the lock.
        QCOMPARE(::read(ready[0], &locked, 1), ssize_t(1));
        QCOMPARE(locked, char(1));
        {
            // First the lock alone, then below a whole update, which must fail for the same reason
            // and say so.
            OrvoConfigLock mine(userFile());
            QVERIFY(!mine.lock());
            QVERIFY(mine.heldElsewhere());
            OrvoConfig config(fileName);
            QString error;
            // Must be announced before the call. QtTest fails the test if the warning does not
            // come.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot write .* is locked by")));
            QVERIFY(!config.group(groupName).updateEntry(
                key, [](const QStringList &) { return QStringList { QStringLiteral("new") }; }, &error));
            QVERIFY2(error.contains(QLatin1String("locked by another program")), qPrintable(error));
            // The refused value must not linger in memory either.
            QCOMPARE(config.group(groupName).readEntry(key, {}), QStringList { QStringLiteral("old") });
        }
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        // Compared after config is destroyed and the holder has ended, so a write put off until
        // then would be noticed.
        QCOMPARE(readFile(userFile()), before);
        // Its end released it.
        OrvoConfigLock after(userFile());
        QVERIFY(after.lock());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("value");
        const QString nonAscii = QStringLiteral("Jürgen Ångström 日本 ") + QString::fromUcs4(U"\U0001F489");
        QTest::newRow("Base64 payloads") << QStringList { QStringLiteral("SEMxOk5DRk9YTjpUUzJEQ0Y0SS8="),
                                                          QStringLiteral("SEMxOjZCRg==") };
        // This row and the next three are the lists easiest to confuse. They encode to nothing, to
        // \e, to a lone comma and to "a,".
        QTest::newRow("an empty list") << QStringList();
        QTest::newRow("a list of one empty string") << QStringList { QString() };
        QTest::newRow("two empty strings") << QStringList { QString(), QString() };
        QTest::newRow("an empty string last") << QStringList { QStringLiteral("a"), QString() };
        QTest::newRow("commas and backslashes") << QStringList { QStringLiteral("a,b"), QStringLiteral("\\"),
                                                                 QStringLiteral("c\\,d\\"), QStringLiteral(",") };
        QTest::newRow("line breaks and tabs") << QStringList { QStringLiteral("one\ntwo\r\nthree\tfour\n") };
        // The first item is stored as \s a \s: only the outermost blanks are escaped, the inner
        // ones stay raw.
        QTest::newRow("leading and trailing blanks")
            << QStringList { QStringLiteral("  a  "), QStringLiteral(" "), QStringLiteral("\t x \t") };
        QTest::newRow("ini syntax inside")
            << QStringList { QStringLiteral("[General]"), QStringLiteral("k=v"), QStringLiteral("# comment"),
                             QStringLiteral("; too"), QStringLiteral("]") };
        // Text that already looks like an escape must come back as text, so its backslash is
        // doubled: \e is stored as \\e.
        QTest::newRow("escape look-alikes")
            << QStringList { QStringLiteral("\\e"), QStringLiteral("\\s\\x41\\u0041"), QStringLiteral("\\n") };
        QTest::newRow("non-ASCII") << QStringList { nonAscii };
        QTest::newRow("control and odd characters")
            << QStringList { QString(QChar(0)) + QStringLiteral("x") + QChar(0x7f) + QChar(0x1b),
                             QString(QChar(0xfeff)) + QChar(0xffff) + QChar(0xd800) + QStringLiteral("lone") };
    }
    void roundTrip()
    {
        QFETCH(QStringList, value);
        store(value);
        // A default that no row uses, so a lost entry cannot pass for the empty list.
        QCOMPARE(readBack(key, { QStringLiteral("default") }), value);
        // Awkward keys and group names read back too.
        const QString odd = QStringLiteral(" [k]=e#y, ü\n ");
        {
            OrvoConfig config(fileName);
            OrvoConfigGroup g = config.group(odd);
            g.writeEntry(odd, value);
        }
        OrvoConfig config(fileName);
        QCOMPARE(config.group(odd).readEntry(odd, { QStringLiteral("default") }), value);
        // The earlier entry in the other group must have survived the second write.
        QCOMPARE(config.group(groupName).readEntry(key, {}), value);
        QVERIFY(config.groupList().contains(odd));
    }

    void plainText()
    {
        store({ QStringLiteral("SEMxOk5D"), QStringLiteral("SEMxOjZC") });
        // Pins the exact bytes, unlike the round trips, which would also pass if writer and reader
        // changed together.
        QCOMPARE(readFile(userFile()), QByteArray("[General]\ncertificates=SEMxOk5D,SEMxOjZC\n"));
    }

    void missingFileGivesDefaults()
    {
        const QStringList def { QStringLiteral("default") };
        QCOMPARE(readBack(key, def), def);
        QCOMPARE(readBack(key), QStringList());
        // Reading alone creates nothing.
        QVERIFY(!QFileInfo::exists(userDir()));
    }

    void atomicReplace()
    {
        store({ QStringLiteral("one") });
        const QByteArray before = readFile(userFile());
        // The inode number tells whether the name still leads to the same file or to a new one
        // renamed over it.
        struct stat first;
        QCOMPARE(::stat(QFile::encodeName(userFile()).constData(), &first), 0);

        // An unchanged value is not written again.
        store({ QStringLiteral("one") });
        struct stat same;
        QCOMPARE(::stat(QFile::encodeName(userFile()).constData(), &same), 0);
        QCOMPARE(same.st_ino, first.st_ino);

        // A change replaces the file as a whole by renaming a finished copy over it.
        store({ QStringLiteral("one"), QStringLiteral("two") });
        struct stat second;
        QCOMPARE(::stat(QFile::encodeName(userFile()).constData(), &second), 0);
        // The old file is still there while the new one is being written, so the two cannot share
        // a number.
        QVERIFY(second.st_ino != first.st_ino);
        QVERIFY(readFile(userFile()) != before);
        // The lock file stays on purpose and the finished copy must be gone under its own name.
        QCOMPARE(QDir(userDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { fileName, fileName + QStringLiteral(".lock") }));
    }

    void ownerOnly()
    {
        // None of these three folders exists yet, so the write has to make them all, each open to
        // the owner alone.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("a/b/config"))));
        store({ QStringLiteral("secret") });
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(QStringLiteral("a/b/config/sanivorc"))).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        for (const char *folder : { "a", "a/b", "a/b/config" }) {
            QCOMPARE(::stat(QFile::encodeName(m_dir->filePath(QString::fromLatin1(folder))).constData(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }

        // An older, world-readable file is tightened on the next write.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(userDir()));
        writeFile(userFile(), "[General]\ncertificates=a\n");
        // Set explicitly, as the mode writeFile() leaves depends on the umask of whoever runs the
        // test.
        QVERIFY(::chmod(QFile::encodeName(userFile()).constData(), 0644) == 0);
        store({ QStringLiteral("b") });
        QCOMPARE(::stat(QFile::encodeName(userFile()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    void damagedFile_data()
    {
        // content is the raw file, expected the list under certificates and other the list under a
        // second key, which shows that damage does not spread to its neighbour.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("other");

        const QStringList ab { QStringLiteral("a"), QStringLiteral("b") };
        const QStringList x { QStringLiteral("x") };
        // [General has no closing bracket and no '=', so it is dropped like the other junk lines,
        // and the proper header after it sets the group.
        QTest::newRow("garbage lines around the entries")
            << QByteArray("garbage\n[General\n[General]\n%%%%\ncertificates=a,b\nno equals sign\nother=x\n") << ab << x;
        // A backslash as the last byte has nothing to escape and stays in the text.
        QTest::newRow("truncated escape at the end") << QByteArray("[General]\nother=x\ncertificates=a,b\\")
                                                     << QStringList { QStringLiteral("a"), QStringLiteral("b\\") } << x;
        QTest::newRow("unknown escape and half a hex escape")
            << QByteArray("[General]\ncertificates=a\\q,b\\x4\nother=x\n")
            << QStringList { QStringLiteral("a\\q"), QStringLiteral("b\\x4") } << x;
        // The explicit length of 15 is needed because the junk contains zero bytes, at which a
        // plain literal would end.
        QTest::newRow("binary junk between lines") << QByteArray("[General]\ncertificates=a,b\n")
                + QByteArray("\xff\xfe\x00\x01\x80\x81junk\x00\n\x00\x00\n", 15)
                + QByteArray("other=x\n") << ab << x;
        // C3 opens a two-byte character, but a comma follows. Only the stray byte is replaced; the
        // comma must still separate the items.
        QTest::newRow("invalid UTF-8 inside a value")
            << QByteArray("[General]\nother=x\ncertificates=a\xc3,b\n")
            << QStringList { QStringLiteral("a") + QChar(0xfffd), QStringLiteral("b") } << x;
        QTest::newRow("file cut inside a line") << QByteArray("[General]\nother=x\ncertificates=a,b\n[Gen") << ab << x;
        // The carriage return counts as a blank, so it is trimmed from the header and from the
        // values.
        QTest::newRow("CRLF line ends and blanks")
            << QByteArray("[General]\r\n  certificates = a,b \r\n other=x\r\n") << ab << x;
    }
    void damagedFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, other);
        writeFile(userFile(), content);
        QCOMPARE(readBack(), expected);
        QCOMPARE(readBack(QStringLiteral("other")), other);

        // Rewriting keeps every entry that could be read.
        store({ QStringLiteral("new") });
        QCOMPARE(readBack(), QStringList { QStringLiteral("new") });
        QCOMPARE(readBack(QStringLiteral("other")), other);
    }

    // Whatever a damaged file held, what was read from it survives the rewrite unchanged.
    void randomDamageReadsBackAsRead()
    {
        // Made mostly of bytes that mean something to the format, with the backslash three times
        // to get more escapes, whole and broken. C3 A4 is a valid character only when the two
        // happen to meet in order.
        const QByteArray alphabet("[]=,\\\\\\esxu0aF \t\r\n\n#;\xc3\xa4\xff");
        // A fixed seed, so a failure comes back on the next run with the same C library.
        std::srand(20230370);
        for (int round = 0; round < 300; ++round) {
            QByteArray junk;
            const int length = std::rand() % 200;
            for (int i = 0; i < length; ++i) {
                junk += alphabet.at(std::rand() % alphabet.size());
            }
            writeFile(userFile(), QByteArray("[General]\n") + junk);

            QMap<QString, QMap<QString, QStringList>> before;
            {
                OrvoConfig config(fileName);
                for (const QString &g : config.groupList()) {
                    for (const QString &k : config.group(g).keyList()) {
                        // Records what the first reading made of the junk. That is the reference
                        // here, not what the bytes were meant to say.
                        before[g][k] = config.group(g).readEntry(k, {});
                    }
                }
                // Adding an entry forces the whole file to be written again from what was read.
                OrvoConfigGroup extra = config.group(QStringLiteral("Added"));
                extra.writeEntry(QStringLiteral("key"), { QStringLiteral("value") });
            }
            OrvoConfig config(fileName);
            for (auto g = before.cbegin(); g != before.cend(); ++g) {
                for (auto k = g.value().cbegin(); k != g.value().cend(); ++k) {
                    // The default cannot come out of the alphabet above, so an entry lost in the
                    // rewrite is told apart from an empty one.
                    QCOMPARE(config.group(g.key()).readEntry(k.key(), { QStringLiteral("missing") }), k.value());
                }
            }
            QCOMPARE(config.group(QStringLiteral("Added")).readEntry(QStringLiteral("key"), {}),
                     QStringList { QStringLiteral("value") });
            // Removes the copy kept aside, so each round starts without the one from the round
            // before.
            QFile::remove(userFile() + QStringLiteral(".damaged"));
        }
    }

    void damagedFileIsKeptAside()
    {
        const QByteArray junk("[General]\ncertificates=a\n\x01\x02\xff junk\n");
        writeFile(userFile(), junk);
        store({ QStringLiteral("b") });
        // The copy must hold the original bytes, including the FF that decoding would have
        // replaced.
        QCOMPARE(readFile(userFile() + QStringLiteral(".damaged")), junk);
        QCOMPARE(readBack(), QStringList { QStringLiteral("b") });
        // A clean file needs no copy.
        store({ QStringLiteral("c") });
        // The second write started from a file already rewritten whole, so it must not set another
        // copy aside.
        QVERIFY(!QFileInfo::exists(userFile() + QStringLiteral(".damaged1")));
    }

    void handWrittenFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // Whether the content counts as damage. The rows show that odd but readable text does not,
        // while text that had to be altered or guessed at does.
        QTest::addColumn<bool>("damaged");

        const QString bom(QChar(0xfeff));
        // The mark has to be skipped before the first line is examined, or '[' would not be its
        // first byte.
        QTest::newRow("byte order mark before the first group")
            << QByteArray("\xef\xbb\xbf[General]\ncertificates=a,b\n")
            << QStringList { QStringLiteral("a"), QStringLiteral("b") } << false;
        // The mark stands at the start of an item, after an escaped comma and after \s. These are
        // starts of runs that are decoded separately, where a plain UTF-8 conversion would drop
        // it.
        QTest::newRow("byte order marks inside values")
            << QByteArray("[General]\ncertificates=\xef\xbb\xbf"
                          "a,b\\,\xef\xbb\xbf,\\s\xef\xbb\xbf\n")
            << QStringList { bom + QStringLiteral("a"), QStringLiteral("b,") + bom, QStringLiteral(" ") + bom }
            << false;
        // The writer would escape these characters, but the reader takes them raw too.
        QTest::newRow("raw non-characters and control characters")
            << QByteArray("[General]\ncertificates=\xef\xbf\xbf\x01x\x7f\n")
            << QStringList { QString(QChar(0xffff)) + QChar(1) + QStringLiteral("x") + QChar(0x7f) } << false;
        QTest::newRow("escapes next to multi-byte characters")
            << QByteArray("[General]\ncertificates=\\xe4\xc3\xa4\\u00e4,\xe6\x97\xa5\\,\xf0\x9f\x92\x89\\\\\n")
            << QStringList { QStringLiteral("äää"),
                             QStringLiteral("日,") + QString::fromUcs4(U"\U0001F489") + QLatin1Char('\\') }
            << false;
        QTest::newRow("an empty file") << QByteArray() << QStringList { QStringLiteral("default") } << false;
        // The broken escape is in the key of another entry; certificates reads as usual, yet the
        // file as a whole counts as damaged.
        QTest::newRow("a broken escape in a key")
            << QByteArray("[General]\ncertificates=a\nk\\q=v\n") << QStringList { QStringLiteral("a") } << true;
        QTest::newRow("invalid UTF-8 and nothing else wrong")
            << QByteArray("[General]\ncertificates=a\xff\n") << QStringList { QStringLiteral("a") + QChar(0xfffd) }
            << true;
    }
    void handWrittenFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        QFETCH(bool, damaged);
        writeFile(userFile(), content);
        QCOMPARE(readBack(key, { QStringLiteral("default") }), expected);
        // Written under another key, so the file is rewritten while the value under test passes
        // through untouched.
        store({ QStringLiteral("x") }, QStringLiteral("other"));
        QCOMPARE(readBack(key, { QStringLiteral("default") }), expected);
        // Only a file that did not read as written is kept aside.
        QCOMPARE(QFileInfo::exists(userFile() + QStringLiteral(".damaged")), damaged);
    }

    // Long plain runs are copied in blocks; whatever breaks a run must still be escaped, wherever it falls.
    void escapesAtEveryPosition()
    {
        const QString specials[] = { QStringLiteral(","),
                                     QStringLiteral("\\"),
                                     QStringLiteral("="),
                                     QStringLiteral("["),
                                     QStringLiteral("]"),
                                     QStringLiteral("#"),
                                     QStringLiteral(";"),
                                     QStringLiteral(" "),
                                     QStringLiteral("\n"),
                                     QStringLiteral("ä"),
                                     QString(QChar(0xfeff)),
                                     QString(QChar(0xd800)),
                                     QString::fromUcs4(U"\U0001F489"),
                                     QString(QChar(0)) };
        QStringList items;
        QStringList keys;
        // Lengths just below, at and above multiples of eight, the block size of the fast copy,
        // and some too short for any block.
        for (int length : { 1, 2, 7, 8, 9, 15, 16, 17, 24, 33 }) {
            for (const QString &special : specials) {
                // Up to and including length, so the special character also lands at both edges,
                // where other rules apply than inside.
                for (int at = 0; at <= length; ++at) {
                    QString text(length, QLatin1Char('A'));
                    text.insert(at, special);
                    items.append(text);
                    // Only two lengths serve as keys, since each key costs a write of its own: 14
                    // specials at 10 and 18 places make 392.
                    if (length == 9 || length == 17) {
                        keys.append(text);
                    }
                }
            }
        }
        {
            OrvoConfig config(fileName);
            OrvoConfigGroup group = config.group(groupName);
            group.writeEntry(key, items);
            for (const QString &k : qAsConst(keys)) {
                // The key is its own value, so the same text is tested under the rules for keys
                // and those for items.
                group.writeEntry(k, { k });
            }
        }
        OrvoConfig config(fileName);
        const OrvoConfigGroup group = config.group(groupName);
        QCOMPARE(group.readEntry(key, {}), items);
        for (const QString &k : qAsConst(keys)) {
            QCOMPARE(group.readEntry(k, {}), QStringList { k });
        }
    }

    void manyEscapesInOneValue()
    {
        // Large enough that a search which rescans the rest of the value at each escape would take
        // far too long; one that passes over it once does not notice.
        const int count = 1000000;
        QByteArray escaped("[General]\ncertificates=");
        for (int i = 0; i < count; ++i) {
            escaped += "\\,";
        }
        // Two million backslashes are a million escaped ones. The \q after them is broken, so this
        // value also goes through the repair in parse(), and no comma ever ends the search.
        writeFile(userFile(), escaped + "\nbroken=" + QByteArray(2 * count, '\\') + "\\q\n");
        QCOMPARE(readBack(), QStringList { QString(count, QLatin1Char(',')) });
        QCOMPARE(readBack(QStringLiteral("broken")),
                 QStringList { QString(count, QLatin1Char('\\')) + QStringLiteral("\\q") });
    }

    void hugeFileIsNotRead()
    {
        QDir().mkpath(userDir());
        QFile huge(userFile());
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.write("[General]\ncertificates=a\n") > 0);
        // Extends the file without writing the bytes. It begins with a valid entry, so getting the
        // default below shows that it was not read even in part.
        QVERIFY(huge.resize(65 * 1024 * 1024));
        huge.close();

        QCOMPARE(readBack(key, { QStringLiteral("default") }), QStringList { QStringLiteral("default") });
        store({ QStringLiteral("b") });
        QCOMPARE(readBack(), QStringList { QStringLiteral("b") });
        // The oversized file is kept, not overwritten.
        QCOMPARE(QFileInfo(userFile() + QStringLiteral(".damaged")).size(), qint64(65 * 1024 * 1024));
    }

    void notARegularFile_data()
    {
        // target is the name the link leads to, unused without a link; type is what stands there,
        // as in st_mode.
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<mode_t>("type");
        QTest::newRow("a FIFO in its place") << QString() << false << mode_t(S_IFIFO);
        QTest::newRow("a link to a FIFO") << QStringLiteral("fifo") << true << mode_t(S_IFIFO);
        QTest::newRow("a link to a folder") << QStringLiteral("folder") << true << mode_t(S_IFDIR);
        QTest::newRow("a link to a device") << QStringLiteral("device") << true << mode_t(S_IFCHR);
    }
    void notARegularFile()
    {
        QFETCH(QString, target);
        QFETCH(bool, linked);
        QFETCH(mode_t, type);
        QDir().mkpath(userDir());
        // Without a link the odd node takes the place of the file itself.
        const QString targetPath = linked ? m_dir->filePath(target) : userFile();
        const QByteArray encoded = QFile::encodeName(targetPath);
        if (type == S_IFCHR) {
            // The same numbers as /dev/null, made where a wrong write cannot harm the real one.
            if (::mknod(encoded.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
                QSKIP("making a device node needs root");
            }
        } else if (type == S_IFDIR) {
            QVERIFY(QDir().mkpath(targetPath));
        } else {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        }
        if (linked) {
            QVERIFY(QFile::link(targetPath, userFile()));
        }
        struct stat before;
        // stat() follows links, so this and the later check look at the target, not at the link.
        QCOMPARE(::stat(encoded.constData(), &before), 0);

        // Must neither block on the FIFO nor replace anything that is not a file.
        QCOMPARE(readBack(key, { QStringLiteral("default") }), QStringList { QStringLiteral("default") });
        // Also proves that the write was refused with a message and not merely lost.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Not writing .* not a regular file$")));
        store({ QStringLiteral("b") });
        QCOMPARE(readBack(key, { QStringLiteral("default") }), QStringList { QStringLiteral("default") });
        struct stat after;
        QCOMPARE(::stat(encoded.constData(), &after), 0);
        QCOMPARE(after.st_mode & S_IFMT, type);
        // Same type and same inode: the node was neither replaced nor removed and made again.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QFileInfo(userFile()).isSymLink(), linked);
        // QDir::System is needed to have FIFOs and devices listed. The lock file is there although
        // nothing was written.
        QCOMPARE(QDir(userDir()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { fileName, fileName + QStringLiteral(".lock") }));
    }

    void linkToRegularFile()
    {
        const QString target = m_dir->filePath(QStringLiteral("dotfiles/sanivorc"));
        const QByteArray junk("[General]\ncertificates=a\n\x01 junk\n");
        writeFile(target, junk);
        QDir().mkpath(userDir());
        // A relative link counts from the folder it lies in: two steps up from home/config is the
        // temporary folder.
        QVERIFY(QFile::link(QStringLiteral("../../dotfiles/sanivorc"), userFile()));

        store({ QStringLiteral("b") });
        QVERIFY(QFileInfo(userFile()).isSymLink());
        QCOMPARE(readBack(), QStringList { QStringLiteral("b") });
        // The write has to reach the target. Renaming a new file over the link would leave the old
        // content here.
        QVERIFY(readFile(target).contains("certificates=b"));
        // The damaged content is kept, not the link that now leads to the new one.
        QVERIFY(!QFileInfo(userFile() + QStringLiteral(".damaged")).isSymLink());
        QCOMPARE(readFile(userFile() + QStringLiteral(".damaged")), junk);

        // A link to a file not made yet makes it.
        QVERIFY(QFile::remove(target));
        store({ QStringLiteral("c") });
        QVERIFY(QFileInfo(userFile()).isSymLink());
        QCOMPARE(readBack(), QStringList { QStringLiteral("c") });
    }

    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk");
        QTest::newRow("writes past the file size limit") << false;
        QTest::newRow("a full file system") << true;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        // The child mounts its tmpfs on this folder, so it has to exist beforehand.
        QDir().mkpath(userDir());
        // In a child: the file size limit and the mount must not reach this process.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Does not return, so the child never runs on into the rest of the test.
            failedWriteInChild(fullDisk);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // False if a signal ended the child, as SIGXFSZ would if it were not ignored there.
        QVERIFY(WIFEXITED(status));
        if (WEXITSTATUS(status) == skipStatus) {
            QSKIP("cannot mount a small tmpfs here (needs root or user namespaces)");
        }
        QVERIFY2(WEXITSTATUS(status) == 0, "see the failed check above");
    }

    void cascade()
    {
        const QString systemFile = systemDir() + QLatin1Char('/') + fileName;
        const QByteArray system("[General]\ncertificates=sys\nfromSystem=s\n[Other]\nk=v\n");
        writeFile(systemFile, system);
        // fromSystem is in both system files, so the check for s below also settles which one
        // wins.
        writeFile(systemDir() + QStringLiteral("/orvoglobals"), "[General]\nfromGlobals=g\nfromSystem=lower\n");

        QCOMPARE(readBack(), QStringList { QStringLiteral("sys") });
        QCOMPARE(readBack(QStringLiteral("fromSystem")), QStringList { QStringLiteral("s") });
        QCOMPARE(readBack(QStringLiteral("fromGlobals")), QStringList { QStringLiteral("g") });

        // The user's own entry wins, also when it is an empty list.
        writeFile(userFile(), "[General]\ncertificates=\n");
        // An entry that is present but empty must hide both the system value and the default.
        QCOMPARE(readBack(key, { QStringLiteral("default") }), QStringList());
        store({ QStringLiteral("mine") });
        QCOMPARE(readBack(), QStringList { QStringLiteral("mine") });
        QCOMPARE(readBack(QStringLiteral("fromSystem")), QStringList { QStringLiteral("s") });
        QCOMPARE(readFile(systemFile), system);
        // Inherited entries are only read through. Copied into the user's file, they would hide
        // later changes to the system one.
        QVERIFY(!readFile(userFile()).contains("fromSystem"));

        // Without the cascade the system file is not consulted.
        OrvoConfig simple(fileName, OrvoConfig::SimpleConfig);
        QCOMPARE(simple.group(groupName).readEntry(QStringLiteral("fromSystem"), {}), QStringList());
        QCOMPARE(simple.group(QStringLiteral("Other")).readEntry(QStringLiteral("k"), {}), QStringList());
    }

    void writeThrough()
    {
        OrvoConfig first(fileName);
        OrvoConfigGroup group = first.group(groupName);
        group.writeEntry(key, { QStringLiteral("a"), QStringLiteral("b") });
        // Visible on disk while the writer still lives.
        QCOMPARE(readBack(), (QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        group.writeEntry(key, { QStringLiteral("c") });
        QCOMPARE(readBack(), QStringList { QStringLiteral("c") });
        QCOMPARE(group.readEntry(key, {}), QStringList { QStringLiteral("c") });
    }

    void killedRightAfterWrite()
    {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Never deleted, so no destructor can write the entry; it has to be on disk by the
            // time writeEntry() returns.
            auto *config = new OrvoConfig(fileName);
            config->group(groupName).writeEntry(key, { QStringLiteral("imported") });
            ::_exit(0); // no destructors, like a killed program
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(readBack(), QStringList { QStringLiteral("imported") });
    }

    void secondWriterIsMerged()
    {
        // Both objects are made before any file exists, so neither knows of the other's entry from
        // its own first reading.
        OrvoConfig one(fileName);
        OrvoConfig two(fileName);
        OrvoConfigGroup g1 = one.group(groupName);
        OrvoConfigGroup g2 = two.group(QStringLiteral("Other"));
        g1.writeEntry(key, { QStringLiteral("a") });
        g2.writeEntry(QStringLiteral("k"), { QStringLiteral("v") });
        // The second write must have added to the file and not replaced it with what that object
        // alone held.
        QCOMPARE(readBack(), QStringList { QStringLiteral("a") });
        OrvoConfig three(fileName);
        QCOMPARE(three.group(QStringLiteral("Other")).readEntry(QStringLiteral("k"), {}),
                 QStringList { QStringLiteral("v") });
    }

    void groupOutlivesConfig()
    {
        // A group without a configuration behind it must still answer with the default.
        OrvoConfigGroup group;
        QCOMPARE(group.readEntry(key, { QStringLiteral("d") }), QStringList { QStringLiteral("d") });
        {
            OrvoConfig config(fileName);
            group = config.group(groupName);
        }
        // The configuration it came from is destroyed by now, yet the write must still reach the
        // file.
        group.writeEntry(key, { QStringLiteral("late") });
        QCOMPARE(readBack(), QStringList { QStringLiteral("late") });
    }

    void volatileWrite()
    {
        store({ QStringLiteral("kept") });
        {
            OrvoConfig config(fileName);
            OrvoConfigGroup group = config.group(groupName);
            // Empty flags instead of OrvoConfig::Normal: the value is seen through this object but
            // not saved, even when the object goes away.
            group.writeEntry(key, { QStringLiteral("temporary") }, {});
            QCOMPARE(group.readEntry(key, {}), QStringList { QStringLiteral("temporary") });
        }
        QCOMPARE(readBack(), QStringList { QStringLiteral("kept") });
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ConfigTest)
#include "configtest.moc"
