// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvoconfig.h"
#include "orvoconfigformat_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps string-list entries in layers of group and key: memory-only values hide the user's file,
// which hides the defaults. The constructor works out the paths and loads the layers, and group
// handles share that data. A persistent write enters both the user layer and the pending changes,
// then writeUser() locks, sets a damaged file aside and replaces the file in one step. Pending
// changes are laid over the file when it is reloaded, so they survive a failed write. Locks on the
// same file are shared within the process through a table guarded by a mutex.
Q_LOGGING_CATEGORY(lcConfig, "sanivo.config", QtWarningMsg)

using namespace OrvoConfigFormat;

namespace {

// Far beyond any real configuration (thousands of certificates), small enough
// that reading it cannot exhaust memory.
constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

const QString globalsFileName = QStringLiteral("orvoglobals");

// Another process writing the file holds its lock for milliseconds; one that holds it for good
// (a running window) must not keep a write waiting much longer than that.
constexpr int lockTimeoutMs = 2000;

// The locks this process holds: one descriptor per lock file (or, where flock() is not to be
// had, one lock file of our own), shared by its holders.
struct HeldLock
{
    int fd = -1;
    std::shared_ptr<QLockFile> file;
    // How many OrvoConfigLock objects rely on the descriptor; it is closed when this drops to 0.
    int holders = 0;
};

// What flock() answers where the file system has no locks (NFS without a lock daemon, some FUSE
// file systems): a lock that cannot be had at all, not one that someone holds.
bool flockUnsupported(int error)
{
    return error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

// Whether the QLockFile at path was made by a process of this machine and boot that has ended.
// One of another machine is never taken for stale: its holder may be running.
bool lockFileHolderIsGone(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Its lines: process id, program name, host name, machine id, boot id.
    const QList<QByteArray> lines = file.read(4096).split('\n');
    bool number = false;
    const qint64 pid = lines.value(0).toLongLong(&number);
    if (!number || pid <= 0) {
        // Made and not written yet, or cut short by a crash right then.
        return QFileInfo(path).lastModified().secsTo(QDateTime::currentDateTime()) > 30;
    }
    const QByteArray machine = lines.value(3);
    if (machine.isEmpty() ? lines.value(2) != QSysInfo::machineHostName().toUtf8()
                          : machine != QSysInfo::machineUniqueId()) {
        return false;
    }
    const QByteArray boot = lines.value(4);
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId()) {
        return true;
    }
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
        return true;
    }
    // The number taken again by another program.
    QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    // A program replaced on disk (an upgrade) while it runs.
    program.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
    return !program.isEmpty() && QFileInfo(program).fileName() != QString::fromUtf8(lines.value(1));
}
QMutex heldLocksMutex;
QHash<QString, HeldLock> heldLocks;

// The difference matters to loadUser(): a missing file may simply be created, while an unreadable
// or oversized one must be kept aside before it is replaced.
enum class ReadStatus
{
    Missing,
    Read,
    Unreadable,
    TooLarge
};

// A snapshot for noticing that the file changed. Replacing a file by renaming normally gives
// another inode, and size and time reveal an edit in place. Two missing files compare equal, and a
// file that appears or vanishes counts as a change.
struct FileId
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};

    bool operator==(const FileId &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
    bool operator!=(const FileId &o) const { return !(*this == o); }
};

FileId fileId(const QString &path)
{
    FileId id;
    struct stat st;
    // Links are followed, so this describes the target. A failed stat() leaves the id at its
    // defaults, the same as for a missing file.
    if (!path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0) {
        id.exists = true;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.size = st.st_size;
        id.modified = st.st_mtim;
    }
    return id;
}

