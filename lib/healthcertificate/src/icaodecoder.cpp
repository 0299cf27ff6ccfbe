// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "icaodecoder.h"
#include "icvpcodes.h"
#include "isodate.h"
#include "jcs.h"
#include "jose.h"
#include "jsonreader.h"
#include "orvocertificatedata_p.h"
#include "orvohealthcertificateclock.h"
#include "signature.h"
#include "truststore.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {
// A barcode holds a few KiB and nests seven levels deep.
constexpr int maxJsonDepth = 12;
// Reads a JSON health barcode, fills a vaccination or test record from its "data" part and checks
// the "sig" part over the canonical form of that same data. The barcode brings its own signer
// certificate, so verification has two stages: the signature must match that certificate's key,
// and the certificate must then lead to a CA in the trust folders. Failing the first stage makes
// the signature invalid, failing only the second makes it unknown. The record is returned in
// either case, and decoding fails only when the structure or the content type does not fit.
constexpr int maxJsonValues = 2048;
constexpr int maxCertificateSize = 4096;
// The extended key usage of an ICAO health barcode signer.
constexpr const char *healthSignerUsage = "2.23.136.1.1.14.2";

using Json = JsonReader::Value;

QString text(const Json &value)
{
    return value.toString().trimmed();
}

// ICD-11 codes, or their stem where only that is known ("RA01.0" is COVID-19).
QString disease(const QString &code)
{
    const QString name = IcvpCodes::disease(code);
    if (name != code) {
        return name;
    }
    const QString stem = code.section(QLatin1Char('.'), 0, 0);
    const QString stemName = IcvpCodes::disease(stem);
    return stemName != stem ? stemName : code;
}

QString vaccineType(const QString &code)
{
    // The ICD-11 code the scheme's COVID-19 samples carry.
    return code == QLatin1String("XM68M6") ? QStringLiteral("COVID-19 vaccines") : code;
}

// base64url as the scheme writes it, with or without padding.
bool base64(const QString &value, QByteArray &out)
{
    QByteArray bytes = value.toLatin1();
    // Padding is stripped first, so both spellings reach the decoder in the same form.
    while (bytes.endsWith('=')) {
        bytes.chop(1);
    }
    return Jose::base64UrlDecode(bytes, out);
}

// Every dose of every product; the latest one (by date, then by number) is shown, and the
// number of doses the card reports is the larger of its highest dose number and its count of doses.
void fillVaccination(OrvoCertificateData &d, const Json &msg)
{
    d.type = OrvoHealthCertificate::Vaccination;
    d.certificateId = text(msg["uvci"]);
    Json latestProduct;
    Json latestDose;
    QString latestDate;
    int latestSeq = -1;
    int doses = 0;
    for (Json product = msg["ve"].first(); product.isValid(); product = product.next()) {
        for (Json dose = product["vd"].first(); dose.isValid(); dose = dose.next()) {
            // Entries that are not objects are neither counted nor considered as the latest dose.
            if (!dose.isObject()) {
                continue;
            }
            ++doses;
            const QString date = text(dose["dvc"]);
            // Bounded while still a double, so that a huge number cannot overflow the conversion
            // to int.
            const int seq = static_cast<int>(qBound(0.0, dose["seq"].toDouble(), 99.0));
            // The dates are compared as text, which orders ISO dates of the same form by time. The
            // first dose is taken unconditionally, so one without a date or number can still be
            // shown; on a full tie the earlier entry stays.
            if (!latestDose.isValid() || date > latestDate || (date == latestDate && seq > latestSeq)) {
                latestProduct = product;
                latestDose = dose;
                latestDate = date;
                latestSeq = seq;
            }
        }
    }
    if (!latestDose.isValid()) {
        return;
    }
    d.date = IsoDate::date(latestDate);
    // If the only dose listed has number 3, this gives 3; two doses that are both numbered 0 give
    // 2. A card with a dose therefore never reports less than 1, which decode() relies on.
    d.dose = qMin(99, qMax(latestSeq, doses));
    d.vaccine = text(latestProduct["nam"]);
    d.vaccineType = vaccineType(text(latestProduct["des"]));
    d.disease = disease(text(latestProduct["dis"]));
    d.country = CountryCodes::toAlpha2(text(latestDose["ctr"]));
    d.batch = text(latestDose["lot"]);
}

