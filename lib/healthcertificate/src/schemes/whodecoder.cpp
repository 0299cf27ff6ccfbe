// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "schemes/whodecoder.h"
#include "formats/cbor.h"
#include "icvpcodes.h"
#include "isodate.h"
#include "logging.h"
#include "orvocertificatedata_p.h"
#include "valuesets.h"

#include <QCborArray>

namespace {
// Reads WHO vaccination and test data sets from decoded CBOR claims into a certificate record.
// With an HCERT map, fill() offers its integer-keyed sub-claims to fillSubClaim() until one reads;
// without it, it tries the older top-level layout. The fill functions test their required fields
// before they write, so a refused data set leaves the record untouched and the next can be tried.
// Values are read through small helpers that turn absent or mistyped input into empty values, so
// one bad optional field does not lose the certificate.
constexpr int subClaimDdccVs = 3;
constexpr int subClaimDdccTr = 4;
constexpr int subClaimIcvp = -6;
constexpr int maxEntries = 64;

// Undefined (as some issuers write an empty field) and null read as absent.
QCborValue field(const QCborMap &map, QLatin1String key)
{
    QCborValue value = map.value(key);
    // At most two nested tags are stripped, so callers need not know whether an issuer tagged the
    // value.
    for (int i = 0; i < 2 && value.isTag(); ++i) {
        value = value.taggedValue();
    }
    return value.isUndefined() || value.isNull() ? QCborValue() : value;
}

// Only strings and integers become text, so a code sent as the number 840 reads as "840". A map,
// an array, a boolean or a double gives an empty string.
QString text(const QCborValue &value)
{
    if (value.isString()) {
        return value.toString().trimmed();
    }
    if (value.isInteger()) {
        return QString::number(value.toInteger());
    }
    return {};
}

QString text(const QCborMap &map, QLatin1String key)
{
    return text(field(map, key));
}

// A coded value {code, system, display}, or a bare code.
struct Coding
{
    QString code;
    QString display;
};

// A bare code gives a Coding without a display, and an absent field one with both parts empty, so
// callers need no test of their own.
Coding coding(const QCborMap &map, QLatin1String key)
{
    const QCborValue value = field(map, key);
    if (!value.isMap()) {
        return { text(value), {} };
    }
    const QCborMap coded = value.toMap();
    return { text(coded, QLatin1String("code")), text(coded, QLatin1String("display")) };
}

// The display where given, else the code's name in the table, else the code.
QString named(const Coding &coded, QString (*name)(const QString &))
{
    if (!coded.display.isEmpty()) {
        return coded.display;
    }
    // The table is asked only for a code that is not empty; without a table the code itself is
    // returned.
    return coded.code.isEmpty() || !name ? coded.code : name(coded.code);
}

// An identifier is text, or a map with its value.
QString identifier(const QCborMap &map, QLatin1String key)
{
    const QCborValue value = field(map, key);
    if (value.isMap()) {
        // The value goes before the code: value "A1" with code "B2" gives "A1", and "B2" is used
        // only when the value is empty or missing.
        const QString v = text(value.toMap(), QLatin1String("value"));
        return v.isEmpty() ? text(value.toMap(), QLatin1String("code")) : v;
    }
    return text(value);
}

QDate date(const QCborMap &map, QLatin1String key)
{
    return IsoDate::date(text(map, key));
}

int count(const QCborMap &map, QLatin1String key)
{
    // The clamp comes before the cast, so a large 64-bit number cannot overflow the int: 250
    // becomes 99 and -3 becomes 0.
    return static_cast<int>(qBound<qint64>(0, Cbor::toInteger(field(map, key)), 99));
}

// Diseases come as SNOMED CT (the EU value set) or as ICD-11 codes.
QString diseaseName(const QString &code)
{
    // ICD-11 extension code of the virus, which the test data set names as the pathogen.
    if (code == QLatin1String("XN109")) {
        return QStringLiteral("COVID-19");
    }
    // A code that comes back unchanged counts as unknown to the EU value set and is passed on to
    // the ICVP table.
    const QString snomed = ValueSets::disease(code);
    return snomed != code ? snomed : IcvpCodes::disease(code);
}

// The draft models differ: older ones write nt and vx where newer ones write ntl and v.
QCborValue either(const QCborMap &map, QLatin1String key, QLatin1String older)
{
    // field() makes null undefined too, so a newer key that is present but null still falls back
    // to the older one.
    const QCborValue value = field(map, key);
    return value.isUndefined() ? field(map, older) : value;
}

// One map, or (as the model allows) a list of them: the latest vaccination counts.
QCborMap latestVaccination(const QCborValue &value)
{
    if (value.isMap()) {
        return value.toMap();
    }
    QCborMap latest;
    const QCborArray entries = value.toArray();
    // A list of more than 64 entries is refused as a whole, not cut; the empty map makes
    // fillIcvp() return false.
    if (entries.size() > maxEntries) {
        return {};
    }
    for (const auto &entry : entries) {
        const QCborMap v = entry.toMap();
        if (!entry.isMap()) {
            continue;
        }
        // The dt texts are compared as strings, which orders full ISO dates by time: "2024-03-01"
        // is greater than "2023-12-31". A missing dt is the empty text and loses to a given one,
        // and on equal texts the earlier entry stays.
        if (latest.isEmpty() || text(v, QLatin1String("dt")) > text(latest, QLatin1String("dt"))) {
            latest = v;
        }
    }
    return latest;
}

// Person fields come from the outer map and the rest from the one vaccination picked. iss, the
// issuer claim of the envelope, is used only where the vaccination names no issuer.
bool fillIcvp(OrvoCertificateData &d, const QCborMap &icvp, const QString &iss)
{
    const QCborMap v = latestVaccination(either(icvp, QLatin1String("v"), QLatin1String("vx")));
    if (v.isEmpty()) {
        return false;
    }
    d.scheme = OrvoCertificateData::Icvp;
    d.type = OrvoHealthCertificate::Vaccination;
    d.name = text(icvp, QLatin1String("n"));
    d.dateOfBirth = date(icvp, QLatin1String("dob"));
    d.dateOfBirthText = text(icvp, QLatin1String("dob"));
    d.nationality = CountryCodes::toAlpha2(text(either(icvp, QLatin1String("ntl"), QLatin1String("nt"))));

    const QString disease = text(v, QLatin1String("tg"));
    d.disease = IcvpCodes::disease(disease);
    // Yellow fever protects from the tenth day after the vaccination.
    d.daysUntilValid = disease == QLatin1String("1D47") ? 10 : 0;
    const QString product = text(v, QLatin1String("vp"));
    IcvpCodes::Product entry;
    // A product in the table is shown by its name, or by its type where it has no name. For others
    // the type is looked up from the code, and the code itself is shown when that gives nothing.
    if (IcvpCodes::product(product, entry)) {
        d.vaccine = entry.name.isEmpty() ? entry.vaccineType : entry.name;
        d.vaccineType = entry.vaccineType;
    } else {
        d.vaccineType = IcvpCodes::vaccineType(product);
        d.vaccine = d.vaccineType.isEmpty() ? product : d.vaccineType;
    }
    d.manufacturer = text(v, QLatin1String("ma"));
    if (d.manufacturer.isEmpty()) {
        d.manufacturer = entry.manufacturer;
    }
    d.date = date(v, QLatin1String("dt"));
    const QCborValue dose = field(v, QLatin1String("dn"));
    // The dose may be a number or free text. A number goes to dose, held within 0 to 99, and a
    // text such as "booster" to doseText, so one certificate sets only one of them.
    if (dose.isInteger() || dose.isDouble()) {
        d.dose = count(v, QLatin1String("dn"));
    } else {
        d.doseText = text(dose);
    }
    d.batch = text(v, QLatin1String("bo"));
    d.validFrom = date(v, QLatin1String("vls"));
    d.validUntil = date(v, QLatin1String("vle"));
    d.certificateIssuer = text(v, QLatin1String("is"));
    if (d.certificateIssuer.isEmpty()) {
        d.certificateIssuer = iss;
    }
    return true;
}

void fillPerson(OrvoCertificateData &d, const QCborMap &set)
{
    d.name = text(set, QLatin1String("name"));
    d.dateOfBirth = date(set, QLatin1String("birthDate"));
    d.dateOfBirthText = text(set, QLatin1String("birthDate"));
    d.certificateId = identifier(set, QLatin1String("hcid"));
}

QString organisation(const QCborMap &map, QLatin1String key)
{
    const Coding coded = coding(map, key);
    return coded.display.isEmpty() ? coded.code : coded.display;
}

bool fillDdccVaccination(OrvoCertificateData &d, const QCborMap &vs)
{
    // One of two signs is enough: a coded vaccine map or a textual date. A bare vaccine code
    // without a date is refused.
    if (!field(vs, QLatin1String("vaccine")).isMap() && !field(vs, QLatin1String("date")).isString()) {
        return false;
    }
    d.scheme = OrvoCertificateData::Ddcc;
    d.type = OrvoHealthCertificate::Vaccination;
    fillPerson(d, vs);
    d.disease = named(coding(vs, QLatin1String("disease")), &diseaseName);
    d.vaccineType = named(coding(vs, QLatin1String("vaccine")), &ValueSets::vaccineType);
    d.vaccine = named(coding(vs, QLatin1String("brand")), &ValueSets::product);
    d.manufacturer = named(coding(vs, QLatin1String("manufacturer")), &ValueSets::manufacturer);
    // ma_holder is read only when the manufacturer gives neither a display nor a code.
    if (d.manufacturer.isEmpty()) {
        d.manufacturer = named(coding(vs, QLatin1String("ma_holder")), &ValueSets::manufacturer);
    }
    d.batch = text(vs, QLatin1String("lot"));
    d.date = date(vs, QLatin1String("date"));
    d.dose = count(vs, QLatin1String("dose"));
    d.totalDoses = count(vs, QLatin1String("total_doses"));
    d.country = CountryCodes::toAlpha2(coding(vs, QLatin1String("country")).code);
    d.certificateIssuer = organisation(vs, QLatin1String("centre"));
    d.validFrom = date(vs, QLatin1String("valid_from"));
    // A valid_from that does not parse counts as missing, so vaccine_valid is tried for it as
    // well.
    if (!d.validFrom.isValid()) {
        d.validFrom = date(vs, QLatin1String("vaccine_valid"));
    }
    d.validUntil = date(vs, QLatin1String("valid_until"));
    return true;
}

bool fillDdccTest(OrvoCertificateData &d, const QCborMap &tr)
{
    // The person's fields sit in the outer map, but the test's own fields in this nested one, so
    // without it there is nothing to show.
    const QCborValue testValue = field(tr, QLatin1String("test"));
    if (!testValue.isMap()) {
        return false;
    }
    const QCborMap test = testValue.toMap();
    d.scheme = OrvoCertificateData::Ddcc;
    d.type = OrvoHealthCertificate::Test;
    fillPerson(d, tr);
    d.disease = named(coding(test, QLatin1String("pathogen")), &diseaseName);
    const Coding type = coding(test, QLatin1String("type"));
    d.testType = named(type, &ValueSets::testType);
    // The code is compared and not the display, so the issuer's wording or language does not
    // matter.
    d.nucleicAcid = type.code == QLatin1String("LP6464-4");
    d.sampleTime = IsoDate::dateTime(text(test, QLatin1String("date")));
    const Coding result = coding(test, QLatin1String("result"));
    // These are the SNOMED CT codes for "not detected" and "detected". Another result keeps its
    // display or code as text, so an inconclusive test is not forced into either.
    if (result.code == QLatin1String("260415000")) {
        d.result = OrvoTestCertificate::Negative;
    } else if (result.code == QLatin1String("260373001")) {
        d.result = OrvoTestCertificate::Positive;
    } else {
        d.resultString = result.display.isEmpty() ? result.code : result.display;
    }
    d.testCenter = organisation(test, QLatin1String("centre"));
    d.country = CountryCodes::toAlpha2(coding(test, QLatin1String("country")).code);
    return true;
}

// An unknown sub-claim number returns false like a data set that does not read, so fill() moves on
// to the next entry.
bool fillSubClaim(OrvoCertificateData &d, qint64 key, const QCborMap &value, const QString &iss)
{
    switch (key) {
    case subClaimIcvp:
        return fillIcvp(d, value, iss);
    case subClaimDdccVs:
        return fillDdccVaccination(d, value);
    case subClaimDdccTr:
        return fillDdccTest(d, value);
    }
    return false;
}
} // namespace

