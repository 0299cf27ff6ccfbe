#pragma once

#include <QFlags>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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
    bool hasKey(const QString &key) const;
    QStringList keyList() const;

private:
    friend class OrvoConfig;
    OrvoConfigGroup(const QSharedPointer<OrvoConfigPrivate> &config, const QString &name);

    QSharedPointer<OrvoConfigPrivate> d;
    QString m_name;
};