ReadStatus readBounded(const QString &path, QByteArray *data)
{
    if (path.isEmpty()) {
        return ReadStatus::Missing;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        // exists() follows links, so a link whose target is gone ends up here. It counts as
        // unreadable, not as missing.
        return info.isSymLink() ? ReadStatus::Unreadable : ReadStatus::Missing;
    }
    // A FIFO or device would block or never end.
    if (!info.isFile()) {
        return ReadStatus::Unreadable;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        return ReadStatus::Unreadable;
    }
    const qint64 expected = file.size();
    if (expected > maximumFileSize) {
        return ReadStatus::TooLarge;
    }
    // Sized to the file: QIODevice::read(maximum) would claim the whole limit first.
    data->resize(int(expected) + 1);
    // The buffer has one byte more than the file, so the end shows without growing it: a file of
    // 100 bytes gets 101, the first read returns 100 and the next, with one byte free, returns 0.
    qint64 size = 0;
    for (;;) {
        const qint64 got = file.read(data->data() + size, data->size() - size);
        if (got < 0) {
            // Half a file read as the whole would be written back as such.
            data->clear();
            return ReadStatus::Unreadable;
        }
        if (got == 0) {
            break;
        }
        size += got;
        if (size == data->size()) {
            // The file grew while being read.
            if (size > maximumFileSize) {
                data->clear();
                return ReadStatus::TooLarge;
            }
            // Doubles the room, but only up to one byte beyond the limit. Filling that last byte
            // proves the file too large on the next pass.
            data->resize(int(qMin(size * 2, maximumFileSize + 1)));
        }
    }
    data->resize(int(size));
    return ReadStatus::Read;
}

// Creates the missing folders of path for their owner only.
bool makePrivatePath(const QString &path)
{
    // The recursion climbs until it meets an existing folder, or a path that is its own parent,
    // and creates the missing ones on the way back down.
    if (QFileInfo(path).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(path).path();
    if (parent != path && !makePrivatePath(parent)) {
        return false;
    }
    // EEXIST is a success because another process may have created the folder since the check
    // above.
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || errno == EEXIST;
}

// What a write would replace, links followed: only a regular file may be
// replaced, or nothing (a dangling link included) created. A device, FIFO or
// folder at the end of a link would otherwise become a plain file.
bool isReplaceable(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        return S_ISREG(st.st_mode);
    }
    // Any other error, such as a parent folder that may not be searched, leaves the target unknown
    // and so not replaceable.
    return errno == ENOENT;
}

// Makes the rename itself durable: syncing the file covers its contents, not its name in the
// folder. A failure is ignored, as the new file is already in place by then.
void syncFolder(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

class OrvoConfigPrivate
{
public:
    // Group handles can outlive the OrvoConfig, so changes still pending get a last attempt when
    // the final handle goes.
    ~OrvoConfigPrivate() { sync(); }

    void loadDefaults(const QStringList &paths);
    void loadUser();
    void reloadIfChanged();
    bool preserveDamagedFile();
    bool writeUser();
    // With nothing pending this succeeds without touching the disk or the lock.
    bool sync() { return pending.isEmpty() || writeUser(); }

    // The pointer leads into one of the layers and holds only until that layer is changed or
    // reloaded; null means no layer has the key.
    const QByteArray *find(const QString &group, const QString &key) const;
    void write(const QString &group, const QString &key, const QByteArray &encoded, OrvoConfig::WriteConfigFlags flags);

    bool update(const QString &group, const QString &key,
                const std::function<QStringList(const QStringList &)> &change);

    // Empty when there is no writable folder: defaults can still be read, but persistent writes
    // fail.
    QString userPath;
    QString lastError;
    Groups defaults;
    // The file's entries with the pending ones on top. This whole layer is what gets written, so
    // entries of other programs are carried along.
    Groups user;
    // Persistent writes not yet on disk, re-applied over a reloaded file.
    Groups pending;
    // Values written without Persistent. They hide the other layers until a persistent write of
    // the same key removes them.
    Groups volatileEntries;
    // The file as it was at the last load or successful write.
    FileId diskId;
    // The user's file holds something we could not read; it is kept aside
    // before it is replaced, so nothing of the user's is lost.
    bool needsPreserving = false;
};

// Later paths win key by key: if the first and third file both hold a key, the third one's value
// stays, while keys found only in the first survive. Files that cannot be read are skipped.
void OrvoConfigPrivate::loadDefaults(const QStringList &paths)
{
    for (const QString &path : paths) {
        QByteArray data;
        if (readBounded(path, &data) != ReadStatus::Read) {
            continue;
        }
        const ParseResult parsed = parse(data);
        for (auto g = parsed.groups.cbegin(); g != parsed.groups.cend(); ++g) {
            Entries &target = defaults[g.key()];
            for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
                target.insert(e.key(), e.value());
            }
        }
    }
}

