// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/builtintrust.h"
#include "orvotrustlists.h"
#include "trust/trustfile.h"
#include "trust/truststore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

// Where the build puts them; a build of the library alone (the fuzz targets) reads none but those beside the program.
#ifndef SANIVO_TRUST_DIR_FROM_BIN
#define SANIVO_TRUST_DIR_FROM_BIN "../share/sanivo/trust"
#endif
#ifndef SANIVO_INSTALL_TRUST_DIR
#define SANIVO_INSTALL_TRUST_DIR ""
#endif

// A static library's resources are linked only when something names them, and
// Q_INIT_RESOURCE must not be called from inside a namespace.
static void initAnchorResources()
{
    // Has to run before the anchors are opened by their resource path, which is why shippedAnchors
    // calls it first.
    Q_INIT_RESOURCE(trustanchors);
}

namespace {
// The publishers' signers that ship with the library: of the EU national lists and of the SMART issuer directory.
struct ShippedAnchors
{
    QVector<QByteArray> euLists;
    QVector<QByteArray> vciDirectory;
};

const ShippedAnchors &shippedAnchors()
{
    // Read once, on first use; C++ makes other threads wait for the initialisation. The accessors
    // below can therefore hand out references that last as long as the program.
    static const ShippedAnchors anchors = [] {
        initAnchorResources();
        auto read = [](const char *name) {
            QFile file(QStringLiteral(":/org.sanivo.healthcertificate/anchors/") + QLatin1String(name));
            // An anchor file that cannot be opened yields an empty list instead of an error.
            return file.open(QIODevice::ReadOnly) ? TrustFiles::pemCertificates(file.readAll()) : QVector<QByteArray>();
        };
        return ShippedAnchors { read("at-production-trust-list-signer.pem"), read("vci_snapshot.crt") };
    }();
    return anchors;
}

// Set before the first check, from anywhere: made on first use, whatever the order of static initialisation.
struct Settings
{
    // Guards the other fields. It is not recursive, so it must be released before calling
    // something that locks it again, such as shippedFolders.
    QMutex mutex;
    QSet<QString> switchedOff;
    bool defaultsOn = true;
    QString shippedOverride;
};

Settings &settings()
{
    static Settings instance;
    return instance;
}

// Shipped beside the program (the build tree, a relocated installation) and where it was installed.
QStringList shippedFolders()
{
    {
        QMutexLocker lock(&settings().mutex);
        // An override replaces both the folder beside the program and the installed one; setting
        // an empty path brings them back.
        if (!settings().shippedOverride.isEmpty()) {
            return { settings().shippedOverride };
        }
    }
    QStringList folders;
    // The program's folder is known only once the application object exists. With the default
    // relative path, a program in /opt/sanivo/bin gives /opt/sanivo/share/sanivo/trust.
    if (QCoreApplication::instance()) {
        folders.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                       + QStringLiteral(SANIVO_TRUST_DIR_FROM_BIN)));
    }
    const QString installed = QStringLiteral(SANIVO_INSTALL_TRUST_DIR);
    if (!installed.isEmpty()) {
        folders.append(installed);
    }
    return folders;
}

QStringList canonical(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths) {
        // A folder that does not exist has an empty canonical path and is dropped. Two spellings
        // or links that lead to the same folder are kept once.
        const QString found = QDir(path).canonicalPath();
        if (!found.isEmpty() && !result.contains(found)) {
            result.append(found);
        }
    }
    return result;
}
} // namespace

QStringList BuiltInTrust::defaultFolders(const QString &userFolder)
{
    {
        // The inner block ends the lock before shippedFolders takes the same mutex further down;
        // holding it until then would deadlock.
        QMutexLocker lock(&settings().mutex);
        if (!settings().defaultsOn) {
            return {};
        }
    }
    QStringList folders { userFolder, updateFolder(userFolder) };
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sanivo/trust"),
                                         QStandardPaths::LocateDirectory);
    folders += shippedFolders();
    return folders;
}

// Compares path strings, so the caller must pass a canonical path. The system folders that
// defaultFolders locates do not count as built in, unless one is also a shipped folder.
bool BuiltInTrust::isBuiltInFolder(const QString &canonicalFolder)
{
    return canonical(shippedFolders()).contains(canonicalFolder)
        || QDir(updateFolder(OrvoTrustLists::userFolder())).canonicalPath() == canonicalFolder;
}

