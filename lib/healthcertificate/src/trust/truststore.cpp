// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/truststore.h"
#include "trust/builtintrust.h"
#include "formats/cbor.h"
#include "formats/jose.h"
#include "formats/jsonreader.h"
#include "orvohealthcertificate.h"
#include "trust/signature.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoTrustLists;

// A static library's resources are linked only when something names them, and
// Q_INIT_RESOURCE must not be called from inside a namespace.
static void initAnchorResources()
{
    Q_INIT_RESOURCE(trustanchors);
}

namespace {
// Published lists are a few MiB at most; a larger file is refused before it is read.
constexpr qint64 maxTrustFileSize = 16 * 1024 * 1024;
constexpr int maxJsonDepth = 24;
// Published lists need a few tens of thousands; the bound keeps a hostile file to some 25 MiB of nodes.
constexpr int maxJsonNodes = 400000;
constexpr int maxCborDepth = 8;
constexpr unsigned int allKinds = (1u << OrvoHealthCertificate::Vaccination) | (1u << OrvoHealthCertificate::Test)
    | (1u << OrvoHealthCertificate::Recovery);

QString userFolderOverride;

// OpenSSL's SHA-256 is several times faster than Qt's on the megabytes of a list.
QByteArray sha256(const QByteArray &data)
{
    static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md || EVP_Digest(data.constData(), size_t(data.size()), digest, &length, md, nullptr) != 1) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    }
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

qint64 toSecs(const ASN1_TIME *time)
{
    struct tm tm = {};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) {
        return 0;
    }
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC)
        .toSecsSinceEpoch();
}

// The DCC key usages among the OIDs; all kinds when none is one of them.
unsigned int kindsOfOids(const QStringList &oids)
{
    unsigned int kinds = 0;
    bool dccUsage = false;
    for (const QString &oid : oids) {
        // Both the registered arc and the misspelled one most test signers carry.
        if (!oid.startsWith(QLatin1String("1.3.6.1.4.1.1847.2021.1."))
            && !oid.startsWith(QLatin1String("1.3.6.1.4.1.0.1847.2021.1."))) {
            continue;
        }
        dccUsage = true;
        const QStringRef last = oid.midRef(oid.lastIndexOf(QLatin1Char('.')) + 1);
        if (last == QLatin1String("1")) {
            kinds |= 1u << OrvoHealthCertificate::Test;
        } else if (last == QLatin1String("2")) {
            kinds |= 1u << OrvoHealthCertificate::Vaccination;
        } else if (last == QLatin1String("3")) {
            kinds |= 1u << OrvoHealthCertificate::Recovery;
        }
    }
    return dccUsage ? kinds : allKinds;
}

unsigned int allowedKinds(X509 *cert)
{
    auto *eku = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    if (!eku) {
        return allKinds;
    }
    QStringList oids;
    for (int i = 0; i < sk_ASN1_OBJECT_num(eku); ++i) {
        char oid[80];
        if (OBJ_obj2txt(oid, sizeof(oid), sk_ASN1_OBJECT_value(eku, i), 1) > 0) {
            oids.append(QString::fromLatin1(oid));
        }
    }
    EXTENDED_KEY_USAGE_free(eku);
    return kindsOfOids(oids);
}

QString subjectEntry(X509 *cert, int nid)
{
    X509_NAME *name = X509_get_subject_name(cert);
    const int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    if (index < 0) {
        return {};
    }
    unsigned char *utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        return {};
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length).simplified();
    OPENSSL_free(utf8);
    return text;
}

X509 *parseDer(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = der.isEmpty() ? nullptr : d2i_X509(nullptr, &p, der.size());
    // Trailing bytes after the certificate mean it is something else.
    if (cert && p != reinterpret_cast<const unsigned char *>(der.constData()) + der.size()) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

bool verifyDigest(EVP_PKEY *key, const EVP_MD *md, bool pss, const QByteArray &data, const QByteArray &signature)
{
    // A certificate whose key does not decode has none.
    if (!key) {
        return false;
    }
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_PKEY_CTX *pctx = nullptr;
    bool ok = ctx && EVP_DigestVerifyInit(ctx, &pctx, md, nullptr, key) == 1;
    if (ok && pss) {
        ok = EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) == 1
            && EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) == 1;
    }
    ok = ok
        && EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char *>(signature.constData()), signature.size(),
                            reinterpret_cast<const unsigned char *>(data.constData()), data.size())
            == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// A JWS signature with the algorithms the lists use.
bool verifyJws(EVP_PKEY *key, const QString &alg, const QByteArray &data, const QByteArray &signature)
{
    if (!key) {
        return false;
    }
    if (alg == QLatin1String("ES256")) {
        return Ecdsa::verifyES256(key, data, signature);
    }
    if (!key || EVP_PKEY_base_id(key) != EVP_PKEY_RSA) {
        return false;
    }
    if (alg == QLatin1String("RS256")) {
        return verifyDigest(key, EVP_sha256(), false, data, signature);
    }
    if (alg == QLatin1String("PS256")) {
        return verifyDigest(key, EVP_sha256(), true, data, signature);
    }
    return false;
}

// Standard or URL-safe Base64; padding, line breaks and anything else outside the alphabet are skipped. Qt's decoder
// took a fifth of the time of reading a list.
QByteArray base64Any(const char *text, int size)
{
    static const auto table = [] {
        std::array<signed char, 256> t {};
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            t[uchar(alphabet[i])] = static_cast<signed char>(i);
        }
        t[uchar('-')] = 62;
        t[uchar('_')] = 63;
        return t;
    }();
    QByteArray out((size * 3) / 4 + 3, Qt::Uninitialized);
    char *to = out.data();
    uint buffer = 0;
    int bits = 0;
    const auto *in = reinterpret_cast<const uchar *>(text);
    int i = 0;
    while (i < size) {
        // Four characters at a time where nothing needs skipping.
        if (bits == 0 && i + 4 <= size) {
            const int a = table[in[i]];
            const int b = table[in[i + 1]];
            const int c = table[in[i + 2]];
            const int d = table[in[i + 3]];
            if ((a | b | c | d) >= 0) {
                const uint chunk = (uint(a) << 18) | (uint(b) << 12) | (uint(c) << 6) | uint(d);
                *to++ = char(chunk >> 16);
                *to++ = char(chunk >> 8);
                *to++ = char(chunk);
                i += 4;
                continue;
            }
        }
        const int value = table[in[i++]];
        if (value < 0) {
            continue;
        }
        buffer = (buffer << 6) | uint(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *to++ = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    out.truncate(int(to - out.constData()));
    return out;
}

QByteArray base64Any(const QByteArray &text)
{
    return base64Any(text.constData(), text.size());
}

QByteArray base64Any(const QString &text)
{
    return base64Any(text.toLatin1());
}

QVector<QByteArray> pemCertificates(const QByteArray &content)
{
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN CERTIFICATE-----");
    static const QByteArray end = QByteArrayLiteral("-----END CERTIFICATE-----");
    QVector<QByteArray> ders;
    for (int from = content.indexOf(begin); from >= 0; from = content.indexOf(begin, from)) {
        from += begin.size();
        const int to = content.indexOf(end, from);
        if (to < 0) {
            break;
        }
        // Line breaks and blanks between the Base64 are skipped by the decoder.
        const QByteArray der = base64Any(content.constData() + from, to - from);
        if (!der.isEmpty()) {
            ders.append(der);
        }
        from = to + end.size();
    }
    return ders;
}

// The publishers' signers that ship with the library: of the EU national lists and of the SMART issuer directory.
struct ShippedAnchors
{
    QVector<QByteArray> euLists;
    QVector<QByteArray> vciDirectory;
};

const ShippedAnchors &shippedAnchors()
{
    static const ShippedAnchors anchors = [] {
        initAnchorResources();
        auto read = [](const char *name) {
            QFile file(QStringLiteral(":/org.sanivo.healthcertificate/anchors/") + QLatin1String(name));
            return file.open(QIODevice::ReadOnly) ? pemCertificates(file.readAll()) : QVector<QByteArray>();
        };
        return ShippedAnchors { read("at-production-trust-list-signer.pem"), read("vci_snapshot.crt") };
    }();
    return anchors;
}

QDateTime isoTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC);
    }
    return time;
}

