// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvotrustlists.h"
#include "trust/trustfile.h"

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

struct X509Free
{
    void operator()(X509 *certificate) const;
};
using X509Pointer = std::unique_ptr<X509, X509Free>;

// A trusted document signer, decoded from its certificate on the first check that names its key id.
struct TrustedSigner
{
    X509Pointer certificate;
    EVP_PKEY *key = nullptr; // owned by certificate
    qint64 notBefore = 0;
    qint64 notAfter = 0;
    /// Bit per OrvoHealthCertificate::CertificateType the signer may sign: its own key usage and the list's limits.
    unsigned int kinds = 0;
    /// Organisation and country of the certificate's subject.
    QString name;
    /// Trusted only through files whose publisher is not verified and that the user or the caller chose to use.
    bool chosen = false;
};

// A public key trusted for one issuer of a health-card scheme and one key id.
struct TrustedKey
{
    TrustedKey() = default;
    TrustedKey(const TrustedKey &) = delete;
    TrustedKey &operator=(const TrustedKey &) = delete;
    ~TrustedKey();
    EVP_PKEY *key = nullptr;
    /// As TrustedSigner::chosen.
    bool chosen = false;
};

// Document signers by key id, and the issuer keys of the health-card schemes by scheme, issuer and key id. The
// trust folders (below every GenericDataLocation, and those added) are read on the first lookup; certificates and
// keys are decoded only when a check names their key id.
class TrustStore
{
public:
    using Scheme = TrustScheme;

    static TrustStore &instance();

    /// The document signers with this key id, those of verified lists first.
    QVector<std::shared_ptr<const TrustedSigner>> signers(const QByteArray &kid);
    /// Every key trusted for exactly this scheme, issuer (an SHC "iss" URL or an NZCP DID) and key id, those of
    /// verified files first: keys from several files add up.
    QVector<std::shared_ptr<const TrustedKey>> issuerKeys(Scheme scheme, const QString &issuer, const QString &kid);
    /// The issuer's name where its key set or a directory gives one.
    QString issuerName(const QString &issuer);
    /// Adds a trust file's content (key sets, DID documents, lists), for tests and tools; false when it adds no key.
    bool addIssuerKeys(const QByteArray &json);
    void addDirectory(const QString &path);
    /// Adds one DER certificate as a document signer (and a CA of ICAO seals), for tests and tools whose caller says
    /// what it is; false when it does not decode.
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
    /// Reads the files as one folder named by a caller would be read (lists with their signature files and
    /// anchors), apart from the trust store itself; for tools and the fuzzer.
    static QVector<OrvoTrustLists::Entry> inspectTogether(const QVector<QByteArray> &contents);

    static QByteArray keyId(const QByteArray &der);
    /// Organisation (else common name) and country of the certificate's subject: who signed with it.
    static QString signerName(X509 *certificate);

    /// The folders read so far, default ones included, for schemes that look up their own files in them.
    QStringList directories();
    /// Whether a file of those folders may be used, and whether only because someone chose to use it.
    bool fileUsable(const QString &path, bool *chosen = nullptr);
    /// The ICAO country signing CAs with this subject key id and subject name (DER): the candidates for the CA that
    /// issued a certificate with this authority key id and issuer. Only plain certificate files and CSCA entries
    /// of WHO lists count; a CA in a list of document signers vouches for nothing here.
    QVector<std::shared_ptr<const TrustedSigner>> certificatesBySubject(const QByteArray &subjectKeyId,
                                                                        const QByteArray &subjectDer);
    /// The content hashes (hexadecimal SHA-256) of unverified files in the user's folder that the user chose to use.
    void setConfirmed(const QSet<QByteArray> &hashes);

private:
    /// Who put a folder's files there: the user's own folder needs a confirmation for unverified files; the
    /// program's installed folders and those a caller names are used as they are.
    enum class Origin
    {
        User,
        Installed,
        Caller,
    };

    void ensureDefaultsLoaded();
    void loadAll();
    void loadDirectory(const QString &path, Origin origin);
    /// The files of a folder to read; built-in files switched off go to @p switchedOff, to be listed only.
    QVector<TrustFile> scanDirectory(const QString &canonical, QVector<OrvoTrustLists::Entry> *switchedOff);
    void listDirectory(QVector<TrustFile> &files, const QVector<OrvoTrustLists::Entry> &switchedOff,
                       const QString &canonical, Origin origin);
    void resolve(QVector<TrustFile> &files, Origin origin);
    /// The files without an anchor for their kind; the certificates among those used become anchors.
    void admitUnverified(QVector<TrustFile> &files, Origin origin);
    /// The lists' own signatures against the anchors, then what is used goes into the index.
    void checkLists(QVector<TrustFile> &files, Origin origin);
    void addConflicts(QVector<OrvoTrustLists::Entry> &entries) const;
    void commit(const TrustFile &file);

    mutable QMutex m_mutex;
    QHash<QByteArray, QVector<SignerEntry>> m_signerIndex;
    QHash<QByteArray, QVector<std::shared_ptr<const TrustedSigner>>> m_signers;
    // Every certificate of the used files, CAs included, decoded on the first search by subject.
    QVector<std::shared_ptr<const TrustedSigner>> m_allCertificates;
    bool m_allDecoded = false;
    QHash<QString, QVector<KeyEntry>> m_keyIndex;
    QHash<QString, QVector<std::shared_ptr<const TrustedKey>>> m_keys;
    QHash<QString, QString> m_issuerNames;
    // Single certificates of the folders in use: signers of the lists' own signatures.
    QVector<QByteArray> m_anchors;
    QSet<QByteArray> m_confirmed;
    QSet<QString> m_installedFiles;
    QVector<OrvoTrustLists::Entry> m_files;
    QStringList m_extraDirectories;
    QSet<QString> m_loadedDirectories;
    // Added through addIssuerKeys and addCertificate; read again with the folders.
    QVector<QByteArray> m_memoryFiles;
    QVector<QByteArray> m_memoryCertificates;
    bool m_defaultsLoaded = false;
    int m_directoryLoads = 0;
};
