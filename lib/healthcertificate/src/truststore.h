// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvotrustlists.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A trusted document signer, decoded from its certificate on the first check that names its key id.
struct TrustedSigner
{
    ~TrustedSigner();
    X509 *certificate = nullptr;
    EVP_PKEY *key = nullptr; // owned by certificate
    qint64 notBefore = 0;
    qint64 notAfter = 0;
    /// Bit per OrvoHealthCertificate::CertificateType the signer may sign: its own key usage and the list's limits.
    unsigned int kinds = 0;
    /// Organisation and country of the certificate's subject.
    QString name;
};

// A public key trusted for one issuer of a health-card scheme and one key id.
struct TrustedKey
{
    ~TrustedKey();
    EVP_PKEY *key = nullptr;
};

// Document signers by key id, and the issuer keys of the health-card schemes by scheme, issuer and key id. The
// trust folders (below every GenericDataLocation, and those added) are read on the first lookup; certificates and
// keys are decoded only when a check names their key id.
class TrustStore
{
public:
    /// A key counts only for the scheme of the trust file it came from.
    enum class Scheme
    {
        Shc,
        Nzcp,
    };

    static TrustStore &instance();

    QVector<std::shared_ptr<const TrustedSigner>> signers(const QByteArray &kid);
    /// The key trusted for exactly this scheme, issuer (an SHC "iss" URL or an NZCP DID) and key id, or null.
    std::shared_ptr<const TrustedKey> issuerKey(Scheme scheme, const QString &issuer, const QString &kid);
    /// The issuer's name where its key set or a directory gives one.
    QString issuerName(const QString &issuer);
    /// Adds a trust file's content (key sets, DID documents, lists), for tests and tools; false when it adds no key.
    bool addIssuerKeys(const QByteArray &json);
    void addDirectory(const QString &path);
    /// Adds one DER certificate, for tests and tools; false when it does not decode.
    bool addCertificate(const QByteArray &der);
    /// Forgets every signer and keeps the default folders unread, so tests start from nothing.
    void clear();
    /// Reads every trust folder again at the next lookup (a list was added or removed).
    void reload();
    /// How often a folder was read from disk.
    int directoryLoads() const;
    /// What each trust file of the folders holds and whether it is used.
    QVector<OrvoTrustLists::Entry> files();
    /// Reads the bytes as a trust file would be read: its kind, signers and state on its own.
    static OrvoTrustLists::Entry inspect(const QByteArray &content);

    static QByteArray keyId(const QByteArray &der);
    /// Organisation (else common name) and country of the certificate's subject: who signed with it.
    static QString signerName(X509 *certificate);

    /// The folders read so far, default ones included, for schemes that look up their own files in them.
    QStringList directories();
    /// The trusted certificates with this subject key id and subject name (DER): the candidates
    /// for the CA that issued a certificate with this authority key id and issuer.
    QVector<std::shared_ptr<const TrustedSigner>> certificatesBySubject(const QByteArray &subjectKeyId,
                                                                        const QByteArray &subjectDer);

private:
    struct SignerEntry
    {
        QByteArray der;
        unsigned int kinds = ~0u;
        /// der holds the certificate's Base64 text, decoded when a check names its key id.
        bool base64 = false;
    };
    struct KeyEntry
    {
        Scheme scheme = Scheme::Shc;
        QString issuer;
        QString kid;
        QString x;
        QString y;
        bool kidIsThumbprint = false;
    };
    struct Scanned;

    void ensureDefaultsLoaded();
    void loadAll();
    void loadDirectory(const QString &path);
    void resolve(QVector<Scanned> &files);
    void commit(const Scanned &file);
    /// Checks every key id against its certificate when @p full, which only the listing needs.
    static void scan(const QByteArray &content, Scanned &file, bool full = false);

    mutable QMutex m_mutex;
    QHash<QByteArray, QVector<SignerEntry>> m_signerIndex;
    QHash<QByteArray, QVector<std::shared_ptr<const TrustedSigner>>> m_signers;
    // Every certificate of the used files, CAs included, decoded on the first search by subject.
    QVector<std::shared_ptr<const TrustedSigner>> m_allCertificates;
    bool m_allDecoded = false;
    QHash<QString, QVector<KeyEntry>> m_keyIndex;
    QHash<QString, std::shared_ptr<const TrustedKey>> m_keys;
    QHash<QString, QString> m_issuerNames;
    // Single certificates of the folders: signers of the lists' own signatures.
    QVector<QByteArray> m_anchors;
    QVector<OrvoTrustLists::Entry> m_files;
    QStringList m_extraDirectories;
    QSet<QString> m_loadedDirectories;
    // Added through addIssuerKeys and addCertificate; read again with the folders.
    QVector<QByteArray> m_memoryFiles;
    bool m_defaultsLoaded = false;
    int m_directoryLoads = 0;
};
