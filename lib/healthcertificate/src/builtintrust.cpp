// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "builtintrust.h"
#include "orvotrustlists.h"
#include "truststore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

// Where the build puts them; a build of the library alone (the fuzz targets) reads none but those beside the program.
#ifndef SANIVO_TRUST_DIR_FROM_BIN
#define SANIVO_TRUST_DIR_FROM_BIN "../share/sanivo/trust"
#endif
#ifndef SANIVO_INSTALL_TRUST_DIR
#define SANIVO_INSTALL_TRUST_DIR ""
#endif

namespace {
// Set before the first check, from anywhere: made on first use, whatever the order of static initialisation.
struct Settings
{
    // Guards the fields below. QMutex does not lock recursively, so code holding it must not call
    // shippedFolders(), isBuiltInFolder() or defaultFolders(), which lock it themselves.
    QMutex mutex;
    // Bare file names without a folder, so one entry covers both the shipped file and its
    // refreshed copy in the updates folder.
    QSet<QString> switchedOff;
    bool defaultsOn = true;
    // While this is set, shippedFolders() returns it alone, in place of the folder beside the
    // program and the installed one.
    QString shippedOverride;
};

Settings &settings()
{
    // A local static is initialised once even if several threads arrive together, so the mutex
    // exists before anyone can lock it.
    static Settings instance;
    return instance;
}

// The SMART Health Cards directory's snapshot certificate (CN=vci.org, P-521, valid to 2032-03-14): only a snapshot
// it signed replaces the shipped one.
const char vciSnapshotCertificate[] = "-----BEGIN CERTIFICATE-----\n"
                                      "MIICKzCCAYygAwIBAgIJAMR1t9soQWp5MAoGCCqGSM49BAMEMBIxEDAOBgNVBAMM\n"
                                      "B3ZjaS5vcmcwHhcNMjIwMzE3MTgxMDQyWhcNMzIwMzE0MTgxMDQyWjASMRAwDgYD\n"
                                      "VQQDDAd2Y2kub3JnMIGbMBAGByqGSM49AgEGBSuBBAAjA4GGAAQBeZ5TYVjzm5AB\n"
                                      "OpAnzZxbgWvr03MiYKcMIfIFUZ3kKRFf4Cn3klPwqFARHS8VR+uieGeWYhJ6Ekat\n"
                                      "5l2ctlSXlW0BkMLgn60eZhy0SNIz/V/U/4YsAvw96nePmr2Q9oJHjf4J1vER5szp\n"
                                      "3Or3Ko3/TFVF5Zh0fBjzvcfdkmR5fD8S2TOjgYcwgYQwCQYDVR0TBAIwADALBgNV\n"
                                      "HQ8EBAMCB4AwKgYDVR0RBCMwIYYfaHR0cHM6Ly9jb21tb250cnVzdG5ldHdvcmsu\n"
                                      "b3JnLzAdBgNVHQ4EFgQUDIgsOYbtnJb1whr6aC1V3TOzhC0wHwYDVR0jBBgwFoAU\n"
                                      "DIgsOYbtnJb1whr6aC1V3TOzhC0wCgYIKoZIzj0EAwQDgYwAMIGIAkIAk3q4ivWv\n"
                                      "JddEleoSvCkEpwedvF2UWFbPZFEWDdjV+zwYgJhAe+pC1SGATqJAwCjzuIEVSIu9\n"
                                      "ggACN2WLbEgR+GsCQgDvs693xo/beKHd71SQaSKJt7Ujo4s90YXF75DTcznVIrES\n"
                                      "zeHk4CbYhxF9p84Vn+Hdh4ymVtz7s5S6GwitjNqHZg==\n"
                                      "-----END CERTIFICATE-----\n";

// Shipped beside the program (the build tree, a relocated installation) and where it was installed.
QStringList shippedFolders()
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().shippedOverride.isEmpty()) {
            return { settings().shippedOverride };
        }
    }
    QStringList folders;
    // applicationDirPath() needs an application object; without one the folder beside the program
    // is left out.
    if (QCoreApplication::instance()) {
        // cleanPath() resolves the ".." in the text: with the default define, a program in
        // /opt/x/bin gives /opt/x/share/sanivo/trust.
        folders.append(QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                       + QStringLiteral(SANIVO_TRUST_DIR_FROM_BIN)));
    }
    const QString installed = QStringLiteral(SANIVO_INSTALL_TRUST_DIR);
    if (!installed.isEmpty()) {
        folders.append(installed);
    }
    return folders;
}

// Resolves links and relative parts so that folders can be compared as strings. canonicalPath() is
// empty for a folder that does not exist, so those drop out, and two spellings of one folder leave
// a single entry.
QStringList canonical(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths) {
        const QString found = QDir(path).canonicalPath();
        if (!found.isEmpty() && !result.contains(found)) {
            result.append(found);
        }
    }
    return result;
}
} // namespace

