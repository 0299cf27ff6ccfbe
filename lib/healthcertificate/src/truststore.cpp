/*
 * Holds the certificates and public keys that signature checks look up, indexed in memory by key
 * id or by issuer and key id. The first lookup reads the default trust folders; each file goes
 * through loadFile, which tells PEM, key JSON, certificate lists and raw DER apart and hands the
 * content to addDer or addJson. The public instance methods take m_mutex, and the private helpers
 * rely on the caller holding it, so a helper must not call back into a locking method. Results are
 * shared pointers, so a signer or key already handed out outlives clear().
 */
#include "truststore.h"
#include "jose.h"
#include "orvohealthcertificate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {
// 32 MiB; a file of exactly this size is still read, a larger one is skipped before its content is
// loaded into memory.
constexpr qint64 maxTrustFileSize = 32 * 1024 * 1024;

qint64 toSecs(const ASN1_TIME *time)
{
    struct tm tm = {};
    // The null check has to come first, because ASN1_TIME_to_tm fills in the current time for a
    // null pointer. A missing or unreadable time becomes 0, the start of 1970.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) {
        return 0;
    }
    // struct tm counts years from 1900 and months from 0, so tm_year 126 with tm_mon 0 is January
    // 2026. The fields are in UTC and must not be read as local time.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC)
        .toSecsSinceEpoch();
}

// Maps the extended key usages to a bit mask of certificate types. A certificate without the
// extension, or with usages outside the two arcs below, may sign all three types; once one usage
// from those arcs appears, the mask holds just what was listed.
unsigned int allowedKinds(X509 *cert)
{
    constexpr unsigned int all = (1u << OrvoHealthCertificate::Vaccination) | (1u << OrvoHealthCertificate::Test)
        | (1u << OrvoHealthCertificate::Recovery);
    auto *eku = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    if (!eku) {
        return all;
    }
    unsigned int kinds = 0;
    bool dccUsage = false;
    for (int i = 0; i < sk_ASN1_OBJECT_num(eku); ++i) {
        char oid[80];
        // The last argument asks for the dotted number instead of a registered name, which the
        // prefix comparison below depends on.
        if (OBJ_obj2txt(oid, sizeof(oid), sk_ASN1_OBJECT_value(eku, i), 1) <= 0) {
            continue;
        }
        // Both the registered arc and the misspelled one most test signers carry.
        QByteArray text(oid);
        if (!text.startsWith("1.3.6.1.4.1.1847.2021.1.") && !text.startsWith("1.3.6.1.4.1.0.1847.2021.1.")) {
            continue;
        }
        // Set before the last number is looked at, so an unknown number under the arc still
        // restricts the signer: with no other usage listed, the result is 0 and not all types.
        dccUsage = true;
        // For 1.3.6.1.4.1.1847.2021.1.2 this is "2", which sets the Vaccination bit.
        const QByteArray last = text.mid(text.lastIndexOf('.') + 1);
        if (last == "1") {
            kinds |= 1u << OrvoHealthCertificate::Test;
        } else if (last == "2") {
            kinds |= 1u << OrvoHealthCertificate::Vaccination;
        } else if (last == "3") {
            kinds |= 1u << OrvoHealthCertificate::Recovery;
        }
    }
    EXTENDED_KEY_USAGE_free(eku);
    return dccUsage ? kinds : all;
}
} // namespace

// Frees the certificate alone: key is borrowed from it through X509_get0_pubkey, and freeing that
// too would be a double free.
TrustedSigner::~TrustedSigner()
{
    X509_free(certificate);
}

// Unlike a signer's key, this one is owned here. It may be null when Jose::publicKey gave no key
// and the half-built object is dropped; EVP_PKEY_free accepts that.
TrustedKey::~TrustedKey()
{
    EVP_PKEY_free(key);
}

TrustStore &TrustStore::instance()
{
    static TrustStore store;
    return store;
}

