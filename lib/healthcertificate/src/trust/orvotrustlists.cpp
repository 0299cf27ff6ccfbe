// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvotrustlists.h"
#include "trust/builtintrust.h"
#include "trust/pki.h"
#include "trust/signature.h"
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

#include <openssl/evp.h>
#include <openssl/x509.h>

using namespace OrvoTrustLists;

namespace {
// strerror() reads errno, so this has to run straight after the failed call, before a close() or
// unlink() can set errno anew.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The file name a list had, without any folder, never hidden.
QString plainName(const QString &fileName)
{
    // Dropping the folders turns "../a.json" into "a.json", so the name cannot lead out of the
    // user folder. Dots at the front go because add() lists files without QDir::Hidden and would
    // miss a hidden copy. A name of dots alone ends up empty and gets the fallback.
    QString name = QFileInfo(fileName).fileName();
    while (name.startsWith(QLatin1Char('.'))) {
        name.remove(0, 1);
    }
    return name.isEmpty() ? QStringLiteral("trust-list") : name.left(200);
}

// "did.json" -> "did-2.json", "trustlistsig" -> "trustlistsig-2".
QString numbered(const QString &name, int number)
{
    // Number 1 stands for the plain name, so the first try in add() keeps the name as it was.
    if (number < 2) {
        return name;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("-") + QString::number(number);
    // Only the last dot counts: "a.tar.gz" with 3 becomes "a.tar-3.gz". A dot at position 0 is not
    // taken as the start of a suffix.
    return dot > 0 ? QString(name.left(dot) + suffix + name.mid(dot)) : QString(name + suffix);
}

QByteArray hashOf(const QString &path)
{
    QFile file(path);
    // Anything above 16 MiB is not read into memory. The empty result cannot equal a 32-byte
    // SHA-256, so add() sees such a file, or one that does not open, as different.
    if (QFileInfo(path).size() > 16 * 1024 * 1024 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

Entry entryAt(const QString &path)
{
    // Both sides are compared in canonical form, so a symbolic link or ".." in either path does
    // not hide a match. If the store lists no such file, the caller gets an entry that carries
    // only the path.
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

// The content is judged before the disk is touched. Then an equal file is reused or a new one is
// put in place, and only after the store has reloaded is the entry looked up, because entryAt()
// reads the store's list. Each early return carries an error text.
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
        // Comparing sizes first spares reading and hashing files that cannot be equal.
        if (QFileInfo(dir.filePath(name)).size() == content.size() && hashOf(dir.filePath(name)) == hash) {
            target = dir.filePath(name);
            break;
        }
    }

    if (target.isEmpty()) {
        // Written in full beside its place, then linked under a free name: a name that is taken is never replaced.
        QByteArray temporary = QFile::encodeName(dir.filePath(QStringLiteral(".adding-XXXXXX")));
        // mkostemp() replaces the six X characters inside the buffer, so from here on "temporary"
        // holds the real name that link() and unlink() need.
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            result.error = systemError();
            return result;
        }
        ::fchmod(fd, S_IRUSR | S_IWUSR);
        // Held while the copy is made: a copy nobody holds was left by an add that was killed.
        ::flock(fd, LOCK_EX | LOCK_NB);
        qint64 written = 0;
        // write() may take only part of the data: if 4096 of 10000 bytes went out, the next round
        // offers the remaining 5904. An interrupted call is simply repeated.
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
        // The data is flushed before the file gets its final name, so that name is not given to
        // content that failed to reach the disk.
        if (written != content.size() || ::fsync(fd) != 0) {
            // The error text is taken first, since close() and unlink() may change errno.
            result.error = systemError();
            ::close(fd);
            ::unlink(temporary.constData());
            return result;
        }
        ::close(fd);
        const QString name = plainName(fileName);
        for (int number = 1; number < 1000; ++number) {
            const QString candidate = dir.filePath(numbered(name, number));
            // link() fails with EEXIST on a taken name in one step, so two adds at the same time
            // cannot claim the same one. The target is a second name for the same file, which is
            // why the temporary name can be dropped afterwards.
            if (::link(temporary.constData(), QFile::encodeName(candidate).constData()) == 0) {
                target = candidate;
                break;
            }
            // Only a taken name is worth another number; any other error ends the search and is
            // reported.
            if (errno != EEXIST) {
                result.error = systemError();
                break;
            }
        }
        ::unlink(temporary.constData());
        if (target.isEmpty()) {
            // An empty error here means that all 999 names were taken.
            if (result.error.isEmpty()) {
                result.error = QStringLiteral("no free file name");
            }
            return result;
        }
    }

    // This also runs when an equal file was already there, so the entry below reflects the folder
    // as it is now.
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
    // The temporary names begin with a dot, so QDir::Hidden is needed to find them.
    const auto names = dir.entryList({ QStringLiteral(".adding-*") }, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NONBLOCK keeps open() from waiting on a named pipe, and O_NOFOLLOW makes it fail on a
        // symbolic link.
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        // Getting the lock shows that no running add() holds the copy. EWOULDBLOCK means one does,
        // and the file stays.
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
    // Only something directly inside the user folder may be removed, neither from a subfolder nor
    // from elsewhere. The parent is resolved rather than the path itself, so for a symbolic link
    // the link is removed and not its target. An empty folder path means the user folder does not
    // exist.
    if (folder.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != folder || info.isDir()) {
        return false;
    }
    if (!QFile::remove(info.absoluteFilePath())) {
        return false;
    }
    TrustStore::instance().reload();
    return true;
}

QVector<Entry> OrvoTrustLists::list()
{
    return TrustStore::instance().files();
}

bool OrvoTrustLists::verifiesVciSnapshot(const QByteArray &snapshot, const QByteArray &signature)
{
    for (const QByteArray &der : BuiltInTrust::vciDirectoryAnchors()) {
        const X509Pointer cert(Pki::parseDer(der));
        EVP_PKEY *key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
        // One matching anchor is enough. Anchors that do not parse or hold no EC key are passed
        // over, and the key belongs to the certificate, which has to outlive its use here.
        if (key && EVP_PKEY_base_id(key) == EVP_PKEY_EC
            && ListSignature::verifyDigest(key, EVP_sha512(), false, snapshot, signature)) {
            return true;
        }
    }
    return false;
}

bool OrvoTrustLists::isTrustList(const QByteArray &content)
{
    const Entry entry = TrustStore::inspect(content);
    // Single certificates and issuer keys are refused as well as damaged files. A list that was
    // read but holds no signer still counts as a trust list.
    return entry.kind != Unrecognised && entry.kind != Certificate && entry.kind != IssuerKey
        && entry.state != Malformed;
}

QString OrvoTrustLists::kindName(Kind kind)
{
    static const char *const names[] = {
        "certificate",     "certificate-list",  "de-dsc-list",  "who-did",       "eu-trustlist",
        "eu-trustlistsig", "se-dsc-list",       "shc-keys",     "vci-directory", "nzcp-did",
        "issuer-key",      "vci-directory-sig", "unrecognised",
    };
    // The names are indexed by the enum value, so their order must follow Kind with Unrecognised
    // last. The assertion catches a wrong count but not a wrong order.
    static_assert(sizeof(names) / sizeof(names[0]) == Unrecognised + 1, "a name for every kind");
    // Values outside the enum are clamped: 40 gives "unrecognised" and -1 gives "certificate".
    return QString::fromLatin1(names[qBound(0, int(kind), int(Unrecognised))]);
}

QString OrvoTrustLists::stateName(State state)
{
    // The order must follow State, with AwaitsConfirmation last, as the index below is the enum
    // value.
    static const char *const names[] = {
        "used: its publisher's signature verifies",
        "used although its publisher cannot be verified",
        "not used until its signature file is added",
        "its signature file does not match it or is damaged",
        "its publisher's signature does not verify",
        "signs no list in this folder",
        "holds no signer",
        "damaged or not a trust file",
        "cannot be read",
        "too large",
        "not used until confirmed: its publisher cannot be verified",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == AwaitsConfirmation + 1, "a name for every state");
    return QString::fromLatin1(names[qBound(0, int(state), int(AwaitsConfirmation))]);
}

QString OrvoTrustLists::verificationName(Verification verification)
{
    switch (verification) {
    case Verified:
        return QStringLiteral("verified");
    case Unverified:
        return QStringLiteral("unverified");
    case Refused:
        return QStringLiteral("refused");
    // This leaves the switch for the return below, which also serves a value outside the enum.
    case NotChecked:
        break;
    }
    return QStringLiteral("not-checked");
}

Verification Entry::verification() const
{
    // Being switched off outweighs whatever the state says.
    if (switchedOff) {
        return NotChecked;
    }
    switch (state) {
    case Used:
        return Verified;
    case UsedUnchecked:
    case AwaitsConfirmation:
        return Unverified;
    case WaitsForSignature:
    case SignatureMismatch:
    case SignatureInvalid:
        return Refused;
    // The remaining states, such as an empty or unreadable file, say nothing about the publisher.
    default:
        return NotChecked;
    }
}

void OrvoTrustLists::setConfirmed(const QSet<QByteArray> &contentHashes)
{
    TrustStore::instance().setConfirmed(contentHashes);
}
