// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/truststore.h"
#include "formats/base64.h"
#include "formats/jose.h"
#include "trust/builtintrust.h"
#include "trust/pki.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>

using namespace OrvoTrustLists;

namespace {
// Answers which certificates and issuer keys are known for a key id, an issuer or a subject, from
// trust files in folders and in memory. Loading is lazy: the first lookup reads the folders
// through ensureDefaultsLoaded. commit puts what a file holds into the indexes, still undecoded
// where it came as Base64. Lookups decode the matching entries and cache the result until commit
// or reload drops it. The indexes and caches are shared state under m_mutex, which the public
// lookups take first and the private helpers expect to be held.
QString userFolderOverride;

QString defaultUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/sanivo/trust");
}

// The line breaks keep the parts apart: without them issuer "ab" with kid "c" and issuer "a" with
// kid "bc" would share one entry. The scheme leads, so a key of one scheme is not found for the
// other.
QString keyLookup(TrustStore::Scheme scheme, const QString &issuer, const QString &kid)
{
    return QString::number(int(scheme)) + QLatin1Char('\n') + issuer + QLatin1Char('\n') + kid;
}
} // namespace

void X509Free::operator()(X509 *certificate) const
{
    X509_free(certificate);
}

// A TrustedKey owns its key, unlike a TrustedSigner, whose key belongs to its certificate. Freeing
// null does nothing.
TrustedKey::~TrustedKey()
{
    EVP_PKEY_free(key);
}

// Built on first use, which C++ makes thread-safe. inspectTogether builds a separate store of its
// own.
TrustStore &TrustStore::instance()
{
    static TrustStore store;
    return store;
}

// An organisation "Agency" in "SE" gives "Agency, SE". The common name stands in for a missing
// organisation, and whichever of name and country is missing is left out with its comma.
QString TrustStore::signerName(X509 *certificate)
{
    const QString organisation = Pki::subjectEntry(certificate, NID_organizationName);
    const QString country = Pki::subjectEntry(certificate, NID_countryName);
    const QString name = organisation.isEmpty() ? Pki::subjectEntry(certificate, NID_commonName) : organisation;
    if (country.isEmpty()) {
        return name;
    }
    return name.isEmpty() ? country : name + QStringLiteral(", ") + country;
}

QByteArray TrustStore::keyId(const QByteArray &der)
{
    return TrustFiles::keyId(der);
}

// Looks in the cache, then in the index, and decodes only the entries of this key id. The shared
// pointers keep a result valid for its holder even after reload clears the store.
QVector<std::shared_ptr<const TrustedSigner>> TrustStore::signers(const QByteArray &kid)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    const auto cached = m_signers.constFind(kid);
    if (cached != m_signers.constEnd()) {
        return *cached;
    }
    // An unknown key id is not cached, so lookups with arbitrary ids don't make the cache grow.
    const auto entries = m_signerIndex.constFind(kid);
    if (entries == m_signerIndex.constEnd()) {
        return {};
    }
    QVector<std::shared_ptr<TrustedSigner>> made;
    QVector<QByteArray> seen;
    for (const SignerEntry &entry : *entries) {
        // The list's role decides; a certificate on its own may sign documents when its key usage allows it.
        if (entry.role == SignerRole::Authority) {
            continue;
        }
        const QByteArray der = entry.base64 ? Base64::decodeAny(entry.der) : entry.der;
        // The smart pointer frees the certificate on each continue below.
        X509Pointer cert(Pki::parseDer(der));
        if (!cert || !X509_get0_pubkey(cert.get())) {
            continue;
        }
        // OpenSSL reports all usage bits set when the certificate has no key usage extension, so
        // such a certificate passes.
        if (entry.role == SignerRole::Unstated && !(X509_get_key_usage(cert.get()) & KU_DIGITAL_SIGNATURE)) {
            continue;
        }
        // Both sides must allow a kind: a certificate for tests and vaccinations in a list that
        // allows vaccinations only leaves vaccinations.
        const unsigned int kinds = Pki::allowedKinds(cert.get()) & entry.kinds;
        // The same certificate from several files is one signer, with what any of them allows; it is chosen only
        // when every file that names it is.
        const int same = seen.indexOf(der);
        // An index in seen is the same index in made, which is why both are appended together
        // below and neither on a skip.
        if (same >= 0) {
            made[same]->kinds |= kinds;
            made[same]->chosen = made[same]->chosen && entry.chosen;
            continue;
        }
        auto signer = std::make_shared<TrustedSigner>();
        // Borrowed from the certificate, not counted, so the signer must keep the certificate as
        // long as the key is used.
        signer->key = X509_get0_pubkey(cert.get());
        signer->notBefore = Pki::toSecs(X509_get0_notBefore(cert.get()));
        signer->notAfter = Pki::toSecs(X509_get0_notAfter(cert.get()));
        signer->kinds = kinds;
        signer->name = signerName(cert.get());
        signer->chosen = entry.chosen;
        // Moved last, since the lines above still read from cert. The X509 object stays where it
        // is, so the borrowed key remains valid.
        signer->certificate = std::move(cert);
        made.append(std::move(signer));
        seen.append(der);
    }
    // Signers that are not merely chosen come first; within each group the stable sort keeps the
    // order in which the files were committed.
    std::stable_sort(made.begin(), made.end(), [](const auto &a, const auto &b) { return !a->chosen && b->chosen; });
    const QVector<std::shared_ptr<const TrustedSigner>> result(made.cbegin(), made.cend());
    // A key id that has entries but no usable one is cached as empty as well; commit removes it
    // when a new entry for the id arrives.
    m_signers.insert(kid, result);
    return result;
}