void fillTest(OrvoCertificateData &d, const Json &msg)
{
    d.type = OrvoHealthCertificate::Test;
    d.certificateId = text(msg["utci"]);
    const Json provider = msg["sp"];
    d.testCenter = text(provider["spn"]);
    d.country = CountryCodes::toAlpha2(text(provider["ctr"]));
    d.sampleTime = IsoDate::dateTime(text(msg["dat"]["sc"]));
    d.certificateIssueDate = IsoDate::dateTime(text(msg["dat"]["ri"]));
    const Json result = msg["tr"];
    d.testType = text(result["tc"]);
    // Here "molecular" must begin the text, whereas "PCR" may stand anywhere in it.
    d.nucleicAcid = d.testType.contains(QLatin1String("PCR"), Qt::CaseInsensitive)
        || d.testType.startsWith(QLatin1String("molecular"), Qt::CaseInsensitive);
    const QString outcome = text(result["r"]);
    if (outcome.compare(QLatin1String("negative"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Negative;
    } else if (outcome.compare(QLatin1String("positive"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Positive;
    } else {
        d.resultString = outcome;
    }
}

// The DER bytes serve as the key for the subject lookup in the trust store. With a null pointer
// passed in, OpenSSL allocates the buffer, which has to be released with OPENSSL_free.
QByteArray derOf(const X509_NAME *name)
{
    unsigned char *der = nullptr;
    const int length = i2d_X509_NAME(name, &der);
    QByteArray out = length > 0 ? QByteArray(reinterpret_cast<const char *>(der), length) : QByteArray();
    OPENSSL_free(der);
    return out;
}

bool hasHealthSignerUsage(X509 *cert)
{
    // Null when the extension is absent or cannot be decoded; the loop is then skipped and the
    // certificate refused.
    auto *eku = static_cast<EXTENDED_KEY_USAGE *>(X509_get_ext_d2i(cert, NID_ext_key_usage, nullptr, nullptr));
    bool found = false;
    for (int i = 0; eku && i < sk_ASN1_OBJECT_num(eku) && !found; ++i) {
        char oid[80];
        // The last argument asks for dotted numbers instead of a name, since the comparison is
        // with a numeric OID.
        found = OBJ_obj2txt(oid, sizeof(oid), sk_ASN1_OBJECT_value(eku, i), 1) > 0
            && qstrcmp(oid, healthSignerUsage) == 0;
    }
    EXTENDED_KEY_USAGE_free(eku);
    return found;
}

// The country of a certificate's subject, upper case.
QString countryOf(X509 *cert)
{
    const X509_NAME *name = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(name, NID_countryName, -1);
    const ASN1_STRING *value = at < 0 ? nullptr : X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
    return value
        ? QString::fromLatin1(reinterpret_cast<const char *>(ASN1_STRING_get0_data(value)), ASN1_STRING_length(value))
              .toUpper()
        : QString();
}

enum class Chain
{
    Untrusted,
    OtherCountry,
    Trusted,
};

// The signer certificate must come from a country signing CA of the trust folders: the CA whose
// subject and key id the certificate names as its issuer, valid when it signed the certificate,
// and of the country that issued the code.
Chain chainToTrustedCa(X509 *cert, const QString &country, bool *chosen)
{
    const ASN1_OCTET_STRING *aki = X509_get0_authority_key_id(cert);
    if (!aki || !hasHealthSignerUsage(cert)) {
        return Chain::Untrusted;
    }
    const auto candidates = TrustStore::instance().certificatesBySubject(
        QByteArray(reinterpret_cast<const char *>(aki->data), aki->length), derOf(X509_get_issuer_name(cert)));
    const ASN1_TIME *signedAt = X509_get0_notBefore(cert);
    Chain chain = Chain::Untrusted;
    for (const auto &ca : candidates) {
        if (X509_check_ca(ca->certificate.get()) < 1 || !ca->key) {
            continue;
        }
        if (ASN1_TIME_compare(signedAt, X509_get0_notBefore(ca->certificate.get())) < 0
            || ASN1_TIME_compare(signedAt, X509_get0_notAfter(ca->certificate.get())) > 0) {
            continue;
        }
        if (X509_verify(cert, ca->key) == 1) {
            if (countryOf(ca->certificate.get()) == country) {
                *chosen = ca->chosen;
                return Chain::Trusted;
            }
            chain = Chain::OtherCountry;
        }
    }
    return chain;
}

// A code does not say when it was signed: after the latest date it states, and not after now.
// The signer must have been valid at some moment of that span.
bool validWhenSigned(X509 *cert, const QDateTime &latestStated)
{
    const time_t now = OrvoHealthCertificateClock::currentDateTimeUtc().toSecsSinceEpoch();
    if (ASN1_TIME_cmp_time_t(X509_get0_notBefore(cert), now) > 0) {
        return false;
    }
    return !latestStated.isValid()
        || ASN1_TIME_cmp_time_t(X509_get0_notAfter(cert), latestStated.toSecsSinceEpoch()) >= 0;
}

// The country is the header's issuing state as the alpha-2 code that certificates carry.
OrvoHealthCertificate::SignatureValidation verify(const Json &data, const Json &sig, const QString &country,
                                                  const QDateTime &latestStated, QString *signerName, bool *chosen)
{
    QByteArray der;
    QByteArray signature;
    QByteArray canonical;
    if (!Jcs::serialize(data, canonical) || !sig["alg"].equals("ES256") || !base64(sig["cer"].toString(), der)
        || der.size() > maxCertificateSize || !base64(sig["sigvl"].toString(), signature)) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    const std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, der.size()), &X509_free);
    if (!cert || p != reinterpret_cast<const unsigned char *>(der.constData()) + der.size()) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    EVP_PKEY *key = X509_get0_pubkey(cert.get());
    if (!key || !Ecdsa::verifyES256(key, canonical, signature)) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    // A signer speaks for its own state only, and only while its certificate is valid.
    if (country.size() != 2 || countryOf(cert.get()) != country || !validWhenSigned(cert.get(), latestStated)) {
        return OrvoHealthCertificate::InvalidSignature;
    }
    switch (chainToTrustedCa(cert.get(), country, chosen)) {
    case Chain::Untrusted:
        return OrvoHealthCertificate::UnknownSignature;
    case Chain::OtherCountry:
        return OrvoHealthCertificate::InvalidSignature;
    case Chain::Trusted:
        break;
    }
    *signerName = TrustStore::signerName(cert.get());
    return OrvoHealthCertificate::ValidSignature;
}
} // namespace

QVariant IcaoDecoder::decode(const QByteArray &payload)
{
    if (!payload.startsWith('{') || !payload.contains("\"icao.")) {
        return {};
    }
    JsonReader reader;
    if (!Jcs::isUtf8(payload) || !reader.read(payload, maxJsonDepth, maxJsonValues)) {
        return {};
    }
    const Json root = reader.root();
    const Json data = root["data"];
    const Json header = data["hdr"];
    const Json msg = data["msg"];
    if (!msg.isObject() || !root["sig"].isObject()) {
        return {};
    }

    std::unique_ptr<OrvoCertificateData> d(new OrvoCertificateData);
    d->scheme = OrvoCertificateData::Icao;
    if (header["t"].equals("icao.vacc")) {
        fillVaccination(*d, msg);
        if (!d->date.isValid() && d->dose == 0) {
            return {};
        }
    } else if (header["t"].equals("icao.test")) {
        fillTest(*d, msg);
    } else {
        return {};
    }
    const Json person = msg["pid"];
    d->name = text(person["n"]);
    d->dateOfBirth = IsoDate::date(text(person["dob"]));
    d->certificateIssuer = text(header["is"]);
    const QDateTime latestStated = d->type == OrvoHealthCertificate::Test
        ? (d->certificateIssueDate.isValid() ? d->certificateIssueDate : d->sampleTime)
        : QDateTime(d->date, QTime(0, 0), Qt::UTC);
    d->signatureState = SignatureCheck::skipped()
        ? OrvoHealthCertificate::PendingSignature
        : verify(data, root["sig"], CountryCodes::toAlpha2(d->certificateIssuer.toUpper()), latestStated,
                 &d->signerName, &d->signerChosen);
    d->rawData = payload;
    return OrvoCertificateData::toVariant(d.release());
}
