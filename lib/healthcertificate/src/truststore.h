#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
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

// Document-signer certificates by key id. The folders below every
// GenericDataLocation are read once, on the first lookup.
class TrustStore
{
public:
    static TrustStore &instance();

    QVector<std::shared_ptr<const TrustedSigner>> signers(const QByteArray &kid);
    void addDirectory(const QString &path);
    /// Adds one DER certificate, for tests and tools; false when it does not decode.
    bool addCertificate(const QByteArray &der);
    /// Forgets every signer and keeps the default folders unread, so tests start from nothing.
    void clear();
    /// How often a folder was read from disk.
    int directoryLoads() const;

    static QByteArray keyId(const QByteArray &der);

private:
    void ensureDefaultsLoaded();
    void loadDirectory(const QString &path);
    void loadFile(const QString &path);
    bool addDer(const QByteArray &der, const QByteArray &kid);

    mutable QMutex m_mutex;
    QHash<QByteArray, QVector<std::shared_ptr<const TrustedSigner>>> m_signers;
    QSet<QString> m_loadedDirectories;
    bool m_defaultsLoaded = false;
    int m_directoryLoads = 0;
};