QDateTime numericTime(double seconds)
{
    if (!(seconds > 0 && seconds < 253402300799.0)) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

// Reads a whole regular file without blocking and without following it into a device or a pipe.
State readFile(const QString &path, QByteArray &content)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Unreadable;
    }
    if (info.st_size > maxTrustFileSize) {
        return TooLarge;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Unreadable;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Unreadable;
    }
    content.clear();
    content.reserve(static_cast<int>(info.st_size));
    char buffer[65536];
    State state = Used;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            state = Unreadable;
            break;
        }
        if (content.size() + got > maxTrustFileSize) {
            state = TooLarge;
            break;
        }
        content.append(buffer, static_cast<int>(got));
    }
    ::close(fd);
    return state;
}

QString defaultUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/sanivo/trust");
}

QString keyLookup(TrustStore::Scheme scheme, const QString &issuer, const QString &kid)
{
    return QString::number(int(scheme)) + QLatin1Char('\n') + issuer + QLatin1Char('\n') + kid;
}

// Reads {"c": [{"i": kid, "c": DER}, ...]}; false on anything else, duplicate keys included.
bool readEuList(const QByteArray &content, QVector<QPair<QByteArray, QByteArray>> &entries)
{
    QCborStreamReader reader(content);
    // A whole text or byte string, however it is chunked.
    auto readWhole = [&](auto &out, auto readChunk) {
        out.clear();
        auto chunk = (reader.*readChunk)();
        while (chunk.status == QCborStreamReader::Ok) {
            out += chunk.data;
            chunk = (reader.*readChunk)();
        }
        return chunk.status == QCborStreamReader::EndOfString;
    };
    auto readKey = [&](QString &key) { return reader.isString() && readWhole(key, &QCborStreamReader::readString); };
    auto readBytes = [&](QByteArray &bytes) {
        return reader.isByteArray() && readWhole(bytes, &QCborStreamReader::readByteArray);
    };
    if (!reader.isMap() || !reader.enterContainer()) {
        return false;
    }
    bool seenList = false;
    while (reader.hasNext()) {
        QString key;
        if (!readKey(key) || key != QLatin1String("c") || seenList) {
            return false;
        }
        seenList = true;
        if (!reader.isArray() || !reader.enterContainer()) {
            return false;
        }
        while (reader.hasNext()) {
            if (!reader.isMap() || !reader.enterContainer()) {
                return false;
            }
            QByteArray kid;
            QByteArray der;
            bool seenKid = false;
            bool seenDer = false;
            while (reader.hasNext()) {
                QString field;
                if (!readKey(field)) {
                    return false;
                }
                if (field == QLatin1String("i") && !seenKid) {
                    seenKid = readBytes(kid);
                    if (!seenKid) {
                        return false;
                    }
                } else if (field == QLatin1String("c") && !seenDer) {
                    seenDer = readBytes(der);
                    if (!seenDer) {
                        return false;
                    }
                } else {
                    return false;
                }
            }
            if (!reader.leaveContainer() || !seenDer) {
                return false;
            }
            entries.append(qMakePair(kid, der));
        }
        if (!reader.leaveContainer()) {
            return false;
        }
    }
    return reader.leaveContainer() && reader.lastError() == QCborError::NoError
        && reader.currentOffset() == content.size() && seenList;
}
} // namespace

struct TrustStore::Scanned
{
    Entry info;
    QString folder;
    // A built-in file's snapshot date: its date where it has no time stamp of its own.
    QDateTime undatedDate;
    // A VCI directory: the bytes its signature file signs.
    QByteArray content;
    QVector<QPair<QByteArray, SignerEntry>> signers;
    QVector<KeyEntry> keys;
    QHash<QString, QString> names;
    // A file of single certificates: these may sign other lists.
    QVector<QByteArray> certificates;
    // EU list: the hash its signature file must hold.
    QByteArray sha256;
    // EU signature file.
    QByteArray signedHash;
    QByteArray signatureKid;
    QByteArray protectedBytes;
    QByteArray payload;
    bool paired = false;
    // The list's own signature (EU signature file, German and Swedish lists).
    QByteArray signedData;
    QByteArray signature;
    QString algorithm;
    QVector<QByteArray> chain;
};

void X509Free::operator()(X509 *certificate) const
{
    X509_free(certificate);
}

TrustedKey::~TrustedKey()
{
    EVP_PKEY_free(key);
}

TrustStore &TrustStore::instance()
{
    static TrustStore store;
    return store;
}

QString TrustStore::signerName(X509 *certificate)
{
    const QString organisation = subjectEntry(certificate, NID_organizationName);
    const QString country = subjectEntry(certificate, NID_countryName);
    const QString name = organisation.isEmpty() ? subjectEntry(certificate, NID_commonName) : organisation;
    if (country.isEmpty()) {
        return name;
    }
    return name.isEmpty() ? country : name + QStringLiteral(", ") + country;
}

QByteArray TrustStore::keyId(const QByteArray &der)
{
    return sha256(der).left(8);
}

QVector<std::shared_ptr<const TrustedSigner>> TrustStore::signers(const QByteArray &kid)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    const auto cached = m_signers.constFind(kid);
    if (cached != m_signers.constEnd()) {
        return *cached;
    }
    const auto entries = m_signerIndex.constFind(kid);
    if (entries == m_signerIndex.constEnd()) {
        return {};
    }
    QVector<std::shared_ptr<TrustedSigner>> made;
    QVector<QByteArray> seen;
    for (const SignerEntry &entry : *entries) {
        // The list's role decides; a certificate on its own may sign documents when its key usage allows it.
        if (entry.role == Role::Authority) {
            continue;
        }
        const QByteArray der = entry.base64 ? base64Any(entry.der) : entry.der;
        X509Pointer cert(parseDer(der));
        if (!cert || !X509_get0_pubkey(cert.get())) {
            continue;
        }
        if (entry.role == Role::Unstated && !(X509_get_key_usage(cert.get()) & KU_DIGITAL_SIGNATURE)) {
            continue;
        }
        const unsigned int kinds = allowedKinds(cert.get()) & entry.kinds;
        // The same certificate from several files is one signer, with what any of them allows; it is chosen only
        // when every file that names it is.
        const int same = seen.indexOf(der);
        if (same >= 0) {
            made[same]->kinds |= kinds;
            made[same]->chosen = made[same]->chosen && entry.chosen;
            continue;
        }
        auto signer = std::make_shared<TrustedSigner>();
        signer->key = X509_get0_pubkey(cert.get());
        signer->notBefore = toSecs(X509_get0_notBefore(cert.get()));
        signer->notAfter = toSecs(X509_get0_notAfter(cert.get()));
        signer->kinds = kinds;
        signer->name = signerName(cert.get());
        signer->chosen = entry.chosen;
        signer->certificate = std::move(cert);
        made.append(std::move(signer));
        seen.append(der);
    }
    std::stable_sort(made.begin(), made.end(), [](const auto &a, const auto &b) { return !a->chosen && b->chosen; });
    const QVector<std::shared_ptr<const TrustedSigner>> result(made.cbegin(), made.cend());
    m_signers.insert(kid, result);
    return result;
}

