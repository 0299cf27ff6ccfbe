// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

typedef struct x509_st X509;
typedef struct asn1_string_st ASN1_TIME;

// What the trust store reads from an X.509 certificate.
namespace Pki {
/// The certificate, when the bytes are one DER certificate and nothing more; the caller frees it.
X509 *parseDer(const QByteArray &der);
qint64 toSecs(const ASN1_TIME *time);
/// Bit per certificate kind the certificate's extended key usage allows.
unsigned int allowedKinds(X509 *cert);
QString subjectEntry(X509 *cert, int nid);
} // namespace Pki
