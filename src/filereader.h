// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole local file that the user named, bounded in size and time: only regular files, and
// none of the kernel's own (proc, sys), one of which, of size 0, blocks for ever.
class FileReader
{
public:
    enum class Result
    {
        Read,
        CannotOpen,
        CannotRead,
        TooLarge,
    };

    /// At most @p maximumSize bytes; a read that blocks (a FIFO behind a name) is given up after
    /// @p timeLimitMs milliseconds.
    FileReader(qint64 maximumSize, int timeLimitMs);

    /// The content is empty unless the file was read.
    Result read(const QString &localPath, QByteArray *content) const;

private:
    qint64 m_maximumSize;
    int m_timeLimitMs;
};
