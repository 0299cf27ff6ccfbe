// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "orvohealthcertificate.h"
#include "orvotrustlists.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class JsonReader;

namespace TrustFiles {
// Published lists are a few MiB at most; a larger file is refused before it is read.
constexpr qint64 maxSize = 16 * 1024 * 1024;
constexpr int maxJsonDepth = 24;
// Published lists need a few tens of thousands; the bound keeps a hostile file to some 25 MiB of nodes.
constexpr int maxJsonNodes = 400000;
constexpr unsigned int allKinds = (1u << OrvoHealthCertificate::Vaccination) | (1u << OrvoHealthCertificate::Test)
    | (1u << OrvoHealthCertificate::Recovery);
} // namespace TrustFiles

/// A key counts only for the scheme of the trust file it came from.
enum class TrustScheme
{
    Shc,
    Nzcp,
};

/// What the list says its entry is; a plain certificate file says nothing, so its key usage decides.
enum class SignerRole
{
    Unstated,
    DocumentSigner,
    Authority,
};

struct SignerEntry
{
    SignerEntry(const QByteArray &der = {}, unsigned int kinds = ~0u, bool base64 = false)
        : der(der)
        , kinds(kinds)
        , base64(base64)
    { }
    QByteArray der;
    unsigned int kinds = ~0u;
    /// der holds the certificate's Base64 text, decoded when a check names its key id.
    bool base64 = false;
    SignerRole role = SignerRole::DocumentSigner;
    /// May anchor the chain of an ICAO seal.
    bool icaoAnchor = false;
    bool chosen = false;
    QString source;
};

struct KeyEntry
{
    TrustScheme scheme = TrustScheme::Shc;
    QString issuer;
    QString kid;
    QString x;
    QString y;
    bool kidIsThumbprint = false;
    bool chosen = false;
    QString source;
};

/// One trust file as read: what it is, what it holds, and what its own signature needs.
struct TrustFile
{
    OrvoTrustLists::Entry info;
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

/// The content a reader is offered: where it starts after a byte-order mark and blanks, and the strict JSON it holds,
/// read once for all the JSON formats.
class TrustFileInput
{
public:
    TrustFileInput(const QByteArray &content, int start, bool full);
    ~TrustFileInput();
    TrustFileInput(const TrustFileInput &) = delete;
    TrustFileInput &operator=(const TrustFileInput &) = delete;

    const QByteArray &content;
    const int start;
    const unsigned char first;
    /// Every key id is checked against its certificate (only the listing needs it).
    const bool full;

    /// The content from its start as one JSON object or array without duplicate keys; null for anything else.
    const JsonReader *json();

private:
    std::unique_ptr<JsonReader> m_json;
    bool m_jsonRead = false;
};

/// Reads one format: false ("not mine") when the content is not of it; otherwise the file's kind and state say what
/// was read, and a state other than Used or NoSigners is the one warning for the file.
using TrustFileReader = bool (*)(TrustFileInput &input, TrustFile &file);

namespace TrustFiles {
/// What the content is by the first reader that recognises it, and what it holds; the checks between files come later.
void read(const QByteArray &content, TrustFile &file, bool full = false);
/// Reads a whole regular file without blocking and without following it into a device or a pipe.
OrvoTrustLists::State readFile(const QString &path, QByteArray &content);

QByteArray sha256(const QByteArray &data);
/// The EU key id: the first eight bytes of the certificate's SHA-256.
QByteArray keyId(const QByteArray &der);
/// The DER certificates of PEM text.
QVector<QByteArray> pemCertificates(const QByteArray &content);
/// The DCC key usages among the OIDs; all kinds when none is one of them.
unsigned int kindsOfOids(const QStringList &oids);
QDateTime isoTime(const QString &text);
QDateTime numericTime(double seconds);
/// Used, or NoSigners when the file holds neither signers nor keys.
void settle(TrustFile &file);
} // namespace TrustFiles
