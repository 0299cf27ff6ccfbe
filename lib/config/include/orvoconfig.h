// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFlags>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>

class OrvoConfigGroup;
class OrvoConfigPrivate;

// A per-user configuration file of groups of string-list entries.
//
// Every persistent write replaces the file atomically at once, so a change
// that writeEntry() accepted is on disk when it returns, whatever happens to
// the program afterwards. A write that fails (a full disk, or a file that is
// not a regular one, links followed) leaves the file as it was and logs a
// warning; the change is written with the next write, sync() or destruction.
class OrvoConfig
{
public:
    enum OpenFlag
    {
        SimpleConfig = 0x0,
        /// Entries of the shared file "orvoglobals" fill in what this file lacks.
        IncludeGlobals = 0x1,
        /// Files of the same name in the system configuration folders supply read-only defaults.
        CascadeConfig = 0x2,
        FullConfig = IncludeGlobals | CascadeConfig,
    };
    Q_DECLARE_FLAGS(OpenFlags, OpenFlag)

    enum WriteConfigFlag
    {
        /// Without it a write changes the value in memory only.
        Persistent = 0x1,
        Normal = Persistent,
    };
    Q_DECLARE_FLAGS(WriteConfigFlags, WriteConfigFlag)

    /// A relative fileName lives in the writable folder of type; an absolute one is used as it is
    /// (without cascade). An empty fileName means "<application name>rc".
    explicit OrvoConfig(const QString &fileName = QString(), OpenFlags flags = FullConfig,
                        QStandardPaths::StandardLocation type = QStandardPaths::GenericConfigLocation);
    ~OrvoConfig();

    OrvoConfig(const OrvoConfig &) = delete;
    OrvoConfig &operator=(const OrvoConfig &) = delete;

    OrvoConfigGroup group(const QString &name) const;
    QStringList groupList() const;

    /// The user's file this object writes to.
    QString filePath() const;

    /// Writes changes that an earlier write could not store; true when nothing is left pending.
    bool sync();

    /// Why the last write failed, in the system's words; empty after a write that succeeded.
    QString errorString() const;

private:
    QSharedPointer<OrvoConfigPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(OrvoConfig::OpenFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(OrvoConfig::WriteConfigFlags)

// A cheap handle on one group of an OrvoConfig; copies share the same data,
// which stays alive as long as any handle does.
class OrvoConfigGroup
{
public:
    OrvoConfigGroup() = default;

    bool isValid() const { return !d.isNull(); }
    QString name() const { return m_name; }

    QStringList readEntry(const QString &key, const QStringList &defaultValue) const;
    /// Replaces the whole list stored under key.
    void writeEntry(const QString &key, const QStringList &value,
                    OrvoConfig::WriteConfigFlags flags = OrvoConfig::Normal);
    /// Read-modify-write under the file's lock (OrvoConfigLock): change gets the list as it is on
    /// disk now, other processes' changes included, and returns the list to store. On false nothing
    /// changed, in memory or on disk, and error (when given) holds the system's reason.
    bool updateEntry(const QString &key, const std::function<QStringList(const QStringList &)> &change,
                     QString *error = nullptr);
    bool hasKey(const QString &key) const;
    QStringList keyList() const;

private:
    friend class OrvoConfig;
    OrvoConfigGroup(const QSharedPointer<OrvoConfigPrivate> &config, const QString &name);

    QSharedPointer<OrvoConfigPrivate> d;
    QString m_name;
};

// An exclusive flock() on "<file>.lock" beside a configuration file, which every write of that
// file takes. Where the file system has no flock() (ENOLCK and the like), a QLockFile
// "<file>.lock.pid" stands in, taken over once the process that made it is gone. Holders in one
// process share it (it is taken once and counted), so a process that holds it for its whole
// life still writes; other processes wait or fail.
class OrvoConfigLock
{
public:
    explicit OrvoConfigLock(const QString &configFilePath);
    ~OrvoConfigLock();
    OrvoConfigLock(const OrvoConfigLock &) = delete;
    OrvoConfigLock &operator=(const OrvoConfigLock &) = delete;

    /// Tries for up to timeoutMs (0: once); true when this object holds the lock.
    bool lock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return m_locked; }
    /// Whether the last lock() failed only because another process holds the lock.
    bool heldElsewhere() const { return m_heldElsewhere; }
    QString errorString() const { return m_error; }

private:
    bool lockFile(int timeoutMs, const QString &flockError);

    QString m_path;
    QString m_error;
    bool m_locked = false;
    bool m_heldElsewhere = false;
};
