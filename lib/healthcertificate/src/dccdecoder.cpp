// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "dccdecoder.h"
#include "base45.h"
#include "cbor.h"
#include "inflate.h"
#include "orvocertificatedata_p.h"
#include "signature.h"
#include "valuesets.h"
#include "whodecoder.h"

#include <QCborArray>
#include <QCborMap>
#include <QLoggingCategory>

#include <zlib.h>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcWho)

namespace {
// Key in the hcert map under which decode() looks for a health link, beside the EU certificate
// under key 1.
constexpr int vhlSubClaim = 5;
// No QR code holds more; a larger inflated size is a deflate bomb.
constexpr int maxInflatedSize = 64 * 1024;
// Longest list of entries accepted in one group; a longer one fails the whole EU certificate in
// fillFromDcc() instead of being cut short.
constexpr int maxEntries = 64;

bool inflate(const QByteArray &in, QByteArray &out)
{
    // Deflate with the zlib header (0x78 ..) is the only compression the format knows.
    if (in.size() < 2 || static_cast<unsigned char>(in[0]) != 0x78) {
        return false;
    }
    return Inflate::decompress(in, out, Inflate::Framing::Zlib, maxInflatedSize);
}

// An absent key, a value that is not text and a blank string all come out empty, so the callers
// need only one test for "not given".
QString text(const QCborMap &map, QLatin1String key)
{
    QCborValue value = map.value(key);
    // Some issuers tag the sample time as a CBOR date-time (tag 0); the text inside is what counts.
    if (value.isTag() || value.isDateTime()) {
        value = value.taggedValue();
    }
    return value.toString().trimmed();
}

// "2021-05-17T10:00:00Z" gives 17 May 2021, while the shorter "2021-05" or "1964" gives a null
// date. That is why a partly known date of birth survives only in dateOfBirthText.
QDate isoDate(const QString &value)
{
    // Dates are YYYY-MM-DD; some issuers write a date-time.
    return value.size() >= 10 ? QDate::fromString(value.left(10), Qt::ISODate) : QDate();
}

QDateTime isoDateTime(const QString &value)
{
    QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
    // A time without an offset is parsed as local time. Setting the spec keeps the clock reading,
    // so "2021-05-17T10:00:00" becomes 10:00 UTC on every device instead of shifting with its time
    // zone; a time written with "Z" or "+02:00" is left alone.
    if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) {
        dt.setTimeSpec(Qt::UTC);
    }
    return dt;
}

// "ERIKA<DOERTE" -> "Erika Doerte"
QString readableTransliteration(const QString &value)
{
    QString result;
    const auto words = value.split(QLatin1Char('<'), Qt::SkipEmptyParts);
    for (const auto &word : words) {
        if (!result.isEmpty()) {
            result += QLatin1Char(' ');
        }
        result += word.left(1).toUpper() + word.mid(1).toLower();
    }
    return result;
}

// Each part falls back to its transliteration on its own, so a certificate with gn and only fnt
// still gives a full name.
QString holderName(const QCborMap &nam)
{
    QString given = text(nam, QLatin1String("gn"));
    if (given.isEmpty()) {
        given = readableTransliteration(text(nam, QLatin1String("gnt")));
    }
    QString family = text(nam, QLatin1String("fn"));
    if (family.isEmpty()) {
        family = readableTransliteration(text(nam, QLatin1String("fnt")));
    }
    // At least one part is empty here, so joining them yields the other without a stray space.
    if (given.isEmpty() || family.isEmpty()) {
        return given + family;
    }
    return given + QLatin1Char(' ') + family;
}

// fnt<<gnt, as a machine-readable zone writes a name.
QString standardizedName(const QCborMap &nam)
{
    // MUSTERMANN and ERIKA give "MUSTERMANN<<ERIKA"; without a given name the separator is left
    // out.
    const QString family = text(nam, QLatin1String("fnt"));
    const QString given = text(nam, QLatin1String("gnt"));
    return given.isEmpty() ? family : family + QLatin1String("<<") + given;
}