void OrvoConfigPrivate::loadUser()
{
    // Taken before reading: if the file is replaced meanwhile, the old id no longer matches and
    // the next check reloads. Taken afterwards, it would hide that change.
    diskId = fileId(userPath);
    user.clear();
    needsPreserving = false;
    QByteArray data;
    switch (readBounded(userPath, &data)) {
    case ReadStatus::Missing:
        break;
    case ReadStatus::Read: {
        ParseResult parsed = parse(data);
        user = std::move(parsed.groups);
        // What could be parsed is used all the same; the flag makes the next write keep the old
        // file first.
        needsPreserving = parsed.damaged;
        if (parsed.damaged) {
            qCWarning(lcConfig) << "Parts of" << userPath << "could not be read";
        }
        break;
    }
    case ReadStatus::Unreadable:
        needsPreserving = true;
        qCWarning(lcConfig) << "Cannot read" << userPath;
        break;
    case ReadStatus::TooLarge:
        needsPreserving = true;
        qCWarning(lcConfig) << userPath << "is too large to be a configuration file; not read";
        break;
    }
    // Changes that never reached the disk win over what was just read, so a reload does not lose
    // them.
    for (auto g = pending.cbegin(); g != pending.cend(); ++g) {
        Entries &target = user[g.key()];
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            target.insert(e.key(), e.value());
        }
    }
}

void OrvoConfigPrivate::reloadIfChanged()
{
    // Another program (or a second instance) may have written the file since;
    // merging keeps its entries instead of writing over them.
    if (fileId(userPath) != diskId) {
        loadUser();
    }
}

bool OrvoConfigPrivate::preserveDamagedFile()
{
    const QByteArray source = QFile::encodeName(userPath);
    for (int i = 0; i < 1000; ++i) {
        // Gives the endings .damaged, .damaged1, .damaged2 and so on to .damaged999, so an earlier
        // backup is not replaced.
        const QString backup = userPath + QStringLiteral(".damaged") + (i ? QString::number(i) : QString());
        const QByteArray target = QFile::encodeName(backup);
        // A hard link keeps the old file without having to read it; of the
        // file a link points to, which is what the write replaces.
        if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0) {
            qCWarning(lcConfig) << "Kept the unreadable configuration as" << backup;
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        // The file has vanished, so there is nothing left to keep and the write may go on.
        if (errno == ENOENT) {
            return true;
        }
        // A file system without hard links may report that before it reports a taken name, so the
        // name is checked again before copying.
        if (QFile::exists(backup)) {
            continue;
        }
        if (QFile::copy(userPath, backup)) {
            qCWarning(lcConfig) << "Kept the unreadable configuration as" << backup;
            return true;
        }
        break;
    }
    qCWarning(lcConfig) << "Cannot keep a copy of" << userPath << "- it is not overwritten";
    return false;
}

bool OrvoConfigPrivate::writeUser()
{
    const auto fail = [this](const QString &reason) {
        lastError = reason;
        return false;
    };
    if (userPath.isEmpty()) {
        return fail(QStringLiteral("no configuration folder"));
    }
    const QString folder = QFileInfo(userPath).path();
    if (!makePrivatePath(folder)) {
        qCWarning(lcConfig) << "Cannot create" << folder;
        return fail(QStringLiteral("cannot create %1: %2").arg(folder, qt_error_string(errno)));
    }
    // Released by its destructor on every return below. When update() already holds the lock, this
    // only raises the count instead of waiting for itself.
    OrvoConfigLock lock(userPath);
    if (!lock.lock(lockTimeoutMs)) {
        qCWarning(lcConfig).noquote() << "Cannot write" << userPath << "-" << lock.errorString();
        return fail(lock.errorString());
    }
    if (!isReplaceable(userPath)) {
        qCWarning(lcConfig) << "Not writing" << userPath << "- it is not a regular file";
        return fail(QStringLiteral("%1 is not a regular file").arg(userPath));
    }
    if (needsPreserving) {
        if (!preserveDamagedFile()) {
            return fail(QStringLiteral("cannot keep a copy of the unreadable %1").arg(userPath));
        }
        // Cleared as soon as the backup exists, so a retry after a failure further down does not
        // make another one.
        needsPreserving = false;
    }
    // Writes to a temporary file that takes the real name only in commit(); until then the old
    // file is intact.
    QSaveFile file(userPath);
    // Unbuffered, so a failed write (a full disk) shows at once: commit() neither
    // reports a failed flush nor a failed sync, and would rename a short copy
    // over the good file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qCWarning(lcConfig) << "Cannot write" << userPath << file.errorString();
        return fail(file.errorString());
    }
    // Health data: readable by its owner only, whatever the old file allowed.
    ::fchmod(file.handle(), S_IRUSR | S_IWUSR);
    const QByteArray data = serialize(user);
    // The data must reach the disk before the rename, or a crash could leave the good name on an
    // incomplete file. The checks stop at the first failure, so errno is still that of fsync()
    // when the file itself reports no error.
    if (file.write(data) != data.size() || file.error() != QFileDevice::NoError || ::fsync(file.handle()) != 0) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : qt_error_string(errno);
        file.cancelWriting();
        qCWarning(lcConfig) << "Cannot write" << userPath << reason << "- the old file is kept";
        return fail(reason);
    }
    if (!file.commit()) {
        qCWarning(lcConfig) << "Cannot write" << userPath << file.errorString() << "- the old file is kept";
        return fail(file.errorString());
    }
    syncFolder(folder);
    // Without the new id, our own write would look like another program's and cause a reload.
    diskId = fileId(userPath);
    // Reached only after a successful commit; the failing returns above leave the changes pending
    // for sync() to retry.
    pending.clear();
    lastError.clear();
    return true;
}