QVector<std::shared_ptr<const TrustedKey>> TrustStore::issuerKeys(Scheme scheme, const QString &issuer,
                                                                  const QString &kid)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    const QString lookup = keyLookup(scheme, issuer, kid);
    const auto cached = m_keys.constFind(lookup);
    if (cached != m_keys.constEnd()) {
        return *cached;
    }
    QVector<std::shared_ptr<TrustedKey>> made;
    QVector<QPair<QString, QString>> seen;
    for (const KeyEntry &entry : m_keyIndex.value(lookup)) {
        const QJsonObject jwk { { QStringLiteral("kty"), QStringLiteral("EC") },
                                { QStringLiteral("crv"), QStringLiteral("P-256") },
                                { QStringLiteral("x"), entry.x },
                                { QStringLiteral("y"), entry.y } };
        // The scheme's key id is the key's thumbprint; a key stated under another id is not trusted under it.
        if (!entry.kidIsThumbprint && QString::fromLatin1(Jose::thumbprint(jwk)) != entry.kid) {
            continue;
        }
        const int same = seen.indexOf(qMakePair(entry.x, entry.y));
        if (same >= 0) {
            made[same]->chosen = made[same]->chosen && entry.chosen;
            continue;
        }
        auto key = std::make_shared<TrustedKey>();
        key->key = Jose::publicKey(jwk);
        key->chosen = entry.chosen;
        if (key->key) {
            made.append(std::move(key));
            seen.append(qMakePair(entry.x, entry.y));
        }
    }
    std::stable_sort(made.begin(), made.end(), [](const auto &a, const auto &b) { return !a->chosen && b->chosen; });
    const QVector<std::shared_ptr<const TrustedKey>> found(made.cbegin(), made.cend());
    m_keys.insert(lookup, found);
    return found;
}

QString TrustStore::issuerName(const QString &issuer)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    return m_issuerNames.value(issuer);
}

bool TrustStore::addIssuerKeys(const QByteArray &json)
{
    QMutexLocker lock(&m_mutex);
    QVector<Scanned> files(1);
    scan(json, files[0]);
    // Off-curve points and misnamed keys count for nothing here, as they will at the check.
    QVector<KeyEntry> usable;
    for (const KeyEntry &entry : qAsConst(files[0].keys)) {
        const QJsonObject jwk { { QStringLiteral("kty"), QStringLiteral("EC") },
                                { QStringLiteral("crv"), QStringLiteral("P-256") },
                                { QStringLiteral("x"), entry.x },
                                { QStringLiteral("y"), entry.y } };
        EVP_PKEY *key = Jose::publicKey(jwk);
        if (key && (entry.kidIsThumbprint || QString::fromLatin1(Jose::thumbprint(jwk)) == entry.kid)) {
            usable.append(entry);
        }
        EVP_PKEY_free(key);
    }
    files[0].keys = usable;
    resolve(files, Origin::Caller);
    const bool added = files[0].info.used() && (!files[0].keys.isEmpty() || !files[0].signers.isEmpty());
    if (added) {
        m_memoryFiles.append(json);
    }
    return added;
}

void TrustStore::addDirectory(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    const QString canonical = QDir(path).canonicalPath();
    if (canonical.isEmpty() || m_extraDirectories.contains(canonical)) {
        return;
    }
    m_extraDirectories.append(canonical);
    loadDirectory(canonical, Origin::Caller);
}

bool TrustStore::addCertificate(const QByteArray &der)
{
    QMutexLocker lock(&m_mutex);
    X509 *cert = parseDer(der);
    if (!cert) {
        return false;
    }
    X509_free(cert);
    QVector<Scanned> files(1);
    scan(der, files[0]);
    for (auto &signer : files[0].signers) {
        signer.second.role = Role::DocumentSigner;
    }
    resolve(files, Origin::Caller);
    m_memoryFiles.append(der);
    m_memoryCertificates.append(der);
    return true;
}

void TrustStore::clear()
{
    reload();
    QMutexLocker lock(&m_mutex);
    m_extraDirectories.clear();
    m_memoryFiles.clear();
    m_memoryCertificates.clear();
    m_confirmed.clear();
    m_defaultsLoaded = true;
}

void TrustStore::setConfirmed(const QSet<QByteArray> &hashes)
{
    {
        QMutexLocker lock(&m_mutex);
        if (hashes == m_confirmed) {
            return;
        }
        m_confirmed = hashes;
    }
    reload();
}

bool TrustStore::fileUsable(const QString &path, bool *chosen)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    for (const Entry &entry : qAsConst(m_files)) {
        if (entry.path == path) {
            if (chosen) {
                *chosen = entry.state == UsedUnchecked && !m_installedFiles.contains(path);
            }
            return entry.used();
        }
    }
    return false;
}

void TrustStore::reload()
{
    QMutexLocker lock(&m_mutex);
    m_signerIndex.clear();
    m_signers.clear();
    m_allCertificates.clear();
    m_allDecoded = false;
    m_keyIndex.clear();
    m_keys.clear();
    m_issuerNames.clear();
    m_anchors.clear();
    m_files.clear();
    m_installedFiles.clear();
    m_loadedDirectories.clear();
    m_defaultsLoaded = false;
}

int TrustStore::directoryLoads() const
{
    QMutexLocker lock(&m_mutex);
    return m_directoryLoads;
}

QStringList TrustStore::directories()
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    QStringList paths(m_loadedDirectories.cbegin(), m_loadedDirectories.cend());
    paths.sort();
    return paths;
}

