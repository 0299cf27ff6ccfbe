// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "shcdecoder.h"
#include "inflate.h"
#include "jose.h"
#include "jsonreader.h"
#include "orvocertificatedata_p.h"
#include "signature.h"
#include "truststore.h"

#include <QMutex>
#include <QUrl>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace {
// Several chunked codes together hold a few KiB; more is not a card.
constexpr int maxJwsSize = 16 * 1024;
// These limits bound the memory and time that one scanned code can take, however it was made; a
// text beyond one of them is refused, not shortened.
constexpr int maxHeaderSize = 1024;
constexpr int maxInflatedSize = 64 * 1024;
constexpr int maxJsonDepth = 32;
constexpr int maxJsonValues = 8192;
constexpr int maxEntries = 64;
constexpr int maxChunks = 16;
// The chunk memory: enough for a few cards scanned code by code, each join attempt bounded.
constexpr std::size_t maxRememberedChunks = 36;
// Each attempt decodes a whole card, and mixed chunks multiply fast: two candidates at each of 16
// positions make 65536 combinations, of which 64 are tried.
constexpr int maxJoinAttempts = 64;

constexpr const char *cvxSystem = "http://hl7.org/fhir/sid/cvx";
constexpr const char *loincSystem = "http://loinc.org";
constexpr const char *snomedSystem = "http://snomed.info/sct";

// One row of the CVX table. An empty manufacturer leaves that field of the record empty, and
// seriesDoses replaces the default of 2 in fillVaccination().
struct Vaccine
{
    const char *code;
    const char *name;
    const char *manufacturer;
    const char *type;
    int seriesDoses;
};

constexpr const char *mRna = "SARS-CoV-2 mRNA vaccine";
constexpr const char *vector = "COVID-19 non-replicating viral vector vaccine";
constexpr const char *protein = "SARS-CoV-2 recombinant spike protein antigen vaccine";
constexpr const char *inactivated = "Inactivated whole SARS-CoV-2 antigen vaccine";
constexpr const char *unspecified = "COVID-19 vaccine";

// The COVID-19 codes of the CVX value set.
constexpr Vaccine vaccines[] = {
    { "207", "Moderna COVID-19 Vaccine", "Moderna", mRna, 2 },
    { "208", "Pfizer-BioNTech COVID-19 Vaccine", "Pfizer-BioNTech", mRna, 2 },
    { "210", "AstraZeneca COVID-19 Vaccine", "AstraZeneca", vector, 2 },
    { "211", "Novavax COVID-19 Vaccine", "Novavax", protein, 2 },
    { "212", "Janssen COVID-19 Vaccine", "Janssen", vector, 1 },
    { "213", "COVID-19 vaccine, unspecified", "", unspecified, 2 },
    { "217", "Pfizer-BioNTech COVID-19 Vaccine", "Pfizer-BioNTech", mRna, 2 },
    { "218", "Pfizer-BioNTech COVID-19 Vaccine", "Pfizer-BioNTech", mRna, 2 },
    { "219", "Pfizer-BioNTech COVID-19 Vaccine", "Pfizer-BioNTech", mRna, 2 },
    { "221", "Moderna COVID-19 Vaccine", "Moderna", mRna, 2 },
    { "228", "Moderna COVID-19 Vaccine", "Moderna", mRna, 2 },
    { "500", "COVID-19 vaccine, non-US product unknown", "", unspecified, 2 },
    { "502", "Covaxin", "Bharat Biotech", inactivated, 2 },
    { "505", "Sputnik V", "Gamaleya Research Institute", vector, 2 },
    { "506", "Convidecia", "CanSino Biologics", vector, 1 },
    { "508", "Sinopharm (Wuhan)", "Sinopharm", inactivated, 2 },
    { "510", "BBIBP-CorV", "Sinopharm", inactivated, 2 },
    { "511", "CoronaVac", "Sinovac", inactivated, 2 },
};

// nucleicAcid is kept beside the type text, so the kind of test never has to be worked out from
// the wording.
struct LabTest
{
    const char *code;
    const char *type;
    bool nucleicAcid;
};