// Works like signers, but over the coordinates of EC keys. The id must match within the same
// scheme and issuer.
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
    // value returns an empty list for an unknown lookup, without adding an entry to the index.
    for (const KeyEntry &entry : m_keyIndex.value(lookup)) {
        // A KeyEntry carries only the two coordinates, so key type and curve are fixed here; the
        // thumbprint is computed over this same object.
        const QJsonObject jwk { { QStringLiteral("kty"), QStringLiteral("EC") },
                                { QStringLiteral("crv"), QStringLiteral("P-256") },
                                { QStringLiteral("x"), entry.x },
                                { QStringLiteral("y"), entry.y } };
        // The scheme's key id is the key's thumbprint; a key stated under another id is not trusted under it.
        if (!entry.kidIsThumbprint && QString::fromLatin1(Jose::thumbprint(jwk)) != entry.kid) {
            continue;
        }
        // Two entries are the same key when both coordinates agree as text. As with signers, one
        // file that was not merely chosen is enough to clear the mark.
        const int same = seen.indexOf(qMakePair(entry.x, entry.y));
        if (same >= 0) {
            made[same]->chosen = made[same]->chosen && entry.chosen;
            continue;
        }
        auto key = std::make_shared<TrustedKey>();
        key->key = Jose::publicKey(jwk);
        key->chosen = entry.chosen;
        // Coordinates that give no key leave this null, and the entry is then dropped below.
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

// An issuer no file has named gives an empty string.
QString TrustStore::issuerName(const QString &issuer)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    return m_issuerNames.value(issuer);
}

// Returns true only when something usable remains after filtering and resolve. Only then is the
// text remembered, so that loadAll can read it again after a reload.
bool TrustStore::addIssuerKeys(const QByteArray &json)
{
    QMutexLocker lock(&m_mutex);
    QVector<TrustFile> files(1);
    TrustFiles::read(json, files[0]);
    // Off-curve points and misnamed keys count for nothing here, as they will at the check.
    QVector<KeyEntry> usable;
    for (const KeyEntry &entry : qAsConst(files[0].keys)) {
        const QJsonObject jwk { { QStringLiteral("kty"), QStringLiteral("EC") },
                                { QStringLiteral("crv"), QStringLiteral("P-256") },
                                { QStringLiteral("x"), entry.x },
                                { QStringLiteral("y"), entry.y } };
        // The key is made only to see whether the coordinates work. It is freed on both outcomes,
        // as the entry keeps the text.
        EVP_PKEY *key = Jose::publicKey(jwk);
        if (key && (entry.kidIsThumbprint || QString::fromLatin1(Jose::thumbprint(jwk)) == entry.kid)) {
            usable.append(entry);
        }
        EVP_PKEY_free(key);
    }
    // Replaced before resolve, so that what resolve gets holds only the keys that passed.
    files[0].keys = usable;
    resolve(files, Origin::Caller);
    const bool added = files[0].info.used() && (!files[0].keys.isEmpty() || !files[0].signers.isEmpty());
    if (added) {
        m_memoryFiles.append(json);
    }
    return added;
}

