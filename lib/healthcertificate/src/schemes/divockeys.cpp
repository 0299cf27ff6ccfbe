// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "schemes/divockeys.h"
#include "formats/base64.h"
#include "formats/jsonld.h"
#include "trust/builtintrust.h"
#include "trust/truststore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>

#include <sys/stat.h>

namespace {
// Finds the public keys that may check a DIVOC proof, given its verification method and issuer.
// DivocKeys::find goes through the trust directories twice: first for JSON sidecars that name the
// method and list the issuer, then for a PEM file named after the method by pemFileName. Both
// passes read through folder, which caches the sidecars and PEM keys of a directory until its
// modification time changes. That cache is shared by all callers, so folder and pemKey must run
// with cacheMutex held.
constexpr qint64 maxKeyFileSize = 64 * 1024;
constexpr int maxFileNameBytes = 255;

std::shared_ptr<EVP_PKEY> wrap(EVP_PKEY *key)
{
    return key ? std::shared_ptr<EVP_PKEY>(key, &EVP_PKEY_free) : nullptr;
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    // Missing, unreadable, empty and oversized files all give an empty array. The read below is
    // capped as well, since the file may grow after its size was taken.
    if (file.size() > maxKeyFileSize || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.read(maxKeyFileSize);
}

std::shared_ptr<EVP_PKEY> readPemKey(const QString &path)
{
    const QByteArray pem = readSmallFile(path);
    if (pem.isEmpty()) {
        return nullptr;
    }
    // The BIO reads from pem's memory without copying it, so pem must outlive it. The key does not
    // depend on either.
    BIO *bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY *key = bio ? PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(bio);
    return wrap(key);
}

QByteArray jwkBytes(const QJsonObject &jwk, const char *member)
{
    QByteArray bytes;
    // A missing member or one that is not a string reads as empty text; the callers' size checks
    // turn an empty result down.
    return Base64::decodeUrl(jwk.value(QLatin1String(member)).toString().toLatin1(), bytes) ? bytes : QByteArray();
}

// RSA ("n", "e") and Ed25519 ("OKP", "x") public keys, the two kinds DIVOC proofs use.
std::shared_ptr<EVP_PKEY> jwkKey(const QJsonObject &jwk)
{
    const QString kty = jwk.value(QLatin1String("kty")).toString();
    if (kty == QLatin1String("OKP") && jwk.value(QLatin1String("crv")).toString() == QLatin1String("Ed25519")) {
        const QByteArray x = jwkBytes(jwk, "x");
        if (x.size() != 32) {
            return nullptr;
        }
        return wrap(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(x.constData()), x.size()));
    }
    if (kty != QLatin1String("RSA")) {
        return nullptr;
    }
    const QByteArray n = jwkBytes(jwk, "n");
    const QByteArray e = jwkBytes(jwk, "e");
    // 128 to 1024 bytes is a modulus of 1024 to 8192 bits. The usual exponent 65537 takes 3 bytes.
    if (n.size() < 128 || n.size() > 1024 || e.isEmpty() || e.size() > 8) {
        return nullptr;
    }
    BIGNUM *bn = BN_bin2bn(reinterpret_cast<const unsigned char *>(n.constData()), n.size(), nullptr);
    BIGNUM *be = BN_bin2bn(reinterpret_cast<const unsigned char *>(e.constData()), e.size(), nullptr);
    OSSL_PARAM_BLD *build = OSSL_PARAM_BLD_new();
    OSSL_PARAM *params = nullptr;
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    // The chain stops at the first failure, including a failed allocation, and leaves key null.
    // The builder keeps only references to bn and be, so they must live until
    // OSSL_PARAM_BLD_to_param has run.
    if (bn && be && build && ctx && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, bn) == 1
        && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, be) == 1
        && (params = OSSL_PARAM_BLD_to_param(build)) != nullptr && EVP_PKEY_fromdata_init(ctx) == 1) {
        if (EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
            key = nullptr;
        }
    }
    // Reached on success and failure alike; these calls accept null, and the key keeps its own
    // copy of the numbers.
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(bn);
    BN_free(be);
    return wrap(key);
}