// SARS-CoV-2 tests of LOINC; the type texts are those of the EU value set.
constexpr LabTest labTests[] = {
    { "94309-2", "Nucleic acid amplification with probe detection", true },
    { "94500-6", "Nucleic acid amplification with probe detection", true },
    { "94533-7", "Nucleic acid amplification with probe detection", true },
    { "94534-5", "Nucleic acid amplification with probe detection", true },
    { "94559-2", "Nucleic acid amplification with probe detection", true },
    { "94845-5", "Nucleic acid amplification with probe detection", true },
    { "94558-4", "Rapid immunoassay", false },
    { "95209-3", "Rapid immunoassay", false },
    { "97097-0", "Rapid immunoassay", false },
};

// Null means the code is not in the table, and the caller then shows the code itself. A result
// points into the static table, so nobody has to free it.
const Vaccine *findVaccine(const QString &code)
{
    for (const auto &vaccine : vaccines) {
        if (code == QLatin1String(vaccine.code)) {
            return &vaccine;
        }
    }
    return nullptr;
}

const LabTest *findLabTest(const QString &code)
{
    for (const auto &test : labTests) {
        if (code == QLatin1String(test.code)) {
            return &test;
        }
    }
    return nullptr;
}

using Json = JsonReader::Value;

// FHIR dates: YYYY, YYYY-MM or YYYY-MM-DD, or a date-time whose day counts as written.
QDate fhirDate(const QString &value)
{
    // Only the first ten characters count, and all ten are needed: "2021" and "2021-03" give an
    // invalid date. "2021-03-04T23:30:00-05:00" gives 2021-03-04, not the next day it would be in
    // UTC.
    if (value.size() < 10 || value.at(4) != QLatin1Char('-') || value.at(7) != QLatin1Char('-')) {
        return {};
    }
    int parts[3] = {};
    const int starts[3] = { 0, 5, 8 };
    const int lengths[3] = { 4, 2, 2 };
    for (int i = 0; i < 3; ++i) {
        for (int k = starts[i]; k < starts[i] + lengths[i]; ++k) {
            // Each character is tested by itself, so signs, spaces and digits of other scripts are
            // refused.
            const ushort c = value.at(k).unicode();
            if (c < '0' || c > '9') {
                return {};
            }
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    // QDate checks the calendar itself: 2021-02-30 gives an invalid date.
    return QDate(parts[0], parts[1], parts[2]);
}

// A bare date becomes midnight UTC, and a time without an offset is read as UTC and not in the
// device's zone, so a card reads the same everywhere. setTimeSpec() keeps the clock time: 10:15
// local becomes 10:15 UTC.
QDateTime fhirDateTime(const QString &value)
{
    if (value.size() == 10) {
        const QDate date = fhirDate(value);
        return date.isValid() ? QDateTime(date, QTime(0, 0), Qt::UTC) : QDateTime();
    }
    QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
    if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) {
        dt.setTimeSpec(Qt::UTC);
    }
    return dt;
}

// Only the first name entry is used. Given names "Anna" and "Maria" with the family name "Berg"
// make "Anna Maria Berg"; the free text is read only when given and family names are both empty.
QString holderName(const Json &patient)
{
    const Json name = patient["name"].at(0);
    QStringList parts;
    for (Json given = name["given"].first(); given.isValid(); given = given.next()) {
        const QString part = given.toString().simplified();
        if (!part.isEmpty()) {
            parts.append(part);
        }
    }
    const QString family = name["family"].toString().simplified();
    if (!family.isEmpty()) {
        parts.append(family);
    }
    if (parts.isEmpty()) {
        return name["text"].toString().simplified();
    }
    return parts.join(QLatin1Char(' '));
}

// The coding of the preferred system, else the first.
Json coding(const Json &concept, const char *system)
{
    // The fallback may be a coding of another system, so callers that look the code up in a table
    // compare the system first.
    const Json codings = concept["coding"];
    for (Json c = codings.first(); c.isValid(); c = c.next()) {
        if (c["system"].equals(system)) {
            return c;
        }
    }
    return codings.at(0);
}

// What readCard() collects from the bundle. covid records the COVID-19 type of the card itself,
// which names the disease where the vaccine or test code is not in the tables.
struct Card
{
    Json patient;
    QVector<Json> immunizations;
    QVector<Json> observations;
    bool covid = false;
};

// True only for a health card whose FHIR bundle has 1 to 64 entries, among them a patient and at
// least one immunization or observation. Other resources are passed over. On false the card may be
// partly filled and is not to be used.
bool readCard(const Json &payload, Card &card)
{
    const Json vc = payload["vc"];
    bool healthCard = false;
    for (Json type = vc["type"].first(); type.isValid(); type = type.next()) {
        // A match is kept while the loop goes on, because the types may come in any order and both
        // flags are needed.
        healthCard = healthCard || type.equals("https://smarthealth.cards#health-card");
        card.covid = card.covid || type.equals("https://smarthealth.cards#covid19");
    }
    const Json bundle = vc["credentialSubject"]["fhirBundle"];
    if (!healthCard || !bundle["resourceType"].equals("Bundle")) {
        return false;
    }
    const Json entries = bundle["entry"];
    if (entries.size() == 0 || entries.size() > maxEntries) {
        return false;
    }
    for (Json entry = entries.first(); entry.isValid(); entry = entry.next()) {
        const Json resource = entry["resource"];
        const Json type = resource["resourceType"];
        // The first patient stays; a second one does not replace it.
        if (type.equals("Patient") && !card.patient.isValid()) {
            card.patient = resource;
        } else if (type.equals("Immunization")) {
            card.immunizations.append(resource);
        } else if (type.equals("Observation")) {
            card.observations.append(resource);
        }
    }
    return card.patient.isValid() && (!card.immunizations.isEmpty() || !card.observations.isEmpty());
}

// Doses count only when given: "entered-in-error" and "not-done" entries are not doses.
void fillVaccination(OrvoCertificateData &d, const Card &card)
{
    d.type = OrvoHealthCertificate::Vaccination;
    Json latest;
    for (const Json &immunization : card.immunizations) {
        if (!immunization["status"].equals("completed")) {
            continue;
        }
        ++d.dose;
        const QDate date = fhirDate(immunization["occurrenceDateTime"].toString());
        // The first completed dose is taken even without a date, a dated one replaces it, and an
        // undated one never displaces another. Because of >=, the later entry wins on the same
        // day: no date, 2021-02-01, 2021-02-01 ends at the third.
        if (!latest.isValid() || (date.isValid() && (!d.date.isValid() || date >= d.date))) {
            latest = immunization;
            d.date = date;
        }
    }
    // Two doses are assumed for a code the table lacks; a known vaccine sets its own number, such
    // as 1 for CVX 212.
    d.seriesDoses = 2;
    const Json vaccineCode = coding(latest["vaccineCode"], cvxSystem);
    const QString code = vaccineCode["code"].toString().trimmed();
    // The system is tested too, since coding() may have fallen back to another one, in which the
    // same number means something else.
    const Vaccine *vaccine = vaccineCode["system"].equals(cvxSystem) ? findVaccine(code) : nullptr;
    if (vaccine) {
        d.vaccine = QLatin1String(vaccine->name);
        d.manufacturer = QLatin1String(vaccine->manufacturer);
        d.vaccineType = QLatin1String(vaccine->type);
        d.seriesDoses = vaccine->seriesDoses;
    } else {
        d.vaccine = code;
    }
    // Either a known vaccine code or the card's own type is enough; with neither the disease stays
    // unset instead of being assumed.
    if (vaccine || card.covid) {
        d.disease = QStringLiteral("COVID-19");
    }
}

// The latest result of the card is the test it shows.
void fillTest(OrvoCertificateData &d, const Card &card)
{
    d.type = OrvoHealthCertificate::Test;
    Json observation;
    for (const Json &candidate : card.observations) {
        const QDateTime time = fhirDateTime(candidate["effectiveDateTime"].toString());
        // The same rule as for vaccinations, but by date and time: an undated result never
        // displaces a chosen one, and at equal times the later entry wins.
        if (!observation.isValid() || (time.isValid() && (!d.sampleTime.isValid() || time >= d.sampleTime))) {
            observation = candidate;
            d.sampleTime = time;
        }
    }
    const Json testCode = coding(observation["code"], loincSystem);
    const QString code = testCode["code"].toString().trimmed();
    const LabTest *test = testCode["system"].equals(loincSystem) ? findLabTest(code) : nullptr;
    // A code outside the table is shown as it stands, and nucleicAcid is then false.
    d.testType = test ? QLatin1String(test->type) : code;
    d.nucleicAcid = test && test->nucleicAcid;
    d.testName = testCode["display"].toString().simplified();
    if (test || card.covid) {
        d.disease = QStringLiteral("COVID-19");
    }

    const Json value = coding(observation["valueCodeableConcept"], snomedSystem);
    const QString result = value["code"].toString();
    // SNOMED CT has two codes for each outcome here, "negative" and "not detected", "positive" and
    // "detected". Another result is kept as text, by its display or else its code.
    if (result == QLatin1String("260385009") || result == QLatin1String("260415000")) {
        d.result = OrvoTestCertificate::Negative;
    } else if (result == QLatin1String("10828004") || result == QLatin1String("260373001")) {
        d.result = OrvoTestCertificate::Positive;
    } else {
        const QString display = value["display"].toString().simplified();
        d.resultString = display.isEmpty() ? result : display;
    }
    d.testCenter = observation["performer"].at(0)["display"].toString().simplified();
}

// Seconds since 1970, maybe with a fraction, within years 1 to 9999.
QDateTime numericDate(const Json &value)
{
    // The NaN default lets a missing or non-numeric value fail isfinite(). The range is tested
    // before the cast because converting a double that does not fit qint64 is undefined. The
    // fraction is dropped: 1620992383.218 gives 1620992383.
    const double seconds = value.toDouble(std::nan(""));
    if (!std::isfinite(seconds) || seconds < -62135596800.0 || seconds > 253402300799.0) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

// With the signature check skipped the trust store is not asked at all. Without a name from it the
// host of the issuer's URL is shown, and the issuer text itself where it has no host.
QString issuerName(const QString &iss)
{
    // The directory's name comes with the signature check.
    const QString name = SignatureCheck::skipped() ? QString() : TrustStore::instance().issuerName(iss);
    if (!name.isEmpty()) {
        return name;
    }
    const QString host = QUrl(iss).host();
    return host.isEmpty() ? iss : host;
}

// Keys from several trust files add up: any one that verifies makes the signature valid.
OrvoHealthCertificate::SignatureValidation verify(const QString &iss, const QString &kid, bool es256,
                                                  const QByteArray &signedPart, const QByteArray &signature,
                                                  bool *chosen)
{
    const auto keys = TrustStore::instance().issuerKeys(TrustStore::Scheme::Shc, iss, kid);
    // No key for this issuer and key id means unknown, not invalid: nothing speaks against the
    // card, it just cannot be checked.
    if (keys.isEmpty()) {
        return OrvoHealthCertificate::UnknownSignature;
    }
    for (const auto &key : keys) {
        // With keys present, another algorithm than ES256 ends as invalid without a try. *chosen
        // is written only on success, so it tells of the very key that verified.
        if (es256 && Ecdsa::verifyES256(key->key, signedPart, signature)) {
            *chosen = key->chosen;
            return OrvoHealthCertificate::ValidSignature;
        }
    }
    return OrvoHealthCertificate::InvalidSignature;
}

// Reads a compact JWS, header.payload.signature. Encodings and header are checked before the
// payload is inflated, and the JSON must be a card before a record is made. The signature comes
// last and does not decide whether there is a record: a failed one still returns it, marked
// invalid, and join() relies on that mark.
QVariant decodeJws(const QByteArray &jws, const QByteArray &raw)
{
    const QList<QByteArray> parts = jws.split('.');
    if (parts.size() != 3 || parts[0].size() > maxHeaderSize) {
        return {};
    }
    QByteArray headerJson;
    QByteArray compressed;
    QByteArray signature;
    JsonReader headerReader;
    // The 64 bytes are the fixed size of an ES256 signature, two numbers of 32 bytes each. "zip"
    // must be DEF because the payload is always inflated below, with no attempt to read it as
    // plain JSON.
    if (!Jose::base64UrlDecode(parts[0], headerJson) || !Jose::base64UrlDecode(parts[1], compressed)
        || !Jose::base64UrlDecode(parts[2], signature) || signature.size() != 64
        || !headerReader.read(headerJson, 2, 16) || !headerReader.root()["zip"].equals("DEF")) {
        return {};
    }
    const Json header = headerReader.root();
    QByteArray json;
    JsonReader reader;
    if (!Inflate::decompress(compressed, json, Inflate::Framing::Raw, maxInflatedSize)
        || !reader.read(json, maxJsonDepth, maxJsonValues)) {
        return {};
    }
    const Json payload = reader.root();
    Card card;
    const QString iss = payload["iss"].toString();
    // The issuer is required because both the shown name and the search for keys start from it.
    if (iss.isEmpty() || !readCard(payload, card)) {
        return {};
    }

    std::unique_ptr<OrvoCertificateData> d(new OrvoCertificateData);
    d->scheme = OrvoCertificateData::Shc;
    // Immunizations go first: a card with both kinds is shown as a vaccination, and its
    // observations are not read.
    if (!card.immunizations.isEmpty()) {
        fillVaccination(*d, card);
    } else {
        fillTest(*d, card);
    }
    d->name = holderName(card.patient);
    d->dateOfBirth = fhirDate(card.patient["birthDate"].toString());
    d->dateOfBirthText = card.patient["birthDate"].toString().trimmed();
    d->certificateIssuer = issuerName(iss);
    d->certificateIssueDate = numericDate(payload["nbf"]);
    d->certificateExpiryDate = numericDate(payload["exp"]);
    // The signature covers the encoded text of header and payload, so that text is cut from the
    // original bytes and not built anew. Parts of 100 and 500 characters give the first 601 bytes,
    // the dot included.
    d->signatureState = SignatureCheck::skipped()
        ? OrvoHealthCertificate::PendingSignature
        : verify(iss, header["kid"].toString(), header["alg"].equals("ES256"),
                 jws.left(parts[0].size() + 1 + parts[1].size()), signature, &d->signerChosen);
    // Until the signature verifies, the issuer is only what the card says of itself, so no signer
    // is named in the other states.
    if (d->signatureState == OrvoHealthCertificate::ValidSignature) {
        d->signerName = d->certificateIssuer;
    }
    d->rawData = raw;
    return OrvoCertificateData::toVariant(d.release());
}

// Every character is two digits: its code minus 45. The record keeps the
// single form, so a joined card shows as one code; raw is that form when the
// caller has it already.
QVariant decodeDigits(const QByteArray &digits, const QByteArray &raw = {})
{
    // The length is checked before the buffer is allocated; 32768 digits make the 16384 characters
    // a JWS may have.
    if (digits.isEmpty() || digits.size() % 2 != 0 || digits.size() > 2 * maxJwsSize) {
        return {};
    }
    QByteArray jws(digits.size() / 2, Qt::Uninitialized);
    const char *in = digits.constData();
    char *out = jws.data();
    for (int i = 0; i < jws.size(); ++i, in += 2) {
        // The subtraction is unsigned, so a character below '0' turns into a huge number and a > 9
        // catches both sides. 77 is the highest pair because 77 + 45 is 122, the letter z. The
        // digits 567629 give 101, 121 and 74, which is "eyJ", the usual start of a JWS.
        const unsigned a = static_cast<unsigned char>(in[0]) - '0';
        const unsigned b = static_cast<unsigned char>(in[1]) - '0';
        const unsigned value = a * 10 + b;
        if (a > 9 || b > 9 || value > 77) {
            return {};
        }
        out[i] = char(value + 45);
    }
    return decodeJws(jws, raw.isNull() ? "shc:/" + digits : raw);
}

// index counts from 1 and is at most total once readChunk() has accepted it. Equality includes the
// digits, because chunks of different cards can share both numbers.
struct Chunk
{
    int index = 0;
    int total = 0;
    QByteArray digits;
    bool operator==(const Chunk &other) const
    {
        return index == other.index && total == other.total && digits == other.digits;
    }
};

// One or two characters without a leading zero: "7" and "16" pass, "0", "07" and "100" do not.
// value may have been written even when the result is false.
bool positiveNumber(const QByteArray &text, int &value)
{
    if (text.isEmpty() || text.size() > 2 || text.at(0) == '0') {
        return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0;
}

// "C/N/digits" after the prefix.
bool readChunk(const QByteArray &body, Chunk &chunk)
{
    const int first = body.indexOf('/');
    const int second = first < 0 ? -1 : body.indexOf('/', first + 1);
    // The limits 1 <= index <= total <= 16 let the callers make a list of total positions and use
    // index - 1 in it without further checks.
    if (second < 0 || !positiveNumber(body.left(first), chunk.index)
        || !positiveNumber(body.mid(first + 1, second - first - 1), chunk.total) || chunk.index > chunk.total
        || chunk.total > maxChunks) {
        return false;
    }
    // The rest is not tested for digits here; decodeDigits() refuses other characters once the
    // chunks are joined.
    chunk.digits = body.mid(second + 1);
    return !chunk.digits.isEmpty();
}

// Tries the chunks of one card size N in order: candidates[i] are the chunks
// for position i + 1, the most likely first. Chunks of two cards may be mixed,
// so a join counts only if it decodes and does not fail a trusted key.
QVariant join(const QVector<QVector<const Chunk *>> &candidates, QVector<int> *picked)
{
    // at[i] is the candidate picked for position i. Each list must hold at least one entry, which
    // both callers make sure of, since the first attempt reads entry 0 everywhere.
    QVector<int> at(candidates.size(), 0);
    for (int attempt = 0; attempt < maxJoinAttempts; ++attempt) {
        QByteArray digits;
        for (int i = 0; i < candidates.size(); ++i) {
            digits += candidates[i][at[i]]->digits;
        }
        const QVariant card = decodeDigits(digits);
        const OrvoCertificateData *data = OrvoCertificateData::of(card);
        // Only an invalid signature is turned down. With no key for the issuer, or with the check
        // skipped, the first join that decodes is taken.
        if (data && data->signatureState != OrvoHealthCertificate::InvalidSignature) {
            if (picked) {
                *picked = at;
            }
            return card;
        }
        // Counts like an odometer, the last position fastest: with one candidate for the first
        // position and two for each of the others, the picks are 000, 001, 010, 011. i falls below
        // 0 when every combination has been tried.
        int i = candidates.size() - 1;
        for (; i >= 0; --i) {
            if (++at[i] < candidates[i].size()) {
                break;
            }
            at[i] = 0;
        }
        if (i < 0) {
            break;
        }
    }
    return {};
}

// The chunks seen in this run, oldest first; never written anywhere.
class ChunkMemory
{
public:
    // Remembers the chunk and tries to complete a card with it; the result is invalid while a
    // position is empty or no join is accepted. The lock is held through the join as well, because
    // the candidates point into m_chunks.
    QVariant add(const Chunk &chunk)
    {
        QMutexLocker lock(&m_mutex);
        // A code scanned twice is stored once, so it takes no second place, but the join is still
        // tried.
        if (std::find(m_chunks.begin(), m_chunks.end(), chunk) == m_chunks.end()) {
            m_chunks.push_back(chunk);
            // The oldest chunks go first. The new one is at the back and so is never dropped here.
            while (m_chunks.size() > maxRememberedChunks) {
                m_chunks.pop_front();
            }
        }
        QVector<QVector<const Chunk *>> candidates(chunk.total);
        QVector<QVector<std::size_t>> positions(chunk.total);
        // Runs from the newest to the oldest, so the chunks scanned last are tried first. The
        // decrement inside the condition lets the unsigned index reach 0 without wrapping.
        for (std::size_t i = m_chunks.size(); i-- > 0;) {
            const Chunk &c = m_chunks[i];
            // At the new chunk's own position only that chunk is allowed. So a card returned here
            // always contains the code just scanned, and not an older card whose chunks are still
            // in memory.
            if (c.total != chunk.total || (c.index == chunk.index && !(c == chunk))) {
                continue;
            }
            candidates[c.index - 1].append(&c);
            // Grows in step with candidates, so that a pick can be traced back to its place in
            // m_chunks.
            positions[c.index - 1].append(i);
        }
        for (const auto &list : candidates) {
            if (list.isEmpty()) {
                return {};
            }
        }
        QVector<int> picked;
        const QVariant card = join(candidates, &picked);
        // Only the chunks of the returned card leave the memory. Those of other cards stay, and
        // after a failed join everything stays for the next scan.
        if (card.isValid()) {
            QVector<std::size_t> used;
            for (int i = 0; i < picked.size(); ++i) {
                used.append(positions[i][picked[i]]);
            }
            // Erasing from the highest position down keeps the lower ones right: for 1 and 4,
            // erasing 1 first would move the other chunk to 3. The pointers in candidates are not
            // valid after this and are no longer used.
            std::sort(used.begin(), used.end(), std::greater<std::size_t>());
            for (const std::size_t i : used) {
                m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        return card;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_chunks.clear();
    }

private:
    QMutex m_mutex;
    std::deque<Chunk> m_chunks;
};

ChunkMemory &chunkMemory()
{
    // Created on first use, which C++ makes safe for concurrent callers. decode() and
    // forgetChunks() share this one memory for the whole run.
    static ChunkMemory memory;
    return memory;
}

bool hasPrefix(const QByteArray &text)
{
    // The prefix matches in either case, and at least one character must follow it.
    return text.size() > 5 && qstrnicmp(text.constData(), "shc:/", 5) == 0;
}

// A text of one chunk a line, all of one card: joined here, without the memory.
QVariant decodeChunkLines(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    QVector<Chunk> chunks;
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty()) {
            continue;
        }
        Chunk chunk;
        // One line that is no chunk, or one of another total, refuses the whole text. The list
        // stops at 32 different chunks, two for each of 16 positions.
        if (!hasPrefix(trimmed) || !readChunk(trimmed.mid(5), chunk) || chunks.size() >= maxChunks * 2
            || (!chunks.isEmpty() && chunk.total != chunks.first().total)) {
            return {};
        }
        if (!chunks.contains(chunk)) {
            chunks.append(chunk);
        }
    }
    if (chunks.isEmpty()) {
        return {};
    }
    // The pointers are taken only when the list is complete, because an append may move the
    // elements of a QVector.
    QVector<QVector<const Chunk *>> candidates(chunks.first().total);
    for (const Chunk &chunk : chunks) {
        candidates[chunk.index - 1].append(&chunk);
    }
    for (const auto &list : candidates) {
        if (list.isEmpty()) {
            return {};
        }
    }
    return join(candidates, nullptr);
}
} // namespace

// Picks the way by the shape of the text: digits alone are one card, several lines are joined on
// the spot, and a single chunk goes to the memory. An invalid result stands both for a refused
// text and for a chunk that was stored but completes no card yet.
QVariant ShcDecoder::decode(const QByteArray &payload)
{
    if (!hasPrefix(payload)) {
        return {};
    }
    // All digits: a single card, the usual case.
    int end = 5;
    while (end < payload.size() && payload.at(end) >= '0' && payload.at(end) <= '9') {
        ++end;
    }
    if (end == payload.size()) {
        // With the lower-case prefix the payload already is the single form and is kept as the raw
        // data. With another spelling raw is left out, so decodeDigits() builds that form with
        // "shc:/".
        return payload.startsWith("shc:/") ? decodeDigits(payload.mid(5), payload) : decodeDigits(payload.mid(5));
    }
    if (payload.indexOf('\n', end) >= 0) {
        return decodeChunkLines(payload);
    }
    Chunk chunk;
    if (!readChunk(payload.mid(5), chunk)) {
        return {};
    }
    // A chunk 1/1 is a whole card, so it is decoded at once and never enters the memory.
    return chunk.total == 1 ? decodeDigits(chunk.digits) : chunkMemory().add(chunk);
}

void ShcDecoder::forgetChunks()
{
    chunkMemory().clear();
}