// The path is remembered so that loadAll reads the folder again after a reload. A missing folder
// has no canonical path and is ignored, and a link to a folder already added counts as the same
// one.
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

// The first parse only decides the return value; the entry itself comes from TrustFiles::read,
// like that of a file.
bool TrustStore::addCertificate(const QByteArray &der)
{
    QMutexLocker lock(&m_mutex);
    X509 *cert = Pki::parseDer(der);
    if (!cert) {
        return false;
    }
    X509_free(cert);
    QVector<TrustFile> files(1);
    TrustFiles::read(der, files[0]);
    // A certificate handed over directly is taken as a document signer. With Unstated, signers
    // would ask for the digital signature usage, and with Authority it would skip the entry.
    for (auto &signer : files[0].signers) {
        signer.second.role = SignerRole::DocumentSigner;
    }
    resolve(files, Origin::Caller);
    m_memoryFiles.append(der);
    // Marks these bytes as added through this method, so that loadAll sets the same role again
    // after a reload.
    m_memoryCertificates.append(der);
    return true;
}

// Leaves an empty store, including what reload would keep: the added folders, the added files and
// the confirmed hashes.
void TrustStore::clear()
{
    reload();
    QMutexLocker lock(&m_mutex);
    m_extraDirectories.clear();
    m_memoryFiles.clear();
    m_memoryCertificates.clear();
    m_confirmed.clear();
    // reload has reset this flag. Setting it again keeps the next lookup from filling the emptied
    // store with the default folders.
    m_defaultsLoaded = true;
}

// The inner block gives the mutex back before reload, which takes it itself.
void TrustStore::setConfirmed(const QSet<QByteArray> &hashes)
{
    {
        QMutexLocker lock(&m_mutex);
        // An unchanged set keeps the loaded files and caches, sparing a full read of the folders.
        if (hashes == m_confirmed) {
            return;
        }
        m_confirmed = hashes;
    }
    reload();
}

// chosen may be null and is written only when the path is listed, so a caller should give it a
// value beforehand.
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

// Drops everything derived from files and reads nothing; the next lookup does that. Added folders,
// added files and confirmed hashes stay, because loadAll needs them to rebuild the same store.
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

// Counts folder scans over the life of the store. reload does not reset it, so a rise shows that
// folders were read again; asking does not itself load anything.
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