bool WhoDecoder::fill(OrvoCertificateData &d, const QCborMap &claims)
{
    const QCborValue hcertValue = claims.value(-260);
    if (!hcertValue.isMap()) {
        // The older layout: one data set at the top level, with text keys and no HCERT claim.
        if (field(claims, QLatin1String("test")).isMap()) {
            return fillDdccTest(d, claims);
        }
        // At the top level the vaccine map is required; a date alone, which is enough under a
        // sub-claim, is not enough here.
        return field(claims, QLatin1String("vaccine")).isMap() && fillDdccVaccination(d, claims);
    }
    const QCborMap hcert = hcertValue.toMap();
    const QString iss = text(claims.value(1));
    // QCborMap keeps the order of the encoded map, so the first sub-claim that reads wins, and
    // further ones are only counted in the log.
    for (auto it = hcert.constBegin(); it != hcert.constEnd(); ++it) {
        if (!it.key().isInteger() || !it.value().isMap()) {
            continue;
        }
        if (fillSubClaim(d, it.key().toInteger(), it.value().toMap(), iss)) {
            if (hcert.size() > 1) {
                qCInfo(lcHealthCertificate) << "The certificate holds" << hcert.size()
                                            << "sub-claims; showing sub-claim" << it.key().toInteger();
            }
            return true;
        }
    }
    return false;
}