QVector<std::shared_ptr<const TrustedSigner>> TrustStore::certificatesBySubject(const QByteArray &subjectKeyId,
                                                                                const QByteArray &subjectDer)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    if (!m_allDecoded) {
        m_allDecoded = true;
        QHash<QByteArray, std::shared_ptr<TrustedSigner>> seen;
        for (const auto &entries : qAsConst(m_signerIndex)) {
            for (const SignerEntry &entry : entries) {
                if (!entry.icaoAnchor) {
                    continue;
                }
                const QByteArray der = entry.base64 ? base64Any(entry.der) : entry.der;
                if (const auto known = seen.value(der)) {
                    known->chosen = known->chosen && entry.chosen;
                    continue;
                }
                X509Pointer cert(parseDer(der));
                if (!cert) {
                    continue;
                }
                auto signer = std::make_shared<TrustedSigner>();
                signer->key = X509_get0_pubkey(cert.get());
                signer->notBefore = toSecs(X509_get0_notBefore(cert.get()));
                signer->notAfter = toSecs(X509_get0_notAfter(cert.get()));
                signer->kinds = allowedKinds(cert.get()) & entry.kinds;
                signer->chosen = entry.chosen;
                signer->certificate = std::move(cert);
                seen.insert(der, signer);
                m_allCertificates.append(std::move(signer));
            }
        }
        std::stable_sort(m_allCertificates.begin(), m_allCertificates.end(),
                         [](const auto &a, const auto &b) { return !a->chosen && b->chosen; });
    }
    QVector<std::shared_ptr<const TrustedSigner>> found;
    for (const auto &signer : qAsConst(m_allCertificates)) {
        const ASN1_OCTET_STRING *ski = X509_get0_subject_key_id(signer->certificate.get());
        if (!ski || QByteArray::fromRawData(reinterpret_cast<const char *>(ski->data), ski->length) != subjectKeyId) {
            continue;
        }
        unsigned char *name = nullptr;
        const int length = i2d_X509_NAME(X509_get_subject_name(signer->certificate.get()), &name);
        const bool match
            = length > 0 && QByteArray::fromRawData(reinterpret_cast<const char *>(name), length) == subjectDer;
        OPENSSL_free(name);
        if (match) {
            found.append(signer);
        }
    }
    return found;
}

QVector<Entry> TrustStore::files()
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    QVector<Entry> entries = m_files;
    for (Entry &entry : entries) {
        QByteArray content;
        if (entry.kind == WhoDidList && readFile(entry.path, content) == Used) {
            Scanned file;
            scan(content, file, true);
            entry.kidMismatches = file.info.kidMismatches;
        }
    }
    addConflicts(entries);
    return entries;
}

// A key id (of one scheme and issuer) that several files give with different keys: legitimate for a rollover,
// a mistake or an attack otherwise, so each file names the others.
void TrustStore::addConflicts(QVector<Entry> &entries) const
{
    QHash<QString, QStringList> conflicts;
    auto note = [&](const QString &label, const QVector<QPair<QString, QByteArray>> &sources) {
        for (const auto &source : sources) {
            for (const auto &other : sources) {
                if (other.first != source.first && other.second != source.second) {
                    const QString text = label + QStringLiteral(" (") + other.first + QLatin1Char(')');
                    if (!conflicts[source.first].contains(text)) {
                        conflicts[source.first].append(text);
                    }
                }
            }
        }
    };
    for (auto it = m_signerIndex.cbegin(); it != m_signerIndex.cend(); ++it) {
        if (it->size() < 2) {
            continue;
        }
        QVector<QPair<QString, QByteArray>> sources;
        for (const SignerEntry &entry : *it) {
            if (!entry.source.isEmpty() && entry.role != Role::Authority) {
                sources.append(qMakePair(entry.source, entry.base64 ? base64Any(entry.der) : entry.der));
            }
        }
        note(QString::fromLatin1(it.key().toBase64()), sources);
    }
    for (auto it = m_keyIndex.cbegin(); it != m_keyIndex.cend(); ++it) {
        if (it->size() < 2) {
            continue;
        }
        QVector<QPair<QString, QByteArray>> sources;
        for (const KeyEntry &entry : *it) {
            if (!entry.source.isEmpty()) {
                sources.append(qMakePair(entry.source, (entry.x + QLatin1Char(':') + entry.y).toLatin1()));
            }
        }
        note(it->first().kid + QStringLiteral(" of ") + it->first().issuer, sources);
    }
    for (Entry &entry : entries) {
        entry.conflicts = conflicts.value(entry.path);
    }
}

Entry TrustStore::inspect(const QByteArray &content)
{
    Scanned file;
    scan(content, file, true);
    file.info.signers = file.signers.size() + file.keys.size();
    return file.info;
}

QVector<Entry> TrustStore::inspectTogether(const QVector<QByteArray> &contents)
{
    TrustStore store;
    store.m_defaultsLoaded = true;
    QVector<Scanned> files(contents.size());
    for (int i = 0; i < contents.size(); ++i) {
        scan(contents.at(i), files[i]);
    }
    store.resolve(files, Origin::Caller);
    QVector<Entry> entries;
    for (const Scanned &file : qAsConst(files)) {
        entries.append(file.info);
    }
    return entries;
}

void TrustStore::ensureDefaultsLoaded()
{
    if (m_defaultsLoaded) {
        return;
    }
    m_defaultsLoaded = true;
    loadAll();
}

// Every folder in turn, then what tests and tools added: anchors of one folder may sign lists of another, so the
// folders are read in a fixed order each time.
void TrustStore::loadAll()
{
    removeStaleCopies();
    QStringList folders;
    const QString defaultUser = QDir(defaultUserFolder()).canonicalPath();
    const QStringList defaults = BuiltInTrust::defaultFolders(userFolder());
    for (const QString &dir : defaults) {
        if (userFolderOverride.isEmpty() || dir == userFolder() || QDir(dir).canonicalPath() != defaultUser) {
            folders.append(dir);
        }
    }
    const int installed = folders.size();
    folders += m_extraDirectories;
    const QString user = QDir(userFolder()).canonicalPath();
    // The anchors of every folder first: a signer certificate may sign a list of another folder.
    struct Folder
    {
        QString canonical;
        Origin origin;
        QVector<Scanned> files;
        QVector<Entry> switchedOff;
    };
    QVector<Folder> read;
    for (int i = 0; i < folders.size(); ++i) {
        const QString canonical = QDir(folders.at(i)).canonicalPath();
        if (canonical.isEmpty() || m_loadedDirectories.contains(canonical)) {
            continue;
        }
        const Origin origin = i >= installed ? Origin::Caller : canonical == user ? Origin::User : Origin::Installed;
        read.append(Folder { canonical, origin, {}, {} });
        read.last().files = scanDirectory(canonical, &read.last().switchedOff);
        admitUnverified(read.last().files, origin);
    }
    QVector<Scanned> memory(m_memoryFiles.size());
    for (int i = 0; i < m_memoryFiles.size(); ++i) {
        scan(m_memoryFiles.at(i), memory[i]);
        if (m_memoryCertificates.contains(m_memoryFiles.at(i))) {
            for (auto &signer : memory[i].signers) {
                signer.second.role = Role::DocumentSigner;
            }
        }
    }
    admitUnverified(memory, Origin::Caller);
    for (Folder &folder : read) {
        checkLists(folder.files, folder.origin);
        listDirectory(folder.files, folder.switchedOff, folder.canonical, folder.origin);
    }
    checkLists(memory, Origin::Caller);
}

void TrustStore::loadDirectory(const QString &canonical, Origin origin)
{
    if (m_loadedDirectories.contains(canonical)) {
        return;
    }
    QVector<Entry> switchedOff;
    QVector<Scanned> files = scanDirectory(canonical, &switchedOff);
    resolve(files, origin);
    listDirectory(files, switchedOff, canonical, origin);
}