// Lists the user's folder first, then its updates, the system's data folders and the shipped ones;
// with the defaults off the list is empty. The inner block releases the mutex before
// shippedFolders() locks it again.
QStringList BuiltInTrust::defaultFolders(const QString &userFolder)
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().defaultsOn) {
            return {};
        }
    }
    QStringList folders { userFolder, updateFolder(userFolder) };
    // locateAll() returns only directories that exist, while the other entries are listed whether
    // they exist or not.
    folders += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sanivo/trust"),
                                         QStandardPaths::LocateDirectory);
    folders += shippedFolders();
    return folders;
}

// The argument must already be canonical, since it is compared as text; a path through a symbolic
// link would not match. The updates folder counts as built in too, so its files obey the same
// switch as the shipped ones.
bool BuiltInTrust::isBuiltInFolder(const QString &canonicalFolder)
{
    return canonical(shippedFolders()).contains(canonicalFolder)
        || QDir(updateFolder(OrvoTrustLists::userFolder())).canonicalPath() == canonicalFolder;
}

QString BuiltInTrust::updateFolder(const QString &userFolder)
{
    return userFolder + QStringLiteral("/updates");
}

// Tells whether a refreshed copy replaces this file, in which case it is to be passed over. A file
// that is merely switched off returns false with *switchedOff set, so the caller can still list
// it. Files outside the built-in folders are neither skipped nor switched off.
bool BuiltInTrust::skipped(const QString &canonicalFolder, const QString &name, bool *switchedOff)
{
    *switchedOff = false;
    if (!isBuiltInFolder(canonicalFolder)) {
        return false;
    }
    const QString updates = QDir(updateFolder(OrvoTrustLists::userFolder())).canonicalPath();
    // With a.json in both the shipped and the updates folder, the shipped one is skipped and the
    // copy stays. The updates folder itself is exempt, or each copy would hide itself; an empty
    // path means that the folder does not exist.
    if (canonicalFolder != updates && !updates.isEmpty() && QFileInfo::exists(QDir(updates).filePath(name))) {
        return true;
    }
    // Locked only here because isBuiltInFolder() above takes the same mutex.
    QMutexLocker lock(&settings().mutex);
    *switchedOff = settings().switchedOff.contains(name);
    return false;
}

// Looks the name up first, as that is cheap, and resolves folders on disk only for a match. The
// block ends the lock before isBuiltInFolder() needs it.
bool BuiltInTrust::isSwitchedOff(const QString &canonicalFolder, const QString &name)
{
    {
        QMutexLocker lock(&settings().mutex);
        if (!settings().switchedOff.contains(name)) {
            return false;
        }
    }
    return isBuiltInFolder(canonicalFolder);
}

// Pairs by name within one folder: x.sig counts only if x.json lies beside it. The 4 is the length
// of ".sig".
bool BuiltInTrust::isSnapshotSignature(const QString &canonicalFolder, const QString &name)
{
    return name.endsWith(QLatin1String(".sig"))
        && QFileInfo::exists(QDir(canonicalFolder).filePath(name.chopped(4) + QStringLiteral(".json")));
}

// Reads the day from a "Snapshot: " line near the start of the content, so "\nSnapshot:
// 2024-05-01" gives that day at 00:00 UTC. Without the line, or with text that is no date, the
// result is a null QDateTime.
QDateTime BuiltInTrust::snapshotDate(const QByteArray &content)
{
    static const QByteArray key = QByteArrayLiteral("\nSnapshot: ");
    // The key begins with a line break, so the words match only at the start of a line, and not on
    // the very first one.
    const int at = content.left(1024).indexOf(key);
    if (at < 0) {
        return {};
    }
    const QByteArray text = content.mid(at + key.size(), 10);
    QDateTime date(QDate::fromString(QString::fromLatin1(text), Qt::ISODate), QTime(0, 0), Qt::UTC);
    return date.isValid() ? date : QDateTime();
}

// Replaces the whole set, so a name missing from the new list is switched on again. The lock is
// released before reload(), which leaves the mutex free for whatever the reload calls.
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
    // A QSet has no fixed order; sorting gives the same list for the same names.
    names.sort();
    return names;
}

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

// Checks against the certificate compiled in above, not against any file in a trust folder. A
// failure at any step, from reading the certificate to the comparison, gives false;
// EVP_DigestVerify() can also return a negative error, hence the test for exactly 1.
bool OrvoTrustLists::verifiesVciSnapshot(const QByteArray &snapshot, const QByteArray &signature)
{
    // The length -1 makes OpenSSL measure the text up to its terminating zero.
    BIO *bio = BIO_new_mem_buf(vciSnapshotCertificate, -1);
    X509 *certificate = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    // A borrowed pointer into the certificate: it must not be freed, and the certificate has to
    // outlive the verification.
    EVP_PKEY *key = certificate ? X509_get0_pubkey(certificate) : nullptr;
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    // A raw DER ECDSA signature over the file's exact bytes, with SHA-512.
    const bool ok = key && ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha512(), nullptr, key) == 1
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(snapshot.constData()),
                            size_t(snapshot.size()))
            == 1;
    EVP_MD_CTX_free(ctx);
    X509_free(certificate);
    return ok;
}

void OrvoTrustLists::reload()
{
    TrustStore::instance().reload();
}

OrvoTrustLists::Entry OrvoTrustLists::inspect(const QByteArray &content)
{
    return TrustStore::inspect(content);
}