bool OrvoConfigPrivate::update(const QString &group, const QString &key,
                               const std::function<QStringList(const QStringList &)> &change)
{
    if (userPath.isEmpty()) {
        lastError = QStringLiteral("no configuration folder");
        return false;
    }
    const QString folder = QFileInfo(userPath).path();
    OrvoConfigLock lock(userPath);
    // If the folder cannot be created, lock() is not called and its error text is empty, which is
    // how the next line tells the two failures apart.
    if (!makePrivatePath(folder) || !lock.lock(lockTimeoutMs)) {
        lastError = lock.errorString().isEmpty() ? QStringLiteral("cannot create %1").arg(folder) : lock.errorString();
        qCWarning(lcConfig).noquote() << "Cannot write" << userPath << "-" << lastError;
        return false;
    }
    // Under the lock the file is the truth: whatever another process wrote is in it.
    loadUser();
    const QByteArray *stored = nullptr;
    bool inUserFile = false;
    // The user's entry comes before the default, and the first hit stays. Memory-only values are
    // left out, because the change has to start from what is stored.
    for (const Groups *layer : { &user, &defaults }) {
        const auto g = layer->constFind(group);
        if (!stored && g != layer->cend() && g.value().contains(key)) {
            stored = &*g.value().constFind(key);
            inUserFile = layer == &user;
        }
    }
    // The callback runs with the lock held, so a slow one keeps other processes waiting. It gets
    // an empty list when neither layer has the key.
    const QByteArray encoded = encodeList(change(stored ? decodeList(*stored) : QStringList()));
    auto v = volatileEntries.find(group);
    if (v != volatileEntries.end()) {
        v.value().remove(key);
    }
    // An unchanged list needs no write, unless older changes are still waiting for one. A value
    // equal to a default but absent from the user's file is written all the same. The comparison
    // precedes the inserts because stored points into these maps.
    if (inUserFile && *stored == encoded && pending.isEmpty()) {
        lastError.clear();
        return true;
    }
    user[group].insert(key, encoded);
    pending[group].insert(key, encoded);
    if (writeUser()) {
        return true;
    }
    // Not kept for a later write either: the caller was told it failed.
    auto p = pending.find(group);
    p.value().remove(key);
    if (p.value().isEmpty()) {
        pending.erase(p);
    }
    // Rebuilds the user layer from the file and the remaining pending changes, which takes the
    // rejected value out again.
    loadUser();
    return false;
}

const QByteArray *OrvoConfigPrivate::find(const QString &group, const QString &key) const
{
    // Strongest layer first. An entry holding an empty list is still a hit and hides the weaker
    // layers.
    for (const Groups *layer : { &volatileEntries, &user, &defaults }) {
        const auto g = layer->constFind(group);
        if (g != layer->cend()) {
            const auto e = g.value().constFind(key);
            if (e != g.value().cend()) {
                return &e.value();
            }
        }
    }
    return nullptr;
}