// Only entries marked as ICAO anchors are considered. The first call decodes them all into
// m_allCertificates, and each call then searches that list for both the subject key id and the
// subject name.
QVector<std::shared_ptr<const TrustedSigner>> TrustStore::certificatesBySubject(const QByteArray &subjectKeyId,
                                                                                const QByteArray &subjectDer)
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    if (!m_allDecoded) {
        // Holds until commit brings new signers or reload clears the store; both empty
        // m_allCertificates together with this flag.
        m_allDecoded = true;
        QHash<QByteArray, std::shared_ptr<TrustedSigner>> seen;
        for (const auto &entries : qAsConst(m_signerIndex)) {
            for (const SignerEntry &entry : entries) {
                if (!entry.icaoAnchor) {
                    continue;
                }
                const QByteArray der = entry.base64 ? Base64::decodeAny(entry.der) : entry.der;
                // seen shares its object with m_allCertificates, so changing the mark here changes
                // the listed signer too.
                if (const auto known = seen.value(der)) {
                    known->chosen = known->chosen && entry.chosen;
                    continue;
                }
                X509Pointer cert(Pki::parseDer(der));
                if (!cert) {
                    continue;
                }
                auto signer = std::make_shared<TrustedSigner>();
                signer->key = X509_get0_pubkey(cert.get());
                signer->notBefore = Pki::toSecs(X509_get0_notBefore(cert.get()));
                signer->notAfter = Pki::toSecs(X509_get0_notAfter(cert.get()));
                signer->kinds = Pki::allowedKinds(cert.get()) & entry.kinds;
                signer->chosen = entry.chosen;
                signer->certificate = std::move(cert);
                // Must come before the next line, which moves the pointer away.
                seen.insert(der, signer);
                m_allCertificates.append(std::move(signer));
            }
        }
        std::stable_sort(m_allCertificates.begin(), m_allCertificates.end(),
                         [](const auto &a, const auto &b) { return !a->chosen && b->chosen; });
    }
    QVector<std::shared_ptr<const TrustedSigner>> found;
    for (const auto &signer : qAsConst(m_allCertificates)) {
        // Borrowed from the certificate, so it is not freed. A certificate without this extension
        // can't match.
        const ASN1_OCTET_STRING *ski = X509_get0_subject_key_id(signer->certificate.get());
        if (!ski || QByteArray::fromRawData(reinterpret_cast<const char *>(ski->data), ski->length) != subjectKeyId) {
            continue;
        }
        // Starting from null makes OpenSSL allocate the buffer for the encoded name, which is ours
        // to free.
        unsigned char *name = nullptr;
        const int length = i2d_X509_NAME(X509_get_subject_name(signer->certificate.get()), &name);
        // Compared before the buffer is freed, because fromRawData does not copy it. A failed
        // encoding gives a length of zero or less and no match.
        const bool match
            = length > 0 && QByteArray::fromRawData(reinterpret_cast<const char *>(name), length) == subjectDer;
        OPENSSL_free(name);
        if (match) {
            found.append(signer);
        }
    }
    return found;
}