// Builds the page address from the last part of an EU product number: "EU/1/20/1528" ends in
// h1528.htm. Other product codes get an empty URL.
QUrl registerUrl(const QString &product)
{
    if (!product.startsWith(QLatin1String("EU/"))) {
        return {};
    }
    const QString number = product.mid(product.lastIndexOf(QLatin1Char('/')) + 1);
    bool ok = false;
    // Only the check matters, the value is dropped: a last part that is no number must not end up
    // in the address.
    number.toUInt(&ok);
    if (!ok) {
        return {};
    }
    return QUrl(QLatin1String("https://ec.europa.eu/health/documents/community-register/html/h") + number
                + QLatin1String(".htm"));
}

// Fills what the three kinds of entry share. Only the disease goes through the value sets; the
// rest is kept as written, apart from trimming.
void fillCommon(OrvoCertificateData &d, const QCborMap &entry)
{
    d.disease = ValueSets::disease(text(entry, QLatin1String("tg")));
    d.country = text(entry, QLatin1String("co"));
    d.certificateIssuer = text(entry, QLatin1String("is"));
    d.certificateId = text(entry, QLatin1String("ci"));
}

void fillVaccination(OrvoCertificateData &d, const QCborMap &v)
{
    d.type = OrvoHealthCertificate::Vaccination;
    fillCommon(d, v);
    d.vaccineType = ValueSets::vaccineType(text(v, QLatin1String("vp")));
    const QString product = text(v, QLatin1String("mp"));
    d.vaccine = ValueSets::product(product);
    d.vaccineUrl = registerUrl(product);
    d.manufacturer = ValueSets::manufacturer(text(v, QLatin1String("ma")));
    // Bounded as 64-bit before the cast, so a huge number cannot wrap in an int: 150 becomes 99
    // and -1 becomes 0.
    d.dose = static_cast<int>(qBound<qint64>(0, Cbor::toInteger(v.value(QLatin1String("dn"))), 99));
    d.totalDoses = static_cast<int>(qBound<qint64>(0, Cbor::toInteger(v.value(QLatin1String("sd"))), 99));
    d.date = isoDate(text(v, QLatin1String("dt")));
}

void fillTest(OrvoCertificateData &d, const QCborMap &t)
{
    d.type = OrvoHealthCertificate::Test;
    fillCommon(d, t);
    const QString type = text(t, QLatin1String("tt"));
    d.testType = ValueSets::testType(type);
    // Compares the raw code, not the text that ValueSets made of it for display.
    d.nucleicAcid = type == QLatin1String("LP6464-4");
    d.testName = text(t, QLatin1String("nm"));
    // The test's own name comes first; the device code in "ma" is looked up only where that is
    // empty.
    if (d.testName.isEmpty()) {
        d.testName = ValueSets::testDevice(text(t, QLatin1String("ma")));
    }
    d.sampleTime = isoDateTime(text(t, QLatin1String("sc")));
    const QString result = text(t, QLatin1String("tr"));
    // Any other result code leaves d.result as the new record had it, so an unfamiliar code is not
    // taken for negative or positive.
    if (result == QLatin1String("260415000")) {
        d.result = OrvoTestCertificate::Negative;
    } else if (result == QLatin1String("260373001")) {
        d.result = OrvoTestCertificate::Positive;
    }
    d.testCenter = text(t, QLatin1String("tc"));
}

void fillRecovery(OrvoCertificateData &d, const QCborMap &r)
{
    d.type = OrvoHealthCertificate::Recovery;
    fillCommon(d, r);
    d.dateOfPositiveTest = isoDate(text(r, QLatin1String("fr")));
    d.validFrom = isoDate(text(r, QLatin1String("df")));
    d.validUntil = isoDate(text(r, QLatin1String("du")));
}