void OrvoConfigPrivate::write(const QString &group, const QString &key, const QByteArray &encoded,
                              OrvoConfig::WriteConfigFlags flags)
{
    if (!(flags & OrvoConfig::Persistent)) {
        volatileEntries[group].insert(key, encoded);
        return;
    }
    // A memory-only value left under this key would go on hiding the one being stored.
    auto v = volatileEntries.find(group);
    if (v != volatileEntries.end()) {
        v.value().remove(key);
    }
    // Comes before the comparison below, so the value is checked against the current file and not
    // against an outdated copy.
    reloadIfChanged();
    const auto g = user.constFind(group);
    // Writing an equal value is skipped only when nothing is pending; otherwise it goes ahead and
    // carries the earlier changes to disk as well.
    if (pending.isEmpty() && g != user.cend()) {
        const auto e = g.value().constFind(key);
        if (e != g.value().cend() && e.value() == encoded) {
            return;
        }
    }
    user[group].insert(key, encoded);
    pending[group].insert(key, encoded);
    // The result is not needed here: after a failure the entry stays pending and lastError holds
    // the reason.
    writeUser();
}

OrvoConfig::OrvoConfig(const QString &fileName, OpenFlags flags, QStandardPaths::StandardLocation type)
    : d(new OrvoConfigPrivate)
{
    QString name = fileName;
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName() + QStringLiteral("rc");
    }

    QStringList defaultPaths;
    // An absolute path gets no default files, neither the globals nor the cascade, whatever the
    // flags say.
    if (QDir::isAbsolutePath(name)) {
        d->userPath = QDir::cleanPath(name);
    } else {
        const QString userDir = QStandardPaths::writableLocation(type);
        if (!userDir.isEmpty()) {
            d->userPath = QDir::cleanPath(userDir + QLatin1Char('/') + name);
        }
        // Listed from the most important folder to the least; read the other way round.
        QStringList systemDirs;
        const QStringList all = QStandardPaths::standardLocations(type);
        for (const QString &dir : all) {
            // The user's own folder is among the standard locations and must not be read as a
            // default. Prepending turns the order round: from user, A, B comes B, A, so A is read
            // last and wins.
            if (QDir::cleanPath(dir) != QDir::cleanPath(userDir)) {
                systemDirs.prepend(QDir::cleanPath(dir));
            }
        }
        if (flags & IncludeGlobals) {
            if (flags & CascadeConfig) {
                for (const QString &dir : qAsConst(systemDirs)) {
                    defaultPaths.append(dir + QLatin1Char('/') + globalsFileName);
                }
            }
            // Follows the system's globals and so overrides them. When the globals file itself is
            // opened, it is not loaded as its own default.
            if (!userDir.isEmpty() && name != globalsFileName) {
                defaultPaths.append(QDir::cleanPath(userDir + QLatin1Char('/') + globalsFileName));
            }
        }
        // Appended last, so system files of the same name outrank the globals, the user's
        // included.
        if (flags & CascadeConfig) {
            for (const QString &dir : qAsConst(systemDirs)) {
                defaultPaths.append(dir + QLatin1Char('/') + name);
            }
        }
    }
    d->loadDefaults(defaultPaths);
    d->loadUser();
}

OrvoConfig::~OrvoConfig()
{
    // Done here because surviving group handles would otherwise put off the retry until the last
    // of them is gone.
    d->sync();
}

// The group need not exist: a handle on an unknown name reads defaults, and a write through it
// creates the group.
OrvoConfigGroup OrvoConfig::group(const QString &name) const
{
    return OrvoConfigGroup(d, name);
}

QStringList OrvoConfig::groupList() const
{
    QStringList names;
    for (const Groups *layer : { &d->defaults, &d->user, &d->volatileEntries }) {
        for (auto g = layer->cbegin(); g != layer->cend(); ++g) {
            // A group can be left empty when its last memory-only key is removed; such groups are
            // not listed.
            if (!g.value().isEmpty() && !names.contains(g.key())) {
                names.append(g.key());
            }
        }
    }
    return names;
}

QString OrvoConfig::filePath() const
{
    return d->userPath;
}

OrvoConfigGroup::OrvoConfigGroup(const QSharedPointer<OrvoConfigPrivate> &config, const QString &name)
    : d(config)
    , m_name(name)
{ }

QStringList OrvoConfigGroup::readEntry(const QString &key, const QStringList &defaultValue) const
{
    if (!d) {
        return defaultValue;
    }
    const QByteArray *encoded = d->find(m_name, key);
    // The caller's default is used only when no layer has the key; a stored empty list does not
    // trigger it.
    return encoded ? decodeList(*encoded) : defaultValue;
}

void OrvoConfigGroup::writeEntry(const QString &key, const QStringList &value, OrvoConfig::WriteConfigFlags flags)
{
    if (d) {
        d->write(m_name, key, encodeList(value), flags);
    }
}