// Works on a copy, so mismatches and conflicts are worked out anew on each call and m_files stays
// as loaded.
QVector<Entry> TrustStore::files()
{
    QMutexLocker lock(&m_mutex);
    ensureDefaultsLoaded();
    QVector<Entry> entries = m_files;
    for (Entry &entry : entries) {
        QByteArray content;
        // Loading skips the key id check, so WHO lists are read a second time here with it on. If
        // the file can't be read any more, its entry stays as it was.
        if (entry.kind == WhoDidList && TrustFiles::readFile(entry.path, content) == Used) {
            TrustFile file;
            TrustFiles::read(content, file, true);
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
    // Compares each source with each other one. If files A and B give id "k" different keys, A
    // gets "k (B)" and B gets "k (A)"; equal keys give nothing.
    auto note = [&](const QString &label, const QVector<QPair<QString, QByteArray>> &sources) {
        for (const auto &source : sources) {
            for (const auto &other : sources) {
                if (other.first != source.first && other.second != source.second) {
                    const QString text = label + QStringLiteral(" (") + other.first + QLatin1Char(')');
                    // A file can hold several entries under one id; the other file is still named
                    // only once.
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
            // Without a source there is no file to name. Authorities are left out because signers
            // does not return them for a key id either.
            if (!entry.source.isEmpty() && entry.role != SignerRole::Authority) {
                // Decoded so that a certificate kept as Base64 in one file equals the same
                // certificate kept as DER in another.
                sources.append(qMakePair(entry.source, entry.base64 ? Base64::decodeAny(entry.der) : entry.der));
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
        // first() is valid as there are at least two entries, and any of them would do: entries
        // under one lookup share kid and issuer.
        note(it->first().kid + QStringLiteral(" of ") + it->first().issuer, sources);
    }
    // Files without a conflict get an empty list.
    for (Entry &entry : entries) {
        entry.conflicts = conflicts.value(entry.path);
    }
}

// Describes content on its own: nothing enters a store, and neither resolve nor a check against
// other files takes place.
Entry TrustStore::inspect(const QByteArray &content)
{
    TrustFile file;
    TrustFiles::read(content, file, true);
    file.info.signers = file.signers.size() + file.keys.size();
    return file.info;
}

// Uses a temporary store, so the contents are resolved with one another and the shared store is
// untouched. The results are in the order of the contents.
QVector<Entry> TrustStore::inspectTogether(const QVector<QByteArray> &contents)
{
    TrustStore store;
    // Keeps the temporary store from loading the default folders.
    store.m_defaultsLoaded = true;
    QVector<TrustFile> files(contents.size());
    for (int i = 0; i < contents.size(); ++i) {
        TrustFiles::read(contents.at(i), files[i]);
    }
    store.resolve(files, Origin::Caller);
    QVector<Entry> entries;
    for (const TrustFile &file : qAsConst(files)) {
        entries.append(file.info);
    }
    return entries;
}

void TrustStore::ensureDefaultsLoaded()
{
    if (m_defaultsLoaded) {
        return;
    }
    // Set before loading, so that a call coming back here during loadAll returns at once instead
    // of starting again.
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
        // With another user folder set, the usual one is left out of the defaults, unless it is
        // the very folder that was set. Otherwise both would be read.
        if (userFolderOverride.isEmpty() || dir == userFolder() || QDir(dir).canonicalPath() != defaultUser) {
            folders.append(dir);
        }
    }
    // Indexes below this are default folders, those from here on were added by the caller; the
    // origin below depends on it.
    const int installed = folders.size();
    folders += m_extraDirectories;
    const QString user = QDir(userFolder()).canonicalPath();
    // The anchors of every folder first: a signer certificate may sign a list of another folder.
    struct Folder
    {
        QString canonical;
        Origin origin;
        QVector<TrustFile> files;
        QVector<Entry> switchedOff;
    };
    QVector<Folder> read;
    for (int i = 0; i < folders.size(); ++i) {
        const QString canonical = QDir(folders.at(i)).canonicalPath();
        // scanDirectory records each folder, so one reached twice, for example through a link, is
        // read only at its first place.
        if (canonical.isEmpty() || m_loadedDirectories.contains(canonical)) {
            continue;
        }
        const Origin origin = i >= installed ? Origin::Caller : canonical == user ? Origin::User : Origin::Installed;
        // Appended before the scan, which writes into the element. The pointer to switchedOff is
        // used only during that call, since a later append may move the elements.
        read.append(Folder { canonical, origin, {}, {} });
        read.last().files = scanDirectory(canonical, &read.last().switchedOff);
        admitUnverified(read.last().files, origin);
    }
    QVector<TrustFile> memory(m_memoryFiles.size());
    for (int i = 0; i < m_memoryFiles.size(); ++i) {
        TrustFiles::read(m_memoryFiles.at(i), memory[i]);
        // Repeats what addCertificate did, as reading the bytes again gives the role the reader
        // chose.
        if (m_memoryCertificates.contains(m_memoryFiles.at(i))) {
            for (auto &signer : memory[i].signers) {
                signer.second.role = SignerRole::DocumentSigner;
            }
        }
    }
    admitUnverified(memory, Origin::Caller);
    // A second loop, because a list in the first folder may be signed by a certificate that was
    // admitted only from the last.
    for (Folder &folder : read) {
        checkLists(folder.files, folder.origin);
        // Comes after the check, because it copies each file's info into m_files and later changes
        // would not show there.
        listDirectory(folder.files, folder.switchedOff, folder.canonical, folder.origin);
    }
    checkLists(memory, Origin::Caller);
}

// For one folder added after the start: it is scanned, resolved and listed at once. A folder
// already loaded is left alone, so its entries don't appear twice.
void TrustStore::loadDirectory(const QString &canonical, Origin origin)
{
    if (m_loadedDirectories.contains(canonical)) {
        return;
    }
    QVector<Entry> switchedOff;
    QVector<TrustFile> files = scanDirectory(canonical, &switchedOff);
    resolve(files, origin);
    listDirectory(files, switchedOff, canonical, origin);
}

// Returns the files to be used in name order and puts those switched off into the other list. It
// adds nothing to the indexes.
QVector<TrustFile> TrustStore::scanDirectory(const QString &canonical, QVector<Entry> *switchedOff)
{
    m_loadedDirectories.insert(canonical);
    ++m_directoryLoads;
    const QDir dir(canonical);
    // System and Hidden also bring in broken links, pipes and dot files, so that they are listed
    // with their state instead of passed over silently.
    auto names = dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    // A copy that was being added when the program ended.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &name) { return name.startsWith(QLatin1String(".adding-")); }),
                names.end());
    const bool builtIn = BuiltInTrust::isBuiltInFolder(canonical);
    QVector<TrustFile> files;
    files.reserve(names.size());
    for (const QString &name : qAsConst(names)) {
        bool off = false;
        if (builtIn && BuiltInTrust::skipped(canonical, name, &off)) {
            continue;
        }
        TrustFile file;
        file.folder = canonical;
        file.info.path = dir.filePath(name);
        file.info.builtIn = builtIn;
        QByteArray content;
        const State read = TrustFiles::readFile(file.info.path, content);
        // A file that can't be read is kept with its state and no signers, so it still appears in
        // the listing.
        if (read != Used) {
            file.info.state = read;
        } else {
            TrustFiles::read(content, file);
            if (builtIn) {
                file.undatedDate = BuiltInTrust::snapshotDate(content);
            }
        }
        if (off) {
            // Listed with what it holds, but read for nothing.
            file.info.switchedOff = true;
            file.info.signers = file.signers.size() + file.keys.size();
            // issued keeps the date the file states itself, which may be null. date then falls
            // back to the snapshot date and at last to the time the file was changed.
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

// Gives the files in use the same dates as scanDirectory gave those switched off, then joins both
// lists in m_files.
void TrustStore::listDirectory(QVector<TrustFile> &files, const QVector<Entry> &switchedOff, const QString &canonical,
                               Origin origin)
{
    const QString user = QDir(userFolder()).canonicalPath();
    QVector<Entry> listed = switchedOff;
    for (TrustFile &file : files) {
        file.info.issued = file.info.date;
        if (!file.info.date.isValid()) {
            file.info.date = file.undatedDate;
        }
        if (!file.info.date.isValid()) {
            file.info.date = QFileInfo(file.info.path).lastModified().toUTC();
        }
        // A missing user folder has an empty canonical path, which must not count as a match.
        file.info.removable = !user.isEmpty() && canonical == user;
        if (origin == Origin::Installed) {
            // fileUsable looks here to tell an unchecked file of an installed folder from one the
            // user chose.
            m_installedFiles.insert(file.info.path);
        }
        listed.append(file.info);
    }
    // In name order, wherever a file switched off would be.
    std::sort(listed.begin(), listed.end(), [](const Entry &a, const Entry &b) { return a.path < b.path; });
    m_files += listed;
}

// Adds to the indexes without decoding, and drops the cached answers the new entries could change.
// Other cached key ids stay.
void TrustStore::commit(const TrustFile &file)
{
    if (!file.signers.isEmpty()) {
        // Cleared together with the flag: certificatesBySubject appends to this list, so leftovers
        // would appear twice.
        m_allCertificates.clear();
        m_allDecoded = false;
    }
    for (const auto &signer : file.signers) {
        m_signerIndex[signer.first].append(signer.second);
        // Otherwise a key id looked up earlier would go on giving its old signers.
        m_signers.remove(signer.first);
    }
    for (const KeyEntry &key : file.keys) {
        const QString lookup = keyLookup(key.scheme, key.issuer, key.kid);
        m_keyIndex[lookup].append(key);
        m_keys.remove(lookup);
    }
    for (auto it = file.names.cbegin(); it != file.names.cend(); ++it) {
        // For an issuer named by several files the name committed last stays.
        m_issuerNames.insert(it.key(), it.value());
    }
}

QString OrvoTrustLists::userFolder()
{
    return userFolderOverride.isEmpty() ? defaultUserFolder() : userFolderOverride;
}

// An empty path goes back to the usual folder. The reload makes the next lookup read the new one.
void OrvoTrustLists::setUserFolder(const QString &path)
{
    userFolderOverride = path;
    TrustStore::instance().reload();
}