// Returns the date as text, untouched by parsing, because pickEntry() compares it as a string. The
// switch has no default, so a compiler can warn when a new certificate type is not handled.
QString entryDate(const QCborMap &entry, OrvoHealthCertificate::CertificateType type)
{
    switch (type) {
    case OrvoHealthCertificate::Vaccination:
        return text(entry, QLatin1String("dt"));
    case OrvoHealthCertificate::Test:
        return text(entry, QLatin1String("sc"));
    case OrvoHealthCertificate::Recovery:
        return text(entry, QLatin1String("fr"));
    }
    return {};
}

// Some issuers put every dose into one code: the highest dose, then the latest date, wins.
// ISO dates of one form compare correctly as text.
QCborMap pickEntry(const QCborArray &entries, OrvoHealthCertificate::CertificateType type)
{
    QCborMap best;
    qint64 bestDose = -1;
    QString bestDate;
    for (const auto &value : entries) {
        if (!value.isMap()) {
            continue;
        }
        const QCborMap entry = value.toMap();
        // Entries without "dn" all get the same dose here, so among them the date alone decides.
        const qint64 dose = Cbor::toInteger(entry.value(QLatin1String("dn")), 0);
        const QString date = entryDate(entry, type);
        if (best.isEmpty() || dose > bestDose || (dose == bestDose && date > bestDate)) {
            best = entry;
            bestDose = dose;
            bestDate = date;
        }
    }
    return best;
}

// Succeeds only if exactly one of the groups v, t and r is present. On failure the record may
// already be partly filled, so the caller has to discard it.
bool fillFromDcc(OrvoCertificateData &d, const QCborMap &dcc)
{
    static const struct
    {
        QLatin1String key;
        OrvoHealthCertificate::CertificateType type;
    } groups[] = {
        { QLatin1String("v"), OrvoHealthCertificate::Vaccination },
        { QLatin1String("t"), OrvoHealthCertificate::Test },
        { QLatin1String("r"), OrvoHealthCertificate::Recovery },
    };
    QCborMap entry;
    int found = 0;
    for (const auto &group : groups) {
        // Some issuers write the absent groups as null.
        const QCborValue value = dcc.value(group.key);
        // Null and absent count the same, but an empty array does not: {"v": [...], "t": null} is
        // accepted, {"v": [...], "t": []} is refused.
        if (value.isNull() || value.isUndefined()) {
            continue;
        }
        const QCborArray entries = value.toArray();
        if (!value.isArray() || entries.isEmpty() || entries.size() > maxEntries) {
            return false;
        }
        // A second group is refused because a record has a single type and holds one entry.
        if (++found > 1) {
            return false;
        }
        entry = pickEntry(entries, group.type);
        if (entry.isEmpty()) {
            return false;
        }
        d.type = group.type;
    }
    if (found != 1) {
        return false;
    }

    d.name = holderName(dcc.value(QLatin1String("nam")).toMap());
    d.standardizedName = standardizedName(dcc.value(QLatin1String("nam")).toMap());
    d.dateOfBirthText = text(dcc, QLatin1String("dob"));
    d.dateOfBirth = isoDate(d.dateOfBirthText);
    // The type was set in the loop together with the entry, so the filler chosen here matches the
    // group the entry came from.
    switch (d.type) {
    case OrvoHealthCertificate::Vaccination:
        fillVaccination(d, entry);
        break;
    case OrvoHealthCertificate::Test:
        fillTest(d, entry);
        break;
    case OrvoHealthCertificate::Recovery:
        fillRecovery(d, entry);
        break;
    }
    return true;
}

