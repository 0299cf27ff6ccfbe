// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/pki.h"
#include "trust/trustfile.h"

#include <QDateTime>
#include <QStringList>

#include <openssl/x509.h>
#include <openssl/x509v3.h>

// Turns DER bytes into an OpenSSL certificate and reads times, allowed kinds and subject entries
// from OpenSSL objects as plain Qt values. d2i_X509() moves its pointer past what it consumed,
// which is how leftover bytes are noticed. The caller owns the certificate that is returned, while
// the other functions only borrow their argument.
X509 *Pki::parseDer(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    X509 *cert = der.isEmpty() ? nullptr : d2i_X509(nullptr, &p, der.size());
    // Trailing bytes after the certificate mean it is something else.
    if (cert && p != reinterpret_cast<const unsigned char *>(der.constData()) + der.size()) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

qint64 Pki::toSecs(const ASN1_TIME *time)
{
    struct tm tm = {};
    // A missing or unreadable time gives 0, the same value as the start of 1970.
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) {
        return 0;
    }
    // tm counts years from 1900 and months from 0, so tm_year 126 with tm_mon 2 is March 2026.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     Qt::UTC)
        .toSecsSinceEpoch();
}

unsigned int Pki::allowedKinds(X509 *cert)
{
    auto *eku = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    // A certificate without the extension is not restricted, so it gets every kind.
    if (!eku) {
        return TrustFiles::allKinds;
    }
    QStringList oids;
    for (int i = 0; i < sk_ASN1_OBJECT_num(eku); ++i) {
        char oid[80];
        // The last argument asks for the dotted number instead of a name.
        if (OBJ_obj2txt(oid, sizeof(oid), sk_ASN1_OBJECT_value(eku, i), 1) > 0) {
            oids.append(QString::fromLatin1(oid));
        }
    }
    EXTENDED_KEY_USAGE_free(eku);
    return TrustFiles::kindsOfOids(oids);
}

QString Pki::subjectEntry(X509 *cert, int nid)
{
    X509_NAME *name = X509_get_subject_name(cert);
    // Starting at -1 finds the first entry of this type; later ones are ignored.
    const int index = name ? X509_NAME_get_index_by_NID(name, nid, -1) : -1;
    if (index < 0) {
        return {};
    }
    unsigned char *utf8 = nullptr;
    // OpenSSL allocates the buffer, so it is released below once the text has been copied. A
    // negative length means the conversion failed.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, index)));
    if (length < 0) {
        return {};
    }
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length).simplified();
    OPENSSL_free(utf8);
    return text;
}