QVector<TrustStore::Scanned> TrustStore::scanDirectory(const QString &canonical, QVector<Entry> *switchedOff)
{
    m_loadedDirectories.insert(canonical);
    ++m_directoryLoads;
    const QDir dir(canonical);
    auto names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // A copy that was being added when the program ended.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) { return name.startsWith(QLatin1String(".adding-")); }),
                names.end());
    const bool builtIn = BuiltInTrust::isBuiltInFolder(canonical);
    QVector<Scanned> files;
    files.reserve(names.size());
    for (const QString &name : qAsConst(names)) {
        bool off = false;
        if (builtIn && BuiltInTrust::skipped(canonical, name, &off)) {
            continue;
        }
        Scanned file;
        file.folder = canonical;
        file.info.path = dir.filePath(name);
        file.info.builtIn = builtIn;
        QByteArray content;
        const State read = readFile(file.info.path, content);
        if (read != Used) {
            file.info.state = read;
        } else {
            scan(content, file);
            if (builtIn) {
                file.undatedDate = BuiltInTrust::snapshotDate(content);
            }
        }
        if (off) {
            // Listed with what it holds, but read for nothing.
            file.info.switchedOff = true;
            file.info.signers = file.signers.size() + file.keys.size();
            file.info.issued = file.info.date;
            file.info.date = file.info.date.isValid() ? file.info.date : file.undatedDate;
            if (!file.info.date.isValid()) {
                file.info.date = QFileInfo(file.info.path).lastModified().toUTC();
            }
            switchedOff->append(file.info);
        } else {
            files.append(file);
        }
    }
    return files;
}