// A name inside the folder, never a path: no separators, no "." or "..".
bool isPlainFileName(const QString &name)
{
    // The limit counts UTF-8 bytes, not characters: 128 two-byte letters make 256 bytes and are
    // refused.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0))
        && name.toUtf8().size() <= maxFileNameBytes;
}

struct Sidecar
{
    // Filled in by folder, not by readSidecar.
    QString fileName;
    QString verificationMethod;
    QStringList issuers;
    QJsonObject jwk;
    QString keyFile;
};

std::optional<Sidecar> readSidecar(const QString &path)
{
    const QByteArray json = readSmallFile(path);
    // The byte search is a cheap filter that spares unrelated JSON files a full parse.
    const std::optional<QJsonObject> document
        = json.contains("verificationMethod") ? JsonLd::parseDocument(json, 8, 1024) : std::nullopt;
    if (!document) {
        return std::nullopt;
    }
    const QJsonObject &object = *document;
    Sidecar sidecar;
    sidecar.verificationMethod = object.value(QLatin1String("verificationMethod")).toString();
    if (sidecar.verificationMethod.isEmpty()) {
        return std::nullopt;
    }
    const QJsonArray issuers = object.value(QLatin1String("issuers")).toArray();
    // Entries that are not strings are skipped. A sidecar left without issuers is kept: it yields
    // no key, but lets find report an issuer that is not trusted.
    for (const QJsonValue &issuer : issuers) {
        if (issuer.isString()) {
            sidecar.issuers.append(issuer.toString());
        }
    }
    sidecar.jwk = object.value(QLatin1String("publicKeyJwk")).toObject();
    sidecar.keyFile = object.value(QLatin1String("publicKeyFile")).toString();
    return sidecar;
}

// What a trust folder holds for DIVOC, read again when the folder changes (a file added, removed or
// replaced): a folder may hold many other files, and OpenSSL takes longer to read a PEM key than to
// check a signature with it.
// When a folder last changed, as stat gives it: QFileInfo's local-time conversion costs more than the lookup.
struct Stamp
{
    // Negative seconds mean that no time could be read; folder then reads the directory again on
    // each call.
    qint64 seconds = -1;
    qint64 nanoseconds = -1;
    bool operator!=(const Stamp &other) const { return seconds != other.seconds || nanoseconds != other.nanoseconds; }
};

Stamp stampOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return {};
    }
    return { qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec) };
}

struct Folder
{
    Stamp modified;
    QVector<Sidecar> sidecars;
    // PEM keys by file name as looked up; null where the file is missing or holds no key.
    QHash<QString, std::shared_ptr<EVP_PKEY>> keys;

    std::shared_ptr<EVP_PKEY> pemKey(const QString &directory, const QString &name)
    {
        // A failed read is stored too, so a missing file is not tried again until the folder
        // changes. name must already have passed isPlainFileName, because it is joined to the
        // directory.
        auto it = keys.find(name);
        if (it == keys.end()) {
            it = keys.insert(name, readPemKey(QDir(directory).filePath(name)));
        }
        return it.value();
    }
};

QMutex cacheMutex;
QHash<QString, Folder> folders;

Folder &folder(const QString &directory)
{
    // Taken before the listing, so a change during the listing leaves an older stamp behind and
    // the next call reads again.
    const Stamp modified = stampOf(directory);
    Folder &entry = folders[directory];
    if (entry.modified != modified || modified.seconds < 0) {
        // Drops the PEM keys along with the sidecars. Keys already handed out live on through
        // their shared pointers.
        entry = Folder { modified, {}, {} };
        const QFileInfoList files
            = QDir(directory).entryInfoList({ QStringLiteral("*.json") }, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files) {
            if (file.size() > maxKeyFileSize) {
                continue;
            }
            if (std::optional<Sidecar> sidecar = readSidecar(file.absoluteFilePath())) {
                sidecar->fileName = file.fileName();
                entry.sidecars.append(*sidecar);
            }
        }
    }
    return entry;
}
} // namespace

