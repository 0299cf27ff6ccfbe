// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

/// The trust files the signature checks read: signer certificates and the trust lists as published.
namespace OrvoTrustLists {

enum Kind
{
    Certificate, ///< PEM or DER signer certificates
    CertificateList, ///< {"certificates": [...]} JSON
    GermanDscList, ///< a signature line, then {"certificates": [...]}
    WhoDidList, ///< WHO GDHCN DID document with x5c keys
    EuTrustList, ///< CBOR {"c": [{"i": kid, "c": DER}]}, used with its signature file
    EuTrustListSignature, ///< COSE_Sign1 over the SHA-256 of an EuTrustList
    SwedishDscList, ///< compact JWS with a dsc_trust_list
    ShcKeySet, ///< SMART Health Card issuer key sets
    VciDirectory, ///< SMART Health Card issuer directory snapshot, used with its signature file
    NzcpDid, ///< NZ COVID Pass issuer DID document
    IssuerKey, ///< a PEM public key or a key description that a scheme looks up itself by name (DIVOC)
    VciDirectorySignature, ///< DER ECDSA signature (SHA-512) over the bytes of a VciDirectory
    Unrecognised,
};

enum State
{
    Used, ///< its publisher's signature verifies against a trust anchor
    UsedUnchecked, ///< no anchor for its kind is known; used because the user or the caller chose to use it
    WaitsForSignature, ///< an EU list or issuer directory without its signature file
    SignatureMismatch, ///< an EU list beside a signature file that holds another hash, or a damaged one
    SignatureInvalid, ///< its signature does not verify against the anchors present, or against those we ship
    SignsNoList, ///< a signature file whose list is not beside it
    NoSigners, ///< it holds no usable signer
    Malformed, ///< damaged, truncated, nested too deeply or with duplicate keys
    Unreadable, ///< cannot be opened or read, or is no regular file
    TooLarge,
    AwaitsConfirmation, ///< no anchor for its kind is known: not used until the user confirms it
};

/// What the check of a file's own signature found.
enum Verification
{
    NotChecked, ///< damaged, unreadable, switched off, or a signature file without its list
    Verified, ///< its signature verifies against an anchor
    Unverified, ///< no anchor for its kind is known
    Refused, ///< its signature or hash does not verify, or it is missing where we ship the anchors
};

struct Entry
{
    QString path;
    Kind kind = Unrecognised;
    State state = Malformed;
    int signers = 0;
    /// The list's own time stamp, else the file's modification time.
    QDateTime date;
    /// The list's own time stamp only.
    QDateTime issued;
    /// The participant, country or issuer the list names, where it names one.
    QString issuer;
    /// When the list's own signature expires (EU signature files, Swedish lists).
    QDateTime signatureExpiry;
    /// Key ids (as written) whose certificate has another SHA-256 prefix (WHO lists).
    QStringList kidMismatches;
    /// In the user's own trust folder, so it may be removed.
    bool removable = false;
    /// SHA-256 of the content, in hexadecimal: what a confirmation names.
    QByteArray contentHash;
    /// A list's signature file, or the list a signature file signs.
    QString signatureFile;
    QString signedList;
    /// Keys of this file that another file gives differently: "<key id> (<other file>)".
    QStringList conflicts;
    /// Shipped with the program, or a refreshed copy of what it ships: never removed, but may be switched off.
    bool builtIn = false;
    /// A built-in file the user switched off: listed, but not read for any check.
    bool switchedOff = false;

    bool used() const { return !switchedOff && (state == Used || state == UsedUnchecked); }
    Verification verification() const;
};

/// Every trust file of every trust folder, in folder and name order.
QVector<Entry> list();

/// Whether the bytes are a trust list in one of the published forms (not a bare certificate).
bool isTrustList(const QByteArray &content);

/// The user's trust folder, where added lists go.
QString userFolder();
/// Puts the user's trust folder elsewhere (test mode, tests); empty returns to the default.
void setUserFolder(const QString &path);

struct AddResult
{
    bool ok = false;
    /// The system's reason when it failed.
    QString error;
    /// The file in the trust folder, and what the trust store makes of it now.
    Entry entry;
    /// For a signature file that completes a list (EU list, issuer directory): that list.
    Entry pairedList;
};

/// Copies a trust list into the user's trust folder (a new file, mode 0600, never over another) and makes every
/// later signature check read the trust folders again. A copy of a file already there is not made twice.
AddResult add(const QByteArray &content, const QString &fileName);

/// Removes a file of the user's trust folder; false for any other path or when it cannot be removed.
bool remove(const QString &path);

/// The unverified files of the user's folder that the user chose to use, by content hash (see Entry::contentHash).
void setConfirmed(const QSet<QByteArray> &contentHashes);

/// Removes the copies that adds killed half-way left in the user's folder; returns how many.
int removeStaleCopies();

/// Switches the built-in files of these names off (or, for names no longer given, on again) for every later check.
void setSwitchedOff(const QStringList &fileNames);
QStringList switchedOff();
/// Whether the user's, the system's and the shipped trust folders are read (else only the folders added).
void setDefaultFolders(bool use);
/// Reads the shipped trust files from elsewhere (tests); empty returns to the folders beside the program and installed.
void setShippedFolder(const QString &path);
/// Where refreshed copies of the shipped files are kept (in the user's trust folder).
QString updateFolder();

/// What a trust file with these bytes is and holds, on its own (no other file is looked at).
Entry inspect(const QByteArray &content);
/// Whether the SMART Health Cards directory's snapshot certificate signed these bytes (a raw DER ECDSA signature).
bool verifiesVciSnapshot(const QByteArray &snapshot, const QByteArray &signature);
/// Makes every later check read the trust folders again (their files changed).
void reload();

/// Short machine names, as sanivo-inspect prints them.
QString kindName(Kind kind);
QString stateName(State state);
QString verificationName(Verification verification);
} // namespace OrvoTrustLists
