// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Backup::read() on any bytes. With SANIVO_FUZZ_SEEDS set, the first run writes a few valid
// backups into that folder to start from.

#include <backupfile.h>

#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const QString seeds = QString::fromLocal8Bit(qgetenv("SANIVO_FUZZ_SEEDS"));
    if (seeds.isEmpty()) {
        return 0;
    }
    QDir().mkpath(seeds);
    Backup::Contents contents;
    contents.programVersion = QStringLiteral("1.0");
    contents.date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < 3; ++i) {
        QFile file(QDir(seeds).filePath(QStringLiteral("seed-%1.sanivo-backup").arg(i)));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(Backup::encode(contents));
        }
        contents.certificates.append(QByteArrayLiteral("HC1:seed") + QByteArray::number(i));
        contents.trustLists.append(
            { QStringLiteral("list%1.json").arg(i), QByteArrayLiteral("{\"certificates\": []}") });
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    Backup::isBackup(bytes);
    const Backup::ReadResult result = Backup::read(bytes);
    // Nothing half-read is ever handed on.
    if (!result.ok && (!result.contents.certificates.isEmpty() || !result.contents.trustLists.isEmpty())) {
        std::abort();
    }
    return 0;
}
