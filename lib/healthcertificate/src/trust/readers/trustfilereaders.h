// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "formats/jsonreader.h"
#include "trust/trustfile.h"

// One reader per trust-file format (see TrustFileReader); trustfile.cpp tries them in its order.
namespace TrustFileReaders {
bool pemIssuerKey(TrustFileInput &input, TrustFile &file);
bool pemCertificates(TrustFileInput &input, TrustFile &file);
bool derCertificate(TrustFileInput &input, TrustFile &file);
bool vciDirectorySignature(TrustFileInput &input, TrustFile &file);
bool damagedDer(TrustFileInput &input, TrustFile &file);
bool euTrustListSignature(TrustFileInput &input, TrustFile &file);
bool euTrustList(TrustFileInput &input, TrustFile &file);
bool swedishDscList(TrustFileInput &input, TrustFile &file);
bool germanDscList(TrustFileInput &input, TrustFile &file);
bool certificateList(TrustFileInput &input, TrustFile &file);
bool whoDidList(TrustFileInput &input, TrustFile &file);
bool nzcpDid(TrustFileInput &input, TrustFile &file);
bool jsonIssuerKey(TrustFileInput &input, TrustFile &file);
bool vciDirectory(TrustFileInput &input, TrustFile &file);
bool shcKeySet(TrustFileInput &input, TrustFile &file);

/// The Base64 (and the dots of a JWS) that the Swedish and the German lists begin with, up to the first line break.
struct Base64Line
{
    QByteArray head;
    int end = 0;
    int newline = -1;
    /// Nothing but blanks after it.
    bool restBlank = true;
};
/// False where the content does not begin so: documents and pictures end here at once.
bool base64Line(const TrustFileInput &input, Base64Line &line);

/// The "certificates" of a German or a plain certificate list.
void addListedCertificates(const JsonReader::Value &root, TrustFile &file);
/// An issuer's key set ("keys") of a SMART key set or directory entry.
void addShcKeySet(const JsonReader::Value &set, const QString &issuer, const QString &name, TrustFile &file);
} // namespace TrustFileReaders
