// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "divocdecoder.h"
#include "divockeys.h"
#include "icvpcodes.h"
#include "isodate.h"
#include "jose.h"
#include "jsonld.h"
#include "orvocertificatedata_p.h"
#include "signature.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include <memory>

Q_LOGGING_CATEGORY(lcDivoc, "sanivo.healthcertificate.divoc")

namespace {
// The entry count a wallet pass may have; a credential is a few KiB, so more inflated is a bomb.
constexpr int maxZipEntries = 1000;
constexpr int maxCredentialSize = 64 * 1024;

const QString credentialsContext = QStringLiteral("https://www.w3.org/2018/credentials/v1");
const QByteArray subjectPredicate = " <https://www.w3.org/2018/credentials#credentialSubject> ";
const QByteArray issuerPredicate = " <https://www.w3.org/2018/credentials#issuer> ";
// What "name" and "dob" of a subject expand to in every pinned DIVOC context.
const QByteArray namePredicate = " <https://schema.org/name> ";
const QByteArray dobPredicate = " <https://schema.org/date> ";

QByteArray certificateJson(const QByteArray &zipData)
{
    QBuffer buffer;
    buffer.setData(zipData);
    buffer.open(QIODevice::ReadOnly);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip)) {
        return {};
    }
    QByteArray json;
    QuaZipFileInfo64 info;
    if (zip.getEntriesCount() <= maxZipEntries
        && zip.setCurrentFile(QStringLiteral("certificate.json"), QuaZip::csSensitive) && zip.getCurrentFileInfo(&info)
        && info.uncompressedSize <= quint64(maxCredentialSize)) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly)) {
            // The size in the directory is only a claim: the read is capped as well.
            json = file.read(maxCredentialSize + 1);
            if (json.size() > maxCredentialSize || !file.atEnd()) {
                json.clear();
            }
            // The CRC-32 is checked when an entry read to its end is closed.
            file.close();
            if (file.getZipError() != UNZ_OK) {
                json.clear();
            }
        }
    }
    zip.close();
    return json;
}

QStringList strings(const QJsonValue &value)
{
    QStringList out;
    const QJsonArray array = value.isArray() ? value.toArray() : QJsonArray { value };
    for (const QJsonValue &item : array) {
        if (item.isString()) {
            out.append(item.toString());
        }
    }
    return out;
}

QString text(const QJsonObject &object, const char *key)
{
    const QString value = object.value(QLatin1String(key)).toString().simplified();
    // DIVOC fills unknown values with a dash.
    return value == QLatin1String("-") ? QString() : value;
}

int number(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d >= 0 && d <= 100 ? int(d) : 0;
    }
    const int n = value.toString().trimmed().toInt();
    return n >= 0 && n <= 100 ? n : 0;
}

QString country(const QJsonObject &evidence)
{
    const QString code
        = text(evidence.value(QLatin1String("facility")).toObject().value(QLatin1String("address")).toObject(),
               "addressCountry")
              .toUpper();
    // "IN", "IND" and "IDN" all occur.
    const QString alpha2 = CountryCodes::toAlpha2(code);
    return alpha2.size() == 2 ? alpha2 : QString();
}

QString issuerOf(const QJsonObject &credential)
{
    const QJsonValue issuer = credential.value(QLatin1String("issuer"));
    return issuer.isObject() ? issuer.toObject().value(QLatin1String("id")).toString() : issuer.toString();
}

void fillVaccination(OrvoCertificateData &d, const QJsonObject &evidence)
{
    d.type = OrvoHealthCertificate::Vaccination;
    d.date = IsoDate::date(evidence.value(QLatin1String("date")).toString());
    d.dose = number(evidence.value(QLatin1String("dose")));
    d.totalDoses = number(evidence.value(QLatin1String("totalDoses")));
    d.vaccine = text(evidence, "vaccine");
    d.manufacturer = text(evidence, "manufacturer");
    d.batch = text(evidence, "batch");
    d.disease = QStringLiteral("COVID-19");
}