// The first 8 bytes of the SHA-256 over the whole DER certificate. Being this short, an id can in
// principle belong to several certificates, which is why signers are kept as a list per id.
QByteArray TrustStore::keyId(const QByteArray &der)
{
    return QCryptographicHash::hash(der, QCryptographicHash::Sha256).left(8);
}

QVector<std::shared_ptr<const TrustedSigner>> TrustStore::signers(const QByteArray &kid)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    // An unknown key id gives an empty list, and value() adds no entry for it, as operator[]
    // would.
    return m_signers.value(kid);
}

std::shared_ptr<const TrustedKey> TrustStore::issuerKey(const QString &issuer, const QString &kid)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    return m_issuerKeys.value(qMakePair(issuer, kid));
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
    return addJson(json);
}

void TrustStore::addDirectory(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    // Does not trigger the default folders; they still join at the first lookup unless clear()
    // came before.
    loadDirectory(path);
}

bool TrustStore::addCertificate(const QByteArray &der)
{
    QMutexLocker lock(&m_mutex);
    // Also true when the same certificate is already stored under this id.
    return addDer(der, keyId(der));
}

void TrustStore::clear()
{
    QMutexLocker lock(&m_mutex);
    m_signers.clear();
    m_issuerKeys.clear();
    m_issuerNames.clear();
    // Forgetting the paths lets addDirectory read a folder again that was read before. The load
    // counter keeps running.
    m_loadedDirectories.clear();
    // Marks the default folders as done, so the next lookup does not bring them back.
    m_defaultsLoaded = true;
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
    // QSet iterates in no defined order; sorting gives callers a stable result.
    paths.sort();
    return paths;
}

void TrustStore::ensureDefaultsLoaded()
{
    if (m_defaultsLoaded) {
        return;
    }
    // Set before the loop and whatever it finds, so a system without trust folders is not searched
    // again at each lookup.
    m_defaultsLoaded = true;
    const auto dirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("sanivo/trust"),
                                                QStandardPaths::LocateDirectory);
    for (const auto &dir : dirs) {
        loadDirectory(dir);
    }
}

void TrustStore::loadDirectory(const QString &path)
{
    // The canonical path resolves symbolic links, so one folder reached by two paths is read once.
    // It is empty for a folder that does not exist; nothing is recorded then, and the folder can
    // be added later.
    const QString canonical = QDir(path).canonicalPath();
    if (canonical.isEmpty() || m_loadedDirectories.contains(canonical)) {
        return;
    }
    m_loadedDirectories.insert(canonical);
    ++m_directoryLoads;
    // Name order makes the order of signers under one key id repeatable. Subfolders are not
    // entered.
    const auto entries = QDir(canonical).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const auto &entry : entries) {
        loadFile(entry.absoluteFilePath());
    }
}