QString BuiltInTrust::updateFolder(const QString &userFolder)
{
    return userFolder + QStringLiteral("/updates");
}

bool BuiltInTrust::skipped(const QString &canonicalFolder, const QString &name, bool *switchedOff)
{
    *switchedOff = false;
    if (!isBuiltInFolder(canonicalFolder)) {
        return false;
    }
    // Empty while the folder for refreshed copies does not exist.
    const QString updates = QDir(updateFolder(OrvoTrustLists::userFolder())).canonicalPath();
    // The first test keeps a refreshed copy from hiding itself. The second is needed because QDir
    // takes an empty path as the current directory, where a file of the same name would then hide
    // the shipped one.
    if (canonicalFolder != updates && !updates.isEmpty() && QFileInfo::exists(QDir(updates).filePath(name))) {
        return true;
    }
    // Switching off goes by file name alone, so it covers a shipped file and its refreshed copy
    // alike. Locked only now, since isBuiltInFolder locks the mutex itself.
    QMutexLocker lock(&settings().mutex);
    *switchedOff = settings().switchedOff.contains(name);
    return false;
}

bool BuiltInTrust::isSwitchedOff(const QString &canonicalFolder, const QString &name)
{
    {
        // The cheap lookup comes first and spares most calls the file system access in
        // isBuiltInFolder. The lock has to end before that call.
        QMutexLocker lock(&settings().mutex);
        if (!settings().switchedOff.contains(name)) {
            return false;
        }
    }
    return isBuiltInFolder(canonicalFolder);
}

QDateTime BuiltInTrust::snapshotDate(const QByteArray &content)
{
    // The leading newline means the key must start a line, and not the first one of the file.
    static const QByteArray key = QByteArrayLiteral("\nSnapshot: ");
    const int at = content.left(1024).indexOf(key);
    if (at < 0) {
        return {};
    }
    // The key is 11 bytes long. If its newline is at offset 6, the date is read from offset 17 as
    // ten characters such as 2024-03-01 and becomes midnight UTC.
    const QByteArray text = content.mid(at + key.size(), 10);
    QDateTime date(QDate::fromString(QString::fromLatin1(text), Qt::ISODate), QTime(0, 0), Qt::UTC);
    return date.isValid() ? date : QDateTime();
}

// Replaces the whole set, so names left out are switched on again. The lock ends before the
// reload, which could otherwise block on this mutex when it asks for the settings.
void OrvoTrustLists::setSwitchedOff(const QStringList &fileNames)
{
    {
        QMutexLocker lock(&settings().mutex);
        settings().switchedOff = QSet<QString>(fileNames.cbegin(), fileNames.cend());
    }
    TrustStore::instance().reload();
}

QStringList OrvoTrustLists::switchedOff()
{
    QMutexLocker lock(&settings().mutex);
    QStringList names(settings().switchedOff.cbegin(), settings().switchedOff.cend());
    // A QSet has no stable order; sorting gives callers the same list for the same set.
    names.sort();
    return names;
}

// Turning the defaults off makes defaultFolders return an empty list, which leaves out the user's
// folder as well.
void OrvoTrustLists::setDefaultFolders(bool use)
{
    {
        QMutexLocker lock(&settings().mutex);
        settings().defaultsOn = use;
    }
    TrustStore::instance().reload();
}

void OrvoTrustLists::setShippedFolder(const QString &path)
{
    {
        QMutexLocker lock(&settings().mutex);
        settings().shippedOverride = path;
    }
    TrustStore::instance().reload();
}

QString OrvoTrustLists::updateFolder()
{
    return BuiltInTrust::updateFolder(userFolder());
}

void OrvoTrustLists::reload()
{
    TrustStore::instance().reload();
}

OrvoTrustLists::Entry OrvoTrustLists::inspect(const QByteArray &content)
{
    return TrustStore::inspect(content);
}

const QVector<QByteArray> &BuiltInTrust::euListAnchors()
{
    return shippedAnchors().euLists;
}

const QVector<QByteArray> &BuiltInTrust::vciDirectoryAnchors()
{
    return shippedAnchors().vciDirectory;
}