void TrustStore::listDirectory(QVector<Scanned> &files, const QVector<Entry> &switchedOff, const QString &canonical,
                               Origin origin)
{
    const QString user = QDir(userFolder()).canonicalPath();
    QVector<Entry> listed = switchedOff;
    for (Scanned &file : files) {
        file.info.issued = file.info.date;
        if (!file.info.date.isValid()) {
            file.info.date = file.undatedDate;
        }
        if (!file.info.date.isValid()) {
            file.info.date = QFileInfo(file.info.path).lastModified().toUTC();
        }
        file.info.removable = !user.isEmpty() && canonical == user;
        if (origin == Origin::Installed) {
            m_installedFiles.insert(file.info.path);
        }
        listed.append(file.info);
    }
    // In name order, wherever a file switched off would be.
    std::sort(listed.begin(), listed.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    m_files += listed;
}

// What the content is, what it holds, and what its own signature needs; the checks come in resolve().
void TrustStore::scan(const QByteArray &content, Scanned &file, bool full)
{
    Entry &info = file.info;
    info.kind = Unrecognised;
    info.state = Malformed;
    if (content.size() > maxTrustFileSize) {
        info.state = TooLarge;
        return;
    }
    info.contentHash = sha256(content).toHex();
    int start = content.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (start < content.size() && QChar::isSpace(uchar(content.at(start)))) {
        ++start;
    }
    if (start >= content.size()) {
        return;
    }
    const uchar first = uchar(content.at(start));

    // Read by the scheme that names it (DIVOC), not through the index.
    if (content.contains("-----BEGIN PUBLIC KEY-----") && !content.contains("-----BEGIN CERTIFICATE-----")) {
        info.kind = IssuerKey;
        info.state = Used;
        return;
    }

    // A certificate on its own: its key usage says what it may sign, and it may be a CA of ICAO seals.
    auto addPlain = [&](const QByteArray &der) {
        file.certificates.append(der);
        SignerEntry entry { der };
        entry.role = Role::Unstated;
        entry.icaoAnchor = true;
        file.signers.append(qMakePair(keyId(der), entry));
    };
    if (content.contains("-----BEGIN CERTIFICATE-----")) {
        info.kind = Certificate;
        for (const QByteArray &der : pemCertificates(content)) {
            addPlain(der);
        }
        info.state = file.signers.isEmpty() ? Malformed : Used;
        return;
    }

    if (first == 0x30) {
        info.kind = Certificate;
        if (X509Pointer(parseDer(content))) {
            addPlain(content);
            info.state = Used;
            return;
        }
        // A DER ECDSA signature on its own: an issuer directory's signature file.
        const auto *p = reinterpret_cast<const unsigned char *>(content.constData());
        ECDSA_SIG *signature = content.size() <= 160 ? d2i_ECDSA_SIG(nullptr, &p, content.size()) : nullptr;
        const bool whole
            = signature && p == reinterpret_cast<const unsigned char *>(content.constData()) + content.size();
        ECDSA_SIG_free(signature);
        if (whole) {
            info.kind = VciDirectorySignature;
            file.signature = content;
            info.state = Used;
        }
        return;
    }

    // A COSE_Sign1 (tagged or not): an EU list's signature file.
    if (first == 0xd2 || first == 0x84) {
        info.kind = EuTrustListSignature;
        QCborValue cose = Cbor::decode(content);
        if (cose.isTag()) {
            cose = cose.tag() == QCborTag(18) ? cose.taggedValue() : QCborValue();
        }
        const QCborArray array = cose.toArray();
        if (array.size() != 4 || !array.at(0).isByteArray() || !array.at(2).isByteArray()
            || !array.at(3).isByteArray()) {
            return;
        }
        const QCborMap protectedHeader = Cbor::decode(array.at(0).toByteArray()).toMap();
        const QCborMap payload = Cbor::decode(array.at(2).toByteArray()).toMap();
        const QByteArray hash = payload.value(2).toByteArray();
        if (hash.size() != 32) {
            return;
        }
        file.signedHash = hash;
        file.protectedBytes = array.at(0).toByteArray();
        file.payload = array.at(2).toByteArray();
        file.signature = array.at(3).toByteArray();
        file.algorithm = QString::number(protectedHeader.value(1).toInteger());
        file.signatureKid = protectedHeader.value(4).toByteArray();
        if (file.signatureKid.isEmpty()) {
            file.signatureKid = array.at(1).toMap().value(4).toByteArray();
        }
        info.date = Cbor::toDateTime(payload.value(5));
        info.signatureExpiry = Cbor::toDateTime(payload.value(4));
        info.state = Used;
        return;
    }

    // A CBOR map: an EU list.
    if ((first >= 0xa0 && first <= 0xbb) || first == 0xbf) {
        info.kind = EuTrustList;
        QVector<QPair<QByteArray, QByteArray>> entries;
        if (!readEuList(content, entries)) {
            return;
        }
        for (const auto &entry : qAsConst(entries)) {
            file.signers.append(
                qMakePair(entry.first.isEmpty() ? keyId(entry.second) : entry.first, SignerEntry { entry.second }));
        }
        file.sha256 = sha256(content);
        info.state = file.signers.isEmpty() ? NoSigners : Used;
        return;
    }

    if (first != '{' && first != '[') {
        // Only Base64 (and the dots of a JWS) up to the first line break: documents and pictures end here at once.
        int end = start;
        while (end < content.size()) {
            const uchar c = uchar(content.at(end));
            if (!std::isalnum(c) && c != '+' && c != '/' && c != '=' && c != '-' && c != '_' && c != '.') {
                break;
            }
            ++end;
        }
        const int newline = content.indexOf('\n', end);
        const bool lineEnds = end == content.size() || content.at(end) == '\n' || content.at(end) == '\r';
        if (end == start || !lineEnds) {
            return;
        }
        const QByteArray head = content.mid(start, end - start);
        const auto parts = head.split('.');
        bool restBlank = true;
        for (int i = end; i < content.size() && restBlank; ++i) {
            restBlank = QChar::isSpace(uchar(content.at(i)));
        }
        // A compact JWS on one line: the Swedish list.
        if (restBlank) {
            if (parts.size() == 3) {
                info.kind = SwedishDscList;
                QByteArray headerJson;
                QByteArray payloadJson;
                headerJson = base64Any(parts[0]);
                payloadJson = base64Any(parts[1]);
                file.signature = base64Any(parts[2]);
                JsonReader header;
                JsonReader payload;
                if (!header.read(headerJson, maxJsonDepth, maxJsonNodes)
                    || !payload.read(payloadJson, maxJsonDepth, maxJsonNodes) || header.hasDuplicateKeys()
                    || payload.hasDuplicateKeys()) {
                    return;
                }
                const auto trustList = payload.root()["dsc_trust_list"];
                if (!trustList.isObject()) {
                    return;
                }
                file.algorithm = header.root()["alg"].toString();
                for (auto cert = header.root()["x5c"].first(); cert.isValid(); cert = cert.next()) {
                    file.chain.append(base64Any(cert.bytes()));
                }
                file.signedData = parts[0] + '.' + parts[1];
                for (auto country = trustList.first(); country.isValid(); country = country.next()) {
                    QHash<QString, unsigned int> limits;
                    const auto eku = country["eku"];
                    for (auto kid = eku.first(); kid.isValid(); kid = kid.next()) {
                        QStringList oids;
                        for (auto oid = kid.first(); oid.isValid(); oid = oid.next()) {
                            oids.append(oid.toString());
                        }
                        limits.insert(kid.key(), kindsOfOids(oids));
                    }
                    for (auto key = country["keys"].first(); key.isValid(); key = key.next()) {
                        const QString kidText = key["kid"].toString();
                        const QByteArray encoded = key["x5c"].first().bytes();
                        if (encoded.isEmpty()) {
                            continue;
                        }
                        const unsigned int kinds = limits.value(kidText, allKinds);
                        if (kidText.isEmpty()) {
                            const QByteArray der = base64Any(encoded);
                            file.signers.append(qMakePair(keyId(der), SignerEntry { der, kinds }));
                        } else {
                            file.signers.append(qMakePair(
                                base64Any(kidText),
                                SignerEntry { QByteArray(encoded.constData(), encoded.size()), kinds, true }));
                        }
                    }
                }
                info.issuer = payload.root()["iss"].toString();
                info.date = numericTime(payload.root()["iat"].toDouble());
                info.signatureExpiry = numericTime(payload.root()["exp"].toDouble());
                info.state = file.signers.isEmpty() ? NoSigners : Used;
            }
            return;
        }
        // A line of Base64 and then JSON: the German list.
        const int brace = content.indexOf('{', newline);
        if (head.isEmpty() || brace < 0 || !content.mid(newline, brace - newline).trimmed().isEmpty()
            || !std::all_of(head.cbegin(), head.cend(),
                            [](char c) { return std::isalnum(uchar(c)) || c == '+' || c == '/' || c == '='; })) {
            return;
        }
        info.kind = GermanDscList;
        file.signature = base64Any(head);
        file.signedData = content.mid(newline + 1).trimmed();
        start = brace;
    }

    JsonReader reader;
    if (!reader.read(content.mid(start), maxJsonDepth, maxJsonNodes) || reader.hasDuplicateKeys()) {
        return;
    }
    const auto root = reader.root();

    auto addKeySet = [&](const JsonReader::Value &set, const QString &issuer, const QString &name) {
        if (issuer.isEmpty()) {
            return;
        }
        int added = 0;
        for (auto jwk = set["keys"].first(); jwk.isValid(); jwk = jwk.next()) {
            const QString use = jwk["use"].isValid() ? jwk["use"].toString() : QStringLiteral("sig");
            const QString alg = jwk["alg"].isValid() ? jwk["alg"].toString() : QStringLiteral("ES256");
            if (use != QLatin1String("sig") || alg != QLatin1String("ES256") || !jwk["kty"].equals("EC")
                || !jwk["crv"].equals("P-256")) {
                continue;
            }
            KeyEntry key;
            key.scheme = Scheme::Shc;
            key.issuer = issuer;
            key.x = jwk["x"].toString();
            key.y = jwk["y"].toString();
            if (jwk["kid"].isValid()) {
                key.kid = jwk["kid"].toString();
            } else {
                const QJsonObject object { { QStringLiteral("kty"), QStringLiteral("EC") },
                                           { QStringLiteral("crv"), QStringLiteral("P-256") },
                                           { QStringLiteral("x"), key.x },
                                           { QStringLiteral("y"), key.y } };
                key.kid = QString::fromLatin1(Jose::thumbprint(object));
                key.kidIsThumbprint = true;
            }
            file.keys.append(key);
            ++added;
        }
        if (added > 0 && !name.trimmed().isEmpty()) {
            file.names.insert(issuer, name.trimmed());
        }
    };

    if (info.kind == GermanDscList || (root.isObject() && root["certificates"].isArray())) {
        if (info.kind != GermanDscList) {
            info.kind = CertificateList;
        }
        for (auto cert = root["certificates"].first(); cert.isValid(); cert = cert.next()) {
            if (cert["certificateType"].isValid() && !cert["certificateType"].equals("DSC")) {
                continue;
            }
            const QByteArray encoded = cert["rawData"].bytes();
            if (encoded.isEmpty()) {
                continue;
            }
            const QByteArray kid = base64Any(cert["kid"].bytes());
            if (kid.isEmpty()) {
                const QByteArray der = base64Any(encoded);
                file.signers.append(qMakePair(keyId(der), SignerEntry { der }));
            } else {
                file.signers.append(
                    qMakePair(kid, SignerEntry { QByteArray(encoded.constData(), encoded.size()), allKinds, true }));
            }
        }
    } else if (root.isObject() && root["verificationMethod"].isArray()) {
        const QString id = root["id"].toString();
        if (!id.startsWith(QLatin1String("did:"))) {
            return;
        }
        bool x509 = false;
        for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
            x509 = x509 || method["publicKeyJwk"]["x5c"].isArray();
        }
        if (x509) {
            info.kind = WhoDidList;
            for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
                // Plain DID strings refer to other documents.
                if (!method.isObject()) {
                    continue;
                }
                const QString methodId = method["id"].toString();
                const int hash = methodId.indexOf(QLatin1Char('#'));
                const QString kidText = hash >= 0 ? methodId.mid(hash + 1) : method["publicKeyJwk"]["kid"].toString();
                const QByteArray encoded = method["publicKeyJwk"]["x5c"].first().bytes();
                const QByteArray kid = base64Any(kidText);
                if (encoded.isEmpty() || kid.isEmpty()) {
                    continue;
                }
                if (full && kid != keyId(base64Any(encoded))) {
                    info.kidMismatches.append(kidText);
                }
                SignerEntry entry { QByteArray(encoded.constData(), encoded.size()), allKinds, true };
                // The last segment before the key id names the entry's role: DSC, or one of the CAs.
                const QString path = hash >= 0 ? methodId.left(hash) : id;
                const QString usage = path.mid(path.lastIndexOf(QLatin1Char(':')) + 1);
                if (usage == QLatin1String("DSC")) {
                    entry.role = Role::DocumentSigner;
                } else if (usage == QLatin1String("SCA") || usage == QLatin1String("CSCA")
                           || usage == QLatin1String("DECA")) {
                    entry.role = Role::Authority;
                    entry.icaoAnchor = usage == QLatin1String("CSCA");
                } else {
                    entry.role = Role::Unstated;
                }
                file.signers.append(qMakePair(kid, entry));
            }
            // did:web:<host>:v2:trustlist:<domain>:<participant>[:<usage>]
            const QStringList segments = id.split(QLatin1Char(':'));
            const int list = segments.indexOf(QStringLiteral("trustlist"));
            info.issuer = list >= 0 && list + 2 < segments.size() ? segments.at(list + 2) : segments.last();
            info.date = isoTime(root["proof"]["created"].toString());
        } else {
            // An NZ COVID Pass issuer: only keys its assertionMethod lists may sign passes.
            info.kind = NzcpDid;
            auto absolute = [&](const QString &ref) { return ref.startsWith(QLatin1Char('#')) ? id + ref : ref; };
            QSet<QString> assertion;
            for (auto method = root["assertionMethod"].first(); method.isValid(); method = method.next()) {
                assertion.insert(absolute(method.isObject() ? method["id"].toString() : method.toString()));
            }
            const QString prefix = id + QLatin1Char('#');
            for (auto method = root["verificationMethod"].first(); method.isValid(); method = method.next()) {
                const QString methodId = absolute(method["id"].toString());
                const auto jwk = method["publicKeyJwk"];
                if (!methodId.startsWith(prefix) || !assertion.contains(methodId) || !jwk["kty"].equals("EC")
                    || !jwk["crv"].equals("P-256")) {
                    continue;
                }
                KeyEntry key;
                key.scheme = Scheme::Nzcp;
                key.issuer = id;
                key.kid = methodId.mid(prefix.size());
                key.x = jwk["x"].toString();
                key.y = jwk["y"].toString();
                key.kidIsThumbprint = true;
                file.keys.append(key);
            }
            info.issuer = id;
        }
    } else if (root.isObject() && root["verificationMethod"].isString()) {
        // A key description of a scheme that looks up its own keys (DIVOC).
        info.kind = IssuerKey;
        info.state = Used;
        return;
    } else if (root.isObject() && root["issuerInfo"].isArray()) {
        info.kind = VciDirectory;
        file.content = content;
        for (auto entry = root["issuerInfo"].first(); entry.isValid(); entry = entry.next()) {
            const auto issuer = entry["issuer"];
            const QString iss = issuer["iss"].toString();
            if (!iss.isEmpty()) {
                addKeySet(entry, iss, issuer["name"].toString());
            }
        }
        info.date = isoTime(root["time"].toString());
        info.issuer = root["directory"].toString();
    } else if (root.isObject() && root["iss"].isString()) {
        info.kind = ShcKeySet;
        addKeySet(root, root["iss"].toString(), root["name"].toString());
        info.issuer = root["iss"].toString();
    } else if (root.isArray()) {
        info.kind = ShcKeySet;
        for (auto set = root.first(); set.isValid(); set = set.next()) {
            addKeySet(set, set["iss"].toString(), set["name"].toString());
        }
    } else {
        return;
    }
    info.state = file.signers.isEmpty() && file.keys.isEmpty() ? NoSigners : Used;
}

