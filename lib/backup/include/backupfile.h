// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

/// A backup of the stored certificates and the trust lists the user added: a zip file
/// (*.sanivo-backup) with a JSON manifest that names, sizes and hashes every entry.
namespace Backup {

/// Every backup of this format version is read; a later one is refused.
constexpr int formatVersion = 1;
/// As for a wallet pass: entries in the zip, and the manifest's size.
constexpr int maxEntries = 1000;
constexpr qint64 maxManifestSize = 1024 * 1024;
/// One trust list, as the trust store reads it; the certificate list; everything together.
constexpr qint64 maxEntrySize = 16 * 1024 * 1024;
constexpr qint64 maxTotalSize = 64 * 1024 * 1024;
constexpr int maxCertificates = 10000;

const QLatin1String fileSuffix(".sanivo-backup");

struct TrustFile
{
    /// A plain file name, no folders.
    QString name;
    QByteArray content;
};

struct Contents
{
    /// Raw payloads, as the store keeps them.
    QVector<QByteArray> certificates;
    QVector<TrustFile> trustLists;
    QString programVersion;
    QDateTime date;
};

/// Whether the bytes are meant as a backup: a zip whose manifest says so, or any file named
/// *.sanivo-backup (which read() then explains when it is none).
bool isBackup(const QByteArray &data, const QString &fileName = QString());

struct ReadResult
{
    bool ok = false;
    /// Translated, when it failed.
    QString error;
    Contents contents;
};

/// Reads the whole backup, checking every bound, size and hash first; nothing partial on failure.
ReadResult read(const QByteArray &data);

/// The backup's bytes.
QByteArray encode(const Contents &contents);

/// Writes the backup atomically (nothing is left of a failed write), readable by the user only.
bool write(const QString &path, const Contents &contents, QString *error);

} // namespace Backup