// Tries the formats in a fixed order: PEM first, then key sets and DID documents, then a
// certificate list, and raw DER as the last resort. A file that fits none of them adds nothing.
void TrustStore::loadFile(const QString &path)
{
    QFile file(path);
    if (file.size() > maxTrustFileSize || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QByteArray content = file.readAll();

    if (content.contains("-----BEGIN CERTIFICATE-----")) {
        BIO *bio = BIO_new_mem_buf(content.constData(), content.size());
        // Reads one certificate per round, so a bundle yields all of its certificates up to the
        // first block that cannot be read.
        while (X509 *cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
            const int len = i2d_X509(cert, nullptr);
            if (len > 0) {
                QByteArray der(len, Qt::Uninitialized);
                // i2d_X509 moves the pointer it is given past the written bytes, hence a separate
                // variable. The call before it, without a buffer, just measured the length.
                auto *p = reinterpret_cast<unsigned char *>(der.data());
                i2d_X509(cert, &p);
                addDer(der, keyId(der));
            }
            X509_free(cert);
        }
        BIO_free(bio);
        return;
    }

    // addJson returns false when it added no key, so a certificate list, which is JSON as well,
    // falls through to the next step.
    if (addJson(content)) {
        return;
    }

    // A trust list, possibly after a line with its signature.
    const int brace = content.indexOf('{');
    // Skips whatever precedes the first brace. Binary DER can contain that byte by chance; the
    // parse then fails and the content still reaches addDer below.
    if (brace >= 0) {
        const auto doc = QJsonDocument::fromJson(content.mid(brace));
        if (doc.isObject()) {
            const auto certs = doc.object().value(QLatin1String("certificates")).toArray();
            for (const auto &value : certs) {
                const auto obj = value.toObject();
                const QByteArray der
                    = QByteArray::fromBase64(obj.value(QLatin1String("rawData")).toString().toLatin1());
                QByteArray kid = QByteArray::fromBase64(obj.value(QLatin1String("kid")).toString().toLatin1());
                // The id stated in the list takes precedence; the hash is computed just for
                // entries without one.
                addDer(der, kid.isEmpty() ? keyId(der) : kid);
            }
            return;
        }
    }
    addDer(content, keyId(content));
}

bool TrustStore::addJson(const QByteArray &json)
{
    const char first = json.trimmed().left(1).isEmpty() ? '\0' : json.trimmed().at(0);
    // The cheap checks on the first character and the nesting depth run before the parser builds a
    // document from the input.
    if ((first != '{' && first != '[') || !Jose::nestingWithin(json, 16)) {
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    int added = 0;
    if (doc.isArray()) {
        const QJsonArray sets = doc.array();
        for (const auto &set : sets) {
            // An element that is not an object turns into an empty one, which addKeySet rejects
            // for its missing issuer.
            added += addKeySet(set.toObject());
        }
    } else if (doc.isObject()) {
        const QJsonObject object = doc.object();
        added = object.contains(QLatin1String("verificationMethod")) ? addDidDocument(object) : addKeySet(object);
    }
    return added > 0;
}

// {"iss": URL, "name": optional, "keys": [JWK...]}: the issuer's published key set with its URL added.
int TrustStore::addKeySet(const QJsonObject &set)
{
    const QString issuer = set.value(QLatin1String("iss")).toString();
    if (issuer.isEmpty()) {
        return 0;
    }
    int added = 0;
    const QJsonArray keys = set.value(QLatin1String("keys")).toArray();
    for (const auto &value : keys) {
        const QJsonObject jwk = value.toObject();
        // A missing "use" or "alg" counts as "sig" and "ES256"; a key that states something else
        // is skipped.
        const QString use = jwk.value(QLatin1String("use")).toString(QStringLiteral("sig"));
        const QString alg = jwk.value(QLatin1String("alg")).toString(QStringLiteral("ES256"));
        if (use != QLatin1String("sig") || alg != QLatin1String("ES256")) {
            continue;
        }
        // The scheme's key id is the key's thumbprint; a key stated under another id is not trusted under it.
        const QString kid = QString::fromLatin1(Jose::thumbprint(jwk));
        if (jwk.contains(QLatin1String("kid")) && jwk.value(QLatin1String("kid")).toString() != kid) {
            continue;
        }
        auto key = std::make_shared<TrustedKey>();
        key->key = Jose::publicKey(jwk);
        if (!key->key) {
            continue;
        }
        // The id is derived from the key itself, so reading the same set twice replaces an entry
        // with the same key.
        m_issuerKeys.insert(qMakePair(issuer, kid), std::move(key));
        ++added;
    }
    const QString name = set.value(QLatin1String("name")).toString().trimmed();
    // A set without a usable key leaves no issuer name behind.
    if (added > 0 && !name.isEmpty()) {
        m_issuerNames.insert(issuer, name);
    }
    return added;
}

// A DID document: only keys its assertionMethod lists may sign passes.
int TrustStore::addDidDocument(const QJsonObject &document)
{
    const QString id = document.value(QLatin1String("id")).toString();
    if (!id.startsWith(QLatin1String("did:"))) {
        return 0;
    }
    // References may be relative: with the id "did:x:a", "#k1" becomes "did:x:a#k1", so both
    // spellings compare equal below.
    auto absolute = [&](const QString &ref) { return ref.startsWith(QLatin1Char('#')) ? id + ref : ref; };
    QSet<QString> assertion;
    const QJsonArray methods = document.value(QLatin1String("assertionMethod")).toArray();
    for (const auto &method : methods) {
        assertion.insert(
            absolute(method.isObject() ? method.toObject().value(QLatin1String("id")).toString() : method.toString()));
    }
    int added = 0;
    const QJsonArray verification = document.value(QLatin1String("verificationMethod")).toArray();
    for (const auto &value : verification) {
        const QJsonObject method = value.toObject();
        const QString methodId = absolute(method.value(QLatin1String("id")).toString());
        const QString prefix = id + QLatin1Char('#');
        // Skips methods that belong to another DID as well as those not listed for assertions.
        if (!methodId.startsWith(prefix) || !assertion.contains(methodId)) {
            continue;
        }
        auto key = std::make_shared<TrustedKey>();
        key->key = Jose::publicKey(method.value(QLatin1String("publicKeyJwk")).toObject());
        if (!key->key) {
            continue;
        }
        // Stored under the part after '#': "did:x:a#k1" is found with the issuer "did:x:a" and the
        // key id "k1".
        m_issuerKeys.insert(qMakePair(id, methodId.mid(prefix.size())), std::move(key));
        ++added;
    }
    return added;
}

bool TrustStore::addDer(const QByteArray &der, const QByteArray &kid)
{
    if (der.isEmpty()) {
        return false;
    }
    // d2i_X509 advances this pointer, so it works on a copy and der stays untouched.
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = d2i_X509(nullptr, &p, der.size());
    if (!cert) {
        return false;
    }
    auto signer = std::make_shared<TrustedSigner>();
    // From here the signer owns the certificate, so the early returns below release it without an
    // explicit X509_free.
    signer->certificate = cert;
    signer->key = X509_get0_pubkey(cert);
    if (!signer->key) {
        return false;
    }
    signer->notBefore = toSecs(X509_get0_notBefore(cert));
    signer->notAfter = toSecs(X509_get0_notAfter(cert));
    signer->kinds = allowedKinds(cert);
    // operator[] creates the list if needed; doing this after the checks keeps failed certificates
    // from leaving empty entries.
    auto &list = m_signers[kid];
    for (const auto &existing : list) {
        if (X509_cmp(existing->certificate, cert) == 0) {
            return true;
        }
    }
    list.append(std::move(signer));
    return true;
}

QVector<std::shared_ptr<const TrustedSigner>> TrustStore::certificatesBySubject(const QByteArray &subjectKeyId,
                                                                                const QByteArray &subjectDer)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    QVector<std::shared_ptr<const TrustedSigner>> found;
    // The index is keyed by key id, not by subject, so this walks through every stored signer.
    // Both the subject key id and the encoded name must match; a certificate without a subject key
    // id is passed over.
    for (const auto &list : qAsConst(m_signers)) {
        for (const auto &signer : list) {
            const ASN1_OCTET_STRING *ski = X509_get0_subject_key_id(signer->certificate);
            if (!ski
                || QByteArray::fromRawData(reinterpret_cast<const char *>(ski->data), ski->length) != subjectKeyId) {
                continue;
            }
            unsigned char *name = nullptr;
            // With a null pointer i2d_X509_NAME allocates the buffer itself. The comparison reads
            // it without copying, so it has to finish before OPENSSL_free.
            const int length = i2d_X509_NAME(X509_get_subject_name(signer->certificate), &name);
            const bool match
                = length > 0 && QByteArray::fromRawData(reinterpret_cast<const char *>(name), length) == subjectDer;
            OPENSSL_free(name);
            if (match && !found.contains(signer)) {
                found.append(signer);
            }
        }
    }
    return found;
}