bool OrvoConfigGroup::updateEntry(const QString &key, const std::function<QStringList(const QStringList &)> &change,
                                  QString *error)
{
    if (!d) {
        if (error) {
            *error = QStringLiteral("no configuration");
        }
        return false;
    }
    const bool done = d->update(m_name, key, change);
    if (!done && error) {
        *error = d->lastError;
    }
    return done;
}

bool OrvoConfigGroup::hasKey(const QString &key) const
{
    // True for defaults and memory-only values as well, not just for keys in the user's file.
    return d && d->find(m_name, key);
}

QStringList OrvoConfigGroup::keyList() const
{
    QStringList keys;
    if (!d) {
        return keys;
    }
    for (const Groups *layer : { &d->defaults, &d->user, &d->volatileEntries }) {
        const auto g = layer->constFind(m_name);
        if (g == layer->cend()) {
            continue;
        }
        for (auto e = g.value().cbegin(); e != g.value().cend(); ++e) {
            if (!keys.contains(e.key())) {
                keys.append(e.key());
            }
        }
    }
    return keys;
}

// The path is cleaned because it is also the key of the table: "a//b" and "a/b" have to meet in
// one entry.
OrvoConfigLock::OrvoConfigLock(const QString &configFilePath)
    : m_path(QDir::cleanPath(configFilePath) + QStringLiteral(".lock"))
{ }

OrvoConfigLock::~OrvoConfigLock()
{
    unlock();
}

bool OrvoConfigLock::lock(int timeoutMs)
{
    if (m_locked) {
        return true;
    }
    m_heldElsewhere = false;
    m_error.clear();
    QMutexLocker locker(&heldLocksMutex);
    auto held = heldLocks.find(m_path);
    if (held != heldLocks.end()) {
        ++held.value().holders;
        m_locked = true;
        return true;
    }
    makePrivatePath(QFileInfo(m_path).path());
    const int fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, S_IRUSR | S_IWUSR);
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        m_error = QStringLiteral("cannot open %1: %2")
                      .arg(m_path, fd < 0 ? qt_error_string(errno) : QStringLiteral("not a regular file"));
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            heldLocks.insert(m_path, HeldLock { fd, nullptr, 1 });
            m_locked = true;
            return true;
        }
        if (flockUnsupported(errno)) {
            ::close(fd);
            return lockFile(timeoutMs, qt_error_string(errno));
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            m_error = QStringLiteral("cannot lock %1: %2").arg(m_path, qt_error_string(errno));
            break;
        }
        if (errno == EWOULDBLOCK && deadline.hasExpired()) {
            m_heldElsewhere = true;
            m_error = QStringLiteral("%1 is locked by another program").arg(m_path);
            break;
        }
        QThread::msleep(10);
    }
    ::close(fd);
    return false;
}

// Called with heldLocksMutex held.
bool OrvoConfigLock::lockFile(int timeoutMs, const QString &flockError)
{
    const QString path = m_path + QStringLiteral(".pid");
    auto file = std::make_shared<QLockFile>(path);
    // The window holds it for as long as it runs: only a holder that is gone makes it stale.
    file->setStaleLockTime(0);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (file->tryLock(0)) {
            heldLocks.insert(m_path, HeldLock { -1, file, 1 });
            m_locked = true;
            return true;
        }
        if (file->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot lock %1 (%2), nor create %3").arg(m_path, flockError, path);
            return false;
        }
        // QLockFile takes a stale file away only under a native lock, which is what is missing here.
        if (lockFileHolderIsGone(path)) {
            QLockFile guard(path + QStringLiteral(".remove"));
            if (guard.tryLock(0) && lockFileHolderIsGone(path)) {
                qCWarning(lcConfig) << "Removing" << path << "- the program that made it has ended";
                QFile::remove(path);
            }
            continue;
        }
        if (deadline.hasExpired()) {
            m_heldElsewhere = true;
            m_error = QStringLiteral("%1 is locked by another program").arg(path);
            return false;
        }
        QThread::msleep(10);
    }
}

void OrvoConfigLock::unlock()
{
    if (!m_locked) {
        return;
    }
    m_locked = false;
    QMutexLocker locker(&heldLocksMutex);
    auto held = heldLocks.find(m_path);
    if (held != heldLocks.end() && --held.value().holders == 0) {
        // Closing the only descriptor releases the lock.
        if (held.value().fd >= 0) {
            ::close(held.value().fd);
        }
        if (held.value().file) {
            held.value().file->unlock();
        }
        heldLocks.erase(held);
    }
}