// The checks between files: the lists' own signatures against the anchors (those that ship, and the single
// certificates in use), an EU list and an issuer directory with their signature files. A file without an anchor
// for its kind is used where the caller or the installation put it, and in the user's folder once confirmed.
// Then what is used goes into the index, with one warning for each file that is not.
void TrustStore::resolve(QVector<Scanned> &files, Origin origin)
{
    admitUnverified(files, origin);
    checkLists(files, origin);
}

void TrustStore::admitUnverified(QVector<Scanned> &files, Origin origin)
{
    for (Scanned &file : files) {
        if (file.info.state != Used) {
            continue;
        }
        switch (file.info.kind) {
        case Certificate:
        case CertificateList:
        case WhoDidList: // its proof needs a JSON-LD canonical form
        case ShcKeySet:
        case NzcpDid:
        case IssuerKey:
            file.info.state = origin == Origin::User && !m_confirmed.contains(file.info.contentHash)
                ? AwaitsConfirmation
                : UsedUnchecked;
            break;
        default:
            break;
        }
        if (file.info.kind == Certificate && file.info.used()) {
            m_anchors += file.certificates;
        }
    }
}

void TrustStore::checkLists(QVector<Scanned> &files, Origin origin)
{
    auto unverified = [&](Scanned &file) {
        if (origin == Origin::User && !m_confirmed.contains(file.info.contentHash)) {
            file.info.state = AwaitsConfirmation;
        } else {
            file.info.state = UsedUnchecked;
        }
    };
    // Decoded only as far as a check needs them: the shipped anchors come first and sign the shipped lists, while
    // decoding every certificate of the folders (hundreds ship) would cost a tenth of a second.
    struct Anchors
    {
        QVector<QByteArray> ders;
        std::vector<X509Pointer> decoded;
        bool any(const std::function<bool(EVP_PKEY *)> &verifies)
        {
            for (int i = 0; i < ders.size(); ++i) {
                if (size_t(i) == decoded.size()) {
                    decoded.emplace_back(parseDer(ders.at(i)));
                }
                EVP_PKEY *key = decoded[i] ? X509_get0_pubkey(decoded[i].get()) : nullptr;
                if (key && verifies(key)) {
                    return true;
                }
            }
            return false;
        }
    };

    // The EU lists: the signature file beside with the list's hash. Its kid is not the signer's certificate hash
    // (the Austrian one's is not), so every anchor's key is tried.
    Anchors euAnchors { shippedAnchors().euLists + m_anchors, {} };
    for (Scanned &list : files) {
        if (list.info.kind != EuTrustList || list.info.state != Used) {
            continue;
        }
        Scanned *signature = nullptr;
        bool otherSignature = false;
        for (Scanned &candidate : files) {
            if (candidate.info.kind != EuTrustListSignature || candidate.folder != list.folder) {
                continue;
            }
            if (candidate.info.state == Used && candidate.signedHash == list.sha256) {
                signature = &candidate;
                break;
            }
            otherSignature = true;
        }
        if (!signature) {
            list.info.state = otherSignature ? SignatureMismatch : WaitsForSignature;
            continue;
        }
        signature->paired = true;
        list.info.signatureFile = signature->info.path;
        signature->info.signedList = list.info.path;
        list.info.date = signature->info.date.isValid() ? signature->info.date : list.info.date;
        // An expired signature does not stop the list (the last ones published have expired).
        list.info.signatureExpiry = signature->info.signatureExpiry;
        const QByteArray data = CoseSign1::signedBytes(signature->protectedBytes, signature->payload);
        const bool verified = signature->algorithm == QLatin1String("-7")
            && euAnchors.any([&](EVP_PKEY *key) { return Ecdsa::verifyES256(key, data, signature->signature); });
        list.info.state = verified ? Used : SignatureInvalid;
        signature->info.state = list.info.state;
    }

    // The issuer directories: a signature file beside that verifies the directory's bytes.
    Anchors vciAnchors { shippedAnchors().vciDirectory + m_anchors, {} };
    for (Scanned &directory : files) {
        if (directory.info.kind != VciDirectory || directory.info.state != Used) {
            continue;
        }
        bool signatureBeside = false;
        Scanned *signature = nullptr;
        for (Scanned &candidate : files) {
            if (candidate.info.kind != VciDirectorySignature || candidate.folder != directory.folder
                || candidate.info.state != Used) {
                continue;
            }
            signatureBeside = true;
            if (vciAnchors.any([&](EVP_PKEY *key) {
                    return EVP_PKEY_base_id(key) == EVP_PKEY_EC
                        && verifyDigest(key, EVP_sha512(), false, directory.content, candidate.signature);
                })) {
                signature = &candidate;
                break;
            }
        }
        directory.content.clear();
        if (!signature) {
            directory.info.state = signatureBeside ? SignatureInvalid : WaitsForSignature;
            continue;
        }
        signature->paired = true;
        directory.info.signatureFile = signature->info.path;
        signature->info.signedList = directory.info.path;
        directory.info.state = Used;
    }

    for (Scanned &file : files) {
        if ((file.info.kind == EuTrustListSignature || file.info.kind == VciDirectorySignature)
            && file.info.state == Used && !file.paired) {
            file.info.state = SignsNoList;
        }
        // The German list's signature line has no key id: any anchor present may have made it.
        if (file.info.kind == GermanDscList && file.info.state == Used) {
            if (m_anchors.isEmpty()) {
                unverified(file);
                continue;
            }
            bool verified = false;
            for (const QByteArray &der : qAsConst(m_anchors)) {
                const X509Pointer cert(parseDer(der));
                // A certificate parses even where its key does not decode.
                EVP_PKEY *key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
                verified = key && EVP_PKEY_base_id(key) == EVP_PKEY_EC
                    && verifyDigest(key, EVP_sha256(), false, file.signedData, file.signature);
                if (verified) {
                    break;
                }
            }
            file.info.state = verified ? Used : SignatureInvalid;
        }
        // The Swedish list: signed by the first certificate of its x5c, which must chain to an anchor.
        if (file.info.kind == SwedishDscList && file.info.state == Used) {
            std::vector<X509Pointer> chain;
            for (const QByteArray &der : qAsConst(file.chain)) {
                if (X509 *cert = parseDer(der)) {
                    chain.emplace_back(cert);
                }
            }
            const bool signatureVerifies = !chain.empty()
                && verifyJws(X509_get0_pubkey(chain.front().get()), file.algorithm, file.signedData, file.signature);
            if (!chain.empty() && !signatureVerifies) {
                file.info.state = SignatureInvalid;
                continue;
            }
            if (m_anchors.isEmpty()) {
                unverified(file);
                continue;
            }
            if (chain.empty()) {
                file.info.state = SignatureInvalid;
                continue;
            }
            X509_STORE *store = X509_STORE_new();
            for (const QByteArray &der : qAsConst(m_anchors)) {
                const X509Pointer anchor(parseDer(der));
                if (anchor) {
                    X509_STORE_add_cert(store, anchor.get());
                }
            }
            STACK_OF(X509) *untrusted = sk_X509_new_null();
            for (size_t i = 1; i < chain.size(); ++i) {
                sk_X509_push(untrusted, chain.at(i).get());
            }
            X509_STORE_CTX *ctx = X509_STORE_CTX_new();
            bool ok = ctx && X509_STORE_CTX_init(ctx, store, chain.front().get(), untrusted) == 1;
            if (ok) {
                // Published lists outlive their signing certificates; the chain is what counts.
                X509_STORE_CTX_set_flags(ctx, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
                ok = X509_verify_cert(ctx) == 1;
            }
            X509_STORE_CTX_free(ctx);
            sk_X509_free(untrusted);
            X509_STORE_free(store);
            file.info.state = ok ? Used : SignatureInvalid;
        }
    }

    for (Scanned &file : files) {
        file.info.signers = file.signers.size() + file.keys.size();
        if (file.info.used()) {
            const bool chosen = file.info.state == UsedUnchecked && origin != Origin::Installed;
            for (auto &signer : file.signers) {
                signer.second.chosen = chosen;
                signer.second.source = file.info.path;
            }
            for (KeyEntry &key : file.keys) {
                key.chosen = chosen;
                key.source = file.info.path;
            }
            commit(file);
        } else if (!file.info.path.isEmpty()) {
            qWarning().noquote() << "Trust file" << file.info.path << "not used:" << stateName(file.info.state);
        }
    }
}

void TrustStore::commit(const Scanned &file)
{
    if (!file.signers.isEmpty()) {
        m_allCertificates.clear();
        m_allDecoded = false;
    }
    for (const auto &signer : file.signers) {
        m_signerIndex[signer.first].append(signer.second);
        m_signers.remove(signer.first);
    }
    for (const KeyEntry &key : file.keys) {
        const QString lookup = keyLookup(key.scheme, key.issuer, key.kid);
        m_keyIndex[lookup].append(key);
        m_keys.remove(lookup);
    }
    for (auto it = file.names.cbegin(); it != file.names.cend(); ++it) {
        m_issuerNames.insert(it.key(), it.value());
    }
}

// The public face of the store for the program and its tools.

QVector<Entry> OrvoTrustLists::list()
{
    return TrustStore::instance().files();
}

bool OrvoTrustLists::verifiesVciSnapshot(const QByteArray &snapshot, const QByteArray &signature)
{
    for (const QByteArray &der : shippedAnchors().vciDirectory) {
        const X509Pointer cert(parseDer(der));
        EVP_PKEY *key = cert ? X509_get0_pubkey(cert.get()) : nullptr;
        if (key && EVP_PKEY_base_id(key) == EVP_PKEY_EC
            && verifyDigest(key, EVP_sha512(), false, snapshot, signature)) {
            return true;
        }
    }
    return false;
}

bool OrvoTrustLists::isTrustList(const QByteArray &content)
{
    const Entry entry = TrustStore::inspect(content);
    return entry.kind != Unrecognised && entry.kind != Certificate && entry.kind != IssuerKey
        && entry.state != Malformed;
}

QString OrvoTrustLists::userFolder()
{
    return userFolderOverride.isEmpty() ? defaultUserFolder() : userFolderOverride;
}

void OrvoTrustLists::setUserFolder(const QString &path)
{
    userFolderOverride = path;
    TrustStore::instance().reload();
}

QString OrvoTrustLists::kindName(Kind kind)
{
    static const char *const names[] = {
        "certificate",     "certificate-list",  "de-dsc-list",  "who-did",       "eu-trustlist",
        "eu-trustlistsig", "se-dsc-list",       "shc-keys",     "vci-directory", "nzcp-did",
        "issuer-key",      "vci-directory-sig", "unrecognised",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == Unrecognised + 1, "a name for every kind");
    return QString::fromLatin1(names[qBound(0, int(kind), int(Unrecognised))]);
}

QString OrvoTrustLists::stateName(State state)
{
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
    case NotChecked:
        break;
    }
    return QStringLiteral("not-checked");
}

Verification Entry::verification() const
{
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
    default:
        return NotChecked;
    }
}

void OrvoTrustLists::setConfirmed(const QSet<QByteArray> &contentHashes)
{
    TrustStore::instance().setConfirmed(contentHashes);
}
