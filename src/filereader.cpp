// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "filereader.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

FileReader::FileReader(qint64 maximumSize, int timeLimitMs)
    : m_maximumSize(maximumSize)
    , m_timeLimitMs(timeLimitMs)
{ }

// O_NONBLOCK keeps the open from hanging and any read from blocking; the type is checked on the
// descriptor, so nothing can swap the file in between.
FileReader::Result FileReader::read(const QString &localPath, QByteArray *content) const
{
    content->clear();
    const int fd = localPath.isEmpty()
        ? -1
        : ::open(QFile::encodeName(localPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Result::CannotOpen;
    }
    const auto done = [fd](Result result) {
        ::close(fd);
        return result;
    };
    struct stat info = {};
    struct statfs system = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        return done(Result::CannotOpen);
    }
    if (::fstatfs(fd, &system) != 0 || system.f_type == PROC_SUPER_MAGIC || system.f_type == SYSFS_MAGIC) {
        return done(Result::CannotRead);
    }
    if (info.st_size > m_maximumSize) {
        return done(Result::TooLarge);
    }
    // Sized to the file, one byte more to see it grow past the limit.
    content->resize(int(std::min<qint64>(info.st_size, m_maximumSize)) + 1);
    qint64 size = 0;
    const QDeadlineTimer deadline(m_timeLimitMs);
    for (;;) {
        if (size == content->size()) {
            if (size > m_maximumSize) {
                content->clear();
                return done(Result::TooLarge);
            }
            content->resize(int(std::min<qint64>(size * 2, m_maximumSize + 1)));
        }
        const ssize_t n = ::read(fd, content->data() + size, size_t(content->size() - size));
        if (n > 0) {
            size += n;
            continue;
        }
        if (n == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        pollfd ready { fd, POLLIN, 0 };
        if (errno != EAGAIN || deadline.hasExpired()
            || ::poll(&ready, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0) {
            content->clear();
            return done(Result::CannotRead);
        }
    }
    content->resize(int(size));
    return done(Result::Read);
}
