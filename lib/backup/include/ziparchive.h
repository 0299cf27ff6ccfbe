// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <memory>

// Zip files in memory (wallet passes, backups), in a module loaded when first needed: most
// starts read neither, and then load no zip library.
namespace Zip {

struct Entry
{
    QString name;
    QByteArray content;
};

class Reader
{
public:
    virtual ~Reader() = default;
    virtual int entryCount() const = 0;
    /// The entry @p name read to its end, CRC-32 checked; false when it is missing, damaged or
    /// larger than @p limit (whatever its size in the directory claims).
    virtual bool read(const QString &name, qint64 limit, QByteArray *content) = 0;
};

class Module
{
public:
    virtual ~Module() = default;
    /// Null when @p data is no zip.
    virtual std::unique_ptr<Reader> open(const QByteArray &data) const = 0;
    /// A zip of @p entries in this order, each dated @p date and readable by the owner only;
    /// empty when it could not be made.
    virtual QByteArray write(const QVector<Entry> &entries, const QDateTime &date) const = 0;
};

/// The module, loaded on first use; null, with the reason in @p error, when it cannot be.
const Module *module(QString *error = nullptr);

} // namespace Zip
