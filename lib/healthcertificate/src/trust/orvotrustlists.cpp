// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvotrustlists.h"
#include "trust/truststore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoTrustLists;

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file name a list had, without any folder, never hidden.
QString plainName(const QString &fileName)
{
    QString name = QFileInfo(fileName).fileName();
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    return name.isEmpty() ? QStringLiteral("trust-list") : name.left(200);
}

// "did.json" -> "did-2.json", "trustlistsig" -> "trustlistsig-2".
QString numbered(const QString &name, int number)
{
    if (number < 2) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("-") + QString::number(number);
    return dot > 0 ? QString(name.left(dot) + suffix + name.mid(dot)) : QString(name + suffix);
}

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    if (QFileInfo(path).size() > 16 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

Entry entryAt(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const auto entries = list();
    for (const Entry &entry : entries) {
        if (QFileInfo(entry.path).canonicalFilePath() == canonical) {
            return entry;
        }
    }
    Entry entry;
    entry.path = path;
    return entry;
}
} // namespace

AddResult OrvoTrustLists::add(const QByteArray &content, const QString &fileName)
{
    AddResult result;
    if (!isTrustList(content)) {
        result.error = QStringLiteral("not a trust list");
        return result;
    }
    const QString folder = userFolder();
    if (!QDir().mkpath(folder)) {
        result.error = systemError();
        return result;
    }
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);

    // The same list again is not copied twice.
    const QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256);
    QString target;
    const QDir dir(folder);
    const auto existing = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : existing) {
        if (QFileInfo(dir.filePath(name)).size() == content.size() && hashOf(dir.filePath(name)) == hash) {
            target = dir.filePath(name);
            break;
        }
    }

    if (target.isEmpty()) {
        // Written in full beside its place, then linked under a free name: a name that is taken is never replaced.
        QByteArray temporary = QFile::encodeName(dir.filePath(QStringLiteral(".adding-XXXXXX")));
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            result.error = systemError();
            return result;
        }
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        // Held while the copy is made: a copy nobody holds was left by an add that was killed.
        ::flock(fd, LOCK_EX | LOCK_NB);
        qint64 written = 0;
        while (written < content.size()) {
            const ssize_t n = ::write(fd, content.constData() + written, size_t(content.size() - written));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            written += n;
        }
        if (written != content.size() || ::fsync(fd) != 0) {
            result.error = systemError();
            ::close(fd);
            ::unlink(temporary.constData());
            return result;
        }
        ::close(fd);
        const QString name = plainName(fileName);
        for (int number = 1; number < 1000; ++number) {
            const QString candidate = dir.filePath(numbered(name, number));
            if (::link(temporary.constData(), QFile::encodeName(candidate).constData()) == 0) {
                target = candidate;
                break;
            }
            if (errno != EEXIST) {
                result.error = systemError();
                break;
            }
        }
        ::unlink(temporary.constData());
        if (target.isEmpty()) {
            if (result.error.isEmpty()) {
                result.error = QStringLiteral("no free file name");
            }
            return result;
        }
    }

    TrustStore::instance().reload();
    result.ok = true;
    result.entry = entryAt(target);
    if (!result.entry.signedList.isEmpty()) {
        result.pairedList = entryAt(result.entry.signedList);
    }
    return result;
}

int OrvoTrustLists::removeStaleCopies()
{
    const QDir dir(userFolder());
    int removed = 0;
    const auto names = dir.entryList({ QStringLiteral(".adding-*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!stale && errno != EWOULDBLOCK) {
            // No locks on this file system: an hour without a change is long enough for any copy.
            struct stat info = {};
            stale = ::fstat(fd, &info) == 0 && info.st_mtime < ::time(nullptr) - 3600;
        }
        if (stale && ::unlink(path.constData()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    return removed;
}

bool OrvoTrustLists::remove(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = QDir(userFolder()).canonicalPath();
    if (folder.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != folder || info.isDir()) {
        return false;
    }
    if (!QFile::remove(info.absoluteFilePath())) {
        return false;
    }
    TrustStore::instance().reload();
    return true;
}