QString DivocKeys::pemFileName(const QString &verificationMethod)
{
    QString name;
    for (const QChar c : verificationMethod) {
        const ushort u = c.unicode();
        // Escaping the percent sign too keeps names distinct: "a/b" becomes "a%2Fb.pem", while
        // "a%2Fb" becomes "a%252Fb.pem".
        if (u == '%' || u == '/' || u == '\\' || u < 0x20 || u == 0x7f) {
            name += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            name += c;
        }
    }
    name += QLatin1String(".pem");
    return isPlainFileName(name) && verificationMethod != QLatin1String(".")
            && verificationMethod != QLatin1String("..")
        ? name
        : QString();
}

std::vector<DivocKeys::Key> DivocKeys::find(const QString &verificationMethod, const QString &issuer, QString *reason)
{
    // reason must not be null. It may be set even when keys are returned, if one of several
    // sidecars has a bad key, so the returned vector decides.
    const QStringList directories = TrustStore::instance().directories();
    // Files of the user's folder that wait for the user's word count for nothing yet.
    auto usable = [](const QString &path, bool *chosen) {
        bool fileChosen = false;
        const bool used = TrustStore::instance().fileUsable(path, &fileChosen);
        *chosen = *chosen || fileChosen;
        return used;
    };
    QMutexLocker lock(&cacheMutex);
    // Keys from several files add up: every sidecar that lists the issuer, and the PEM named after the method.
    std::vector<Key> keys;
    bool sidecarSeen = false;
    for (const QString &directory : directories) {
        Folder &entry = folder(directory);
        for (const Sidecar &sidecar : qAsConst(entry.sidecars)) {
            if (sidecar.verificationMethod != verificationMethod
                || BuiltInTrust::isSwitchedOff(directory, sidecar.fileName)) {
                continue;
            }
            // Set before the issuer is tested, so that the final reason can tell a wrong issuer
            // from an unknown method.
            sidecarSeen = true;
            bool chosen = false;
            if (!sidecar.issuers.contains(issuer) || !usable(QDir(directory).filePath(sidecar.fileName), &chosen)) {
                continue;
            }
            std::shared_ptr<EVP_PKEY> key;
            // An embedded key takes precedence: if it does not decode, the key file is not tried.
            // With a key file, chosen is true if either the sidecar or the key file was chosen.
            if (!sidecar.jwk.isEmpty()) {
                key = jwkKey(sidecar.jwk);
            } else if (isPlainFileName(sidecar.keyFile) && usable(QDir(directory).filePath(sidecar.keyFile), &chosen)) {
                key = entry.pemKey(directory, sidecar.keyFile);
            }
            if (key) {
                keys.push_back({ key, chosen });
            } else {
                *reason = QStringLiteral("the key in %1 does not decode").arg(sidecar.fileName);
            }
        }
    }
    const QString name = pemFileName(verificationMethod);
    for (const QString &directory : directories) {
        bool chosen = false;
        if (name.isEmpty() || BuiltInTrust::isSwitchedOff(directory, name)
            || !usable(QDir(directory).filePath(name), &chosen)) {
            continue;
        }
        // If a sidecar names this same file, the key appears twice in the result, which shares the
        // one cached object.
        if (std::shared_ptr<EVP_PKEY> key = folder(directory).pemKey(directory, name)) {
            keys.push_back({ key, chosen });
        }
    }
    // Keys that were not chosen come first, and the stable sort keeps the order of discovery
    // within both groups.
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) { return !a.chosen && b.chosen; });
    if (keys.empty() && reason->isEmpty()) {
        if (sidecarSeen) {
            *reason = QStringLiteral("the key for %1 is not trusted for the issuer %2").arg(verificationMethod, issuer);
        } else if (name.isEmpty()) {
            *reason = QStringLiteral("no key file can be named after %1").arg(verificationMethod);
        } else {
            *reason = QStringLiteral("no trusted key for %1").arg(verificationMethod);
        }
    }
    return keys;
}
