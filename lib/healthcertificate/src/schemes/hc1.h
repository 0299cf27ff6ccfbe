// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "trust/signature.h"

#include <QByteArray>
#include <QCborMap>

class OrvoCertificateData;

// The envelope the EU and the WHO payloads share: "HC1:", Base45, zlib, a COSE_Sign1 and its CWT claims.
namespace Hc1 {
struct Envelope
{
    CoseSign1::Message message;
    QCborMap claims;
};

/// False where the payload is no such envelope.
bool open(const QByteArray &payload, Envelope &envelope);
/// What the envelope says of the certificate it carries: raw data, issue and expiry, a VHL link and the signature.
void finish(OrvoCertificateData &d, const Envelope &envelope, const QByteArray &payload);
} // namespace Hc1