void fillTest(OrvoCertificateData &d, const QJsonObject &evidence)
{
    d.type = OrvoHealthCertificate::Test;
    d.sampleTime = IsoDate::dateTime(evidence.value(QLatin1String("sampleCollectionTimestamp")).toString());
    d.testType = text(evidence, "testType");
    d.testName = text(evidence, "testName");
    d.nucleicAcid = d.testType.contains(QLatin1String("PCR"), Qt::CaseInsensitive)
        || d.testType.contains(QLatin1String("NAAT"), Qt::CaseInsensitive);
    const QString result = text(evidence, "result");
    if (result.compare(QLatin1String("Negative"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Negative;
    } else if (result.compare(QLatin1String("Positive"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Positive;
    } else {
        d.resultString = result;
    }
    d.testCenter = text(evidence.value(QLatin1String("facility")).toObject(), "name");
    const QString disease = text(evidence, "disease");
    d.disease = disease.isEmpty() ? QStringLiteral("COVID-19") : disease;
}

using Validation = OrvoHealthCertificate::SignatureValidation;

Validation unknown(const QString &why)
{
    qCInfo(lcDivoc, "DIVOC signature not checked: %s", qUtf8Printable(why));
    return OrvoHealthCertificate::UnknownSignature;
}

Validation invalid(const QString &why)
{
    qCInfo(lcDivoc, "DIVOC signature invalid: %s", qUtf8Printable(why));
    return OrvoHealthCertificate::InvalidSignature;
}

// The subject node of the canonical credential, or nothing when its id was not absolute and RDF dropped it.
QByteArray subjectNode(const QByteArray &nquads)
{
    const int at = nquads.indexOf(subjectPredicate);
    if (at < 0) {
        return {};
    }
    const int start = at + subjectPredicate.size();
    const int end = nquads.indexOf(" .\n", start);
    return end < 0 ? QByteArray() : nquads.mid(start, end - start);
}

bool covers(const QByteArray &nquads, const QByteArray &subject, const QByteArray &predicate, const QString &value)
{
    return nquads.startsWith(subject + predicate + JsonLd::quotedLiteral(value) + " .\n")
        || nquads.contains('\n' + subject + predicate + JsonLd::quotedLiteral(value) + " .\n");
}

// The Linked Data proof: a detached JWS over SHA-256 of the canonical proof options, then of the
// canonical credential. Only what that canonical form holds is vouched for.
Validation verifyProof(const QJsonObject &document, const QString &name, const QString &dob, bool *chosen)
{
    const QJsonValue contextValue = document.value(QLatin1String("@context"));
    const QStringList contexts = strings(contextValue);
    if (contexts.isEmpty() || contexts.first() != credentialsContext
        || contexts.size() != (contextValue.isArray() ? contextValue.toArray().size() : 1)) {
        return unknown(QStringLiteral("the credential's contexts are not the pinned ones"));
    }
    for (const QString &context : contexts) {
        if (!JsonLd::pinnedContext(context)) {
            return unknown(QStringLiteral("unknown context %1").arg(context));
        }
    }
    QJsonObject proof = document.value(QLatin1String("proof")).toObject();
    const QString type = proof.value(QLatin1String("type")).toString();
    const char *alg = type == QLatin1String("RsaSignature2018") ? "PS256"
        : type == QLatin1String("Ed25519Signature2018")         ? "EdDSA"
                                                                : nullptr;
    if (!alg) {
        return unknown(proof.isEmpty() ? QStringLiteral("no proof") : QStringLiteral("proof type %1").arg(type));
    }
    const QString method = proof.value(QLatin1String("verificationMethod")).toString();
    QString reason;
    const std::vector<DivocKeys::Key> keys = DivocKeys::find(method, issuerOf(document), &reason);
    if (keys.empty()) {
        return unknown(reason);
    }

    const QList<QByteArray> jws = proof.value(QLatin1String("jws")).toString().toLatin1().split('.');
    QByteArray headerJson;
    QByteArray signature;
    if (jws.size() != 3 || !jws.at(1).isEmpty() || !Jose::base64UrlDecode(jws.at(0), headerJson)
        || !Jose::base64UrlDecode(jws.at(2), signature)) {
        return invalid(QStringLiteral("the proof's JWS is malformed"));
    }
    const QJsonObject header = JsonLd::parseDocument(headerJson, 4, 64).value_or(QJsonObject());
    if (header.value(QLatin1String("alg")).toString() != QLatin1String(alg)
        || header.value(QLatin1String("b64")) != QJsonValue(false)
        || !strings(header.value(QLatin1String("crit"))).contains(QLatin1String("b64"))) {
        return invalid(QStringLiteral("the JWS header does not fit %1").arg(type));
    }

    for (const char *member : { "jws", "signatureValue", "proofValue" }) {
        proof.remove(QLatin1String(member));
    }
    proof.insert(QLatin1String("@context"), QStringLiteral("https://w3id.org/security/v2"));
    QJsonObject credential = document;
    credential.remove(QLatin1String("proof"));
    QString error;
    const std::optional<QByteArray> proofQuads = JsonLd::canonicalNQuads(proof, &error);
    const std::optional<QByteArray> credentialQuads
        = proofQuads ? JsonLd::canonicalNQuads(credential, &error) : std::nullopt;
    if (!credentialQuads) {
        return unknown(QStringLiteral("no canonical form: %1").arg(error));
    }
    const QByteArray signingInput = jws.at(0) + '.' + QCryptographicHash::hash(*proofQuads, QCryptographicHash::Sha256)
        + QCryptographicHash::hash(*credentialQuads, QCryptographicHash::Sha256);
    bool ok = false;
    for (const DivocKeys::Key &key : keys) {
        ok = qstrcmp(alg, "PS256") == 0 ? Rsa::verifyPS256(key.key.get(), signingInput, signature)
                                        : Ed25519::verify(key.key.get(), signingInput, signature);
        if (ok) {
            *chosen = key.chosen;
            break;
        }
    }
    if (!ok) {
        return invalid(QStringLiteral("the signature does not match"));
    }

    // The issuer decides which keys count, so it must be signed too; a relative IRI would drop out.
    if (!credentialQuads->contains(issuerPredicate + '<' + issuerOf(document).toUtf8() + "> .\n")) {
        return unknown(QStringLiteral("the signature does not cover the issuer"));
    }
    const QByteArray subject = subjectNode(*credentialQuads);
    if (subject.isEmpty()) {
        return unknown(QStringLiteral(
            "the signature does not cover the holder: the subject's id is not absolute, so its fields drop out"));
    }
    if (!covers(*credentialQuads, subject, namePredicate, name)) {
        return unknown(QStringLiteral("the signature does not cover the holder's name"));
    }
    if (!dob.isEmpty() && !covers(*credentialQuads, subject, dobPredicate, dob)) {
        return unknown(QStringLiteral("the signature does not cover the holder's date of birth"));
    }
    return OrvoHealthCertificate::ValidSignature;
}
} // namespace

QVariant DivocDecoder::decode(const QByteArray &payload)
{
    if (!payload.startsWith("B64:")) {
        return {};
    }
    const auto zip = QByteArray::fromBase64Encoding(payload.mid(4), QByteArray::AbortOnBase64DecodingErrors);
    if (!zip || !zip.decoded.startsWith("PK\x03\x04")) {
        return {};
    }
    const std::optional<QJsonObject> document = JsonLd::parseDocument(certificateJson(zip.decoded));
    if (!document) {
        return {};
    }
    const QJsonObject &credential = *document;
    const QStringList types = strings(credential.value(QLatin1String("type")));
    const bool vaccination = types.contains(QLatin1String("ProofOfVaccinationCredential"));
    const bool test = types.contains(QLatin1String("ProofOfTestCertificateCredential"));
    const QJsonObject subject = credential.value(QLatin1String("credentialSubject")).toObject();
    const QJsonValue evidenceValue = credential.value(QLatin1String("evidence"));
    const QJsonObject evidence
        = evidenceValue.isArray() ? evidenceValue.toArray().at(0).toObject() : evidenceValue.toObject();
    if (!types.contains(QLatin1String("VerifiableCredential")) || vaccination == test || subject.isEmpty()
        || evidence.isEmpty()) {
        return {};
    }

    std::unique_ptr<OrvoCertificateData> d(new OrvoCertificateData);
    d->scheme = OrvoCertificateData::Divoc;
    if (vaccination) {
        fillVaccination(*d, evidence);
    } else {
        fillTest(*d, evidence);
    }
    const QString name = subject.value(QLatin1String("name")).toString();
    const QString dob = subject.value(QLatin1String("dob")).toString();
    d->name = name.simplified();
    d->dateOfBirth = IsoDate::date(dob);
    d->nationality = text(subject, "nationality");
    d->country = country(evidence);
    d->certificateId = text(evidence, "certificateId");
    d->certificateIssuer = issuerOf(credential).trimmed();
    d->certificateIssueDate = IsoDate::dateTime(credential.value(QLatin1String("issuanceDate")).toString());
    d->signatureState = verifyProof(credential, name, d->dateOfBirth.isValid() ? dob : QString(), &d->signerChosen);
    d->rawData = payload;
    return OrvoCertificateData::toVariant(d.release());
}
