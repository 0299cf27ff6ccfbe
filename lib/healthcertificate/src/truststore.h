#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A trusted document signer, decoded once when the store loads it.
struct TrustedSigner
{
    ~TrustedSigner();
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr; // owned by certificate
    qint64 notBefore = 0;
    qint64 notAfter = 0;
    /// Bit per OrvoHealthCertificate::CertificateType the signer may sign; all bits without a DCC key usage.
    unsigned int kinds = 0;
};

// A public key trusted for one issuer of a health-card scheme and one key id.
struct TrustedKey
{
    ~TrustedKey();
    EVP_PKEY *key = nullptr;
};

// Document-signer certificates by key id, and issuer keys of the health-card schemes by issuer and key id. The folders
// below every GenericDataLocation are read once, on the first lookup.
class TrustStore
{
public:
    static TrustStore &instance();

    QVector<std::shared_ptr<const TrustedSigner>> signers(const QByteArray &kid);
    /// The key trusted for exactly this issuer (an SHC "iss" URL or an NZCP DID) and key id, or null.
    std::shared_ptr<const TrustedKey> issuerKey(const QString &issuer, const QString &kid);
    /// The issuer's name where its key set gives one.
    QString issuerName(const QString &issuer);
    /// Adds an SHC key set (object or list) or an NZCP DID document, for tests and tools; false when it holds no key.
    bool addIssuerKeys(const QByteArray &json);
    void addDirectory(const QString &path);
    /// Adds one DER certificate, for tests and tools; false when it does not decode.
    bool addCertificate(const QByteArray &der);
    /// Forgets every signer and keeps the default folders unread, so tests start from nothing.
    void clear();
    /// How often a folder was read from disk.
    int directoryLoads() const;

    static QByteArray keyId(const QByteArray &der);
    /// The folders read so far, default ones included, for schemes that look up their own files in them.
    QStringList directories();

    /// The trusted certificates with this subject key id and subject name (DER): the candidates
    /// for the CA that issued a certificate with this authority key id and issuer.
    QVector<std::shared_ptr<const TrustedSigner>> certificatesBySubject(const QByteArray &subjectKeyId,
                                                                        const QByteArray &subjectDer);

private:
    void ensureDefaultsLoaded();
    void loadDirectory(const QString &path);
    void loadFile(const QString &path);
    bool addDer(const QByteArray &der, const QByteArray &kid);
    bool addJson(const QByteArray &json);
    int addKeySet(const QJsonObject &set);
    int addDidDocument(const QJsonObject &document);

    mutable QMutex m_mutex;
    QHash<QByteArray, QVector<std::shared_ptr<const TrustedSigner>>> m_signers;
    QHash<QPair<QString, QString>, std::shared_ptr<const TrustedKey>> m_issuerKeys;
    QHash<QString, QString> m_issuerNames;
    QSet<QString> m_loadedDirectories;
    bool m_defaultsLoaded = false;
    int m_directoryLoads = 0;
};