// Splits the message into its four parts: protected header, unprotected header, payload and
// signature. It checks the shape only; the signature is verified later, in decode().
bool readCose(const QByteArray &bytes, CoseSign1::Message &message)
{
    QCborValue cose = Cbor::decode(bytes);
    // Tag 18 (COSE_Sign1), sometimes inside tag 61 (CWT), sometimes no tag at all.
    for (int i = 0; i < 2 && cose.isTag(); ++i) {
        const auto tag = cose.tag();
        if (tag != QCborTag(18) && tag != QCborTag(61)) {
            return false;
        }
        cose = cose.taggedValue();
    }
    const QCborArray array = cose.toArray();
    if (!cose.isArray() || array.size() != 4 || !array.at(0).isByteArray() || !array.at(2).isByteArray()
        || !array.at(3).isByteArray()) {
        return false;
    }
    // The encoded bytes are kept beside the decoded map because a COSE signature covers exactly
    // these bytes; encoding the map again could change them.
    message.protectedBytes = array.at(0).toByteArray();
    // COSE allows a zero-length string for an empty protected header, so that is no error and the
    // map stays empty.
    if (!message.protectedBytes.isEmpty()) {
        const QCborValue header = Cbor::decode(message.protectedBytes);
        if (!header.isMap()) {
            return false;
        }
        message.protectedHeader = header.toMap();
    }
    const QCborValue unprotectedHeader = array.at(1);
    // Null is accepted as an empty header; anything else that is not a map is refused.
    if (unprotectedHeader.isMap()) {
        message.unprotectedHeader = unprotectedHeader.toMap();
    } else if (!unprotectedHeader.isNull()) {
        return false;
    }
    message.payload = array.at(2).toByteArray();
    message.signature = array.at(3).toByteArray();
    return true;
}
} // namespace

// Undoes the layers in turn: prefix, Base45, zlib, COSE and the CBOR claims. If a layer does not
// read, the result is an empty QVariant, without telling which one failed.
QVariant DccDecoder::decode(const QByteArray &payload)
{
    if (!payload.startsWith("HC1:")) {
        return {};
    }
    QByteArray compressed;
    if (!Base45::decode(payload.mid(4), compressed)) {
        return {};
    }
    QByteArray coseBytes;
    if (!inflate(compressed, coseBytes)) {
        return {};
    }
    CoseSign1::Message message;
    if (!readCose(coseBytes, message)) {
        return {};
    }
    const QCborValue claimsValue = Cbor::decode(message.payload);
    if (!claimsValue.isMap()) {
        return {};
    }
    const QCborMap claims = claimsValue.toMap();
    // A missing or wrongly typed claim gives an empty map, so the EU branch below is not taken and
    // the WHO decoder gets its turn.
    const QCborMap hcert = claims.value(-260).toMap();
    const QCborValue dcc = hcert.value(1);

    // Owned here until the end, so the early return below frees it.
    std::unique_ptr<OrvoCertificateData> d(new OrvoCertificateData);
    if (dcc.isMap() && fillFromDcc(*d, dcc.toMap())) {
        if (hcert.size() > 1) {
            qCInfo(lcWho) << "The certificate holds" << hcert.size() << "sub-claims; showing the EU certificate";
        }
    } else {
        // An EU certificate that does not read leaves the WHO payloads beside it.
        d.reset(new OrvoCertificateData);
        // Takes the whole claims map, not just hcert, and a fresh record, since fillFromDcc() may
        // have set fields before it failed.
        if (!WhoDecoder::fill(*d, claims)) {
            return {};
        }
    }
    // Read after either decoder succeeded, so a link is kept with EU and WHO records alike. Other
    // text under this key is ignored.
    const QCborValue link = hcert.value(vhlSubClaim);
    if (link.isString() && link.toString().startsWith(QLatin1String("vhlink:/"))) {
        d->vhlLink = link.toString();
    }
    // The payload as it came in, with its prefix, so it can be handed to decode() again.
    d->rawData = payload;
    // Keys 6 and 4 are the CWT claims for issue and expiry time. The issue date has to be set
    // before the check below, which receives it along with the record's type.
    d->certificateIssueDate = Cbor::toDateTime(claims.value(6));
    d->certificateExpiryDate = Cbor::toDateTime(claims.value(4));
    // When the check is skipped, verify() is not called at all, so the signer's name and
    // signerChosen keep their initial values.
    d->signatureState = SignatureCheck::skipped()
        ? OrvoHealthCertificate::PendingSignature
        : CoseSign1::verify(message, d->type, d->certificateIssueDate, &d->signerName, &d->signerChosen);
    // release() gives up ownership, so the unique_ptr does not delete the record that the variant
    // is made from.
    return OrvoCertificateData::toVariant(d.release());
}
