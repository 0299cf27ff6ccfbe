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
#include <QVarLengthArray>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/unzip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>

// Turns a "B64:" payload, a base64 zip with a certificate.json inside, into a certificate object
// for display and judges its Linked Data proof. DivocDecoder::decode unpacks and parses the JSON,
// fills the display fields, then hands the same JSON to verifyProof, which canonicalises it,
// checks the signature and passes the canonical N-Quads to signedValues. There SignedGraph reads
// them back as triples, and the displayed values are looked up among them. A matching signature is
// therefore not enough: a value the graph lacks or cannot tell from another turns the verdict into
// UnknownSignature. Parsing failures give an empty QVariant, while signature problems still give a
// certificate carrying that state.
Q_LOGGING_CATEGORY(lcDivoc, "sanivo.healthcertificate.divoc")

namespace {
// The entry count a wallet pass may have; a credential is a few KiB, so more inflated is a bomb.
constexpr int maxZipEntries = 1000;
// Used twice in certificateJson: against the size the zip directory states and against the number
// of bytes really read.
constexpr int maxCredentialSize = 64 * 1024;

// Must be the first entry of the credential's @context; verifyProof refuses to judge the signature
// otherwise.
const QString credentialsContext = QStringLiteral("https://www.w3.org/2018/credentials/v1");
// The terms here keep their angle brackets because they are compared byte for byte with slices of
// N-Quads lines, where IRIs are written that way.
constexpr std::string_view rdfType = "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type>";
constexpr std::string_view credentialType = "<https://www.w3.org/2018/credentials#VerifiableCredential>";
constexpr std::string_view subjectPredicate = "<https://www.w3.org/2018/credentials#credentialSubject>";
constexpr std::string_view evidencePredicate = "<https://www.w3.org/2018/credentials#evidence>";
constexpr std::string_view issuerPredicate = "<https://www.w3.org/2018/credentials#issuer>";
constexpr std::string_view issuanceDatePredicate = "<https://www.w3.org/2018/credentials#issuanceDate>";
// What the displayed keys expand to in every pinned DIVOC context. Several keys share one term:
// "vaccine", "batch", "manufacturer" and "certificateId" are all schema:id.
constexpr std::string_view vaccinationType = "<https://schema.org/ProofOfVaccinationCredential>";
constexpr std::string_view testType = "<https://schema.org/ProofOfTestCredential>";
constexpr std::string_view idPredicate = "<https://schema.org/id>";
constexpr std::string_view namePredicate = "<https://schema.org/name>";
constexpr std::string_view datePredicate = "<https://schema.org/date>";
constexpr std::string_view dateTimePredicate = "<https://schema.org/dateTime>";
constexpr std::string_view dosePredicate = "<https://schema.org/doseValue>";
constexpr std::string_view nationalityPredicate = "<https://schema.org/nationality>";
constexpr std::string_view facilityPredicate = "<vac:Facility>";
constexpr std::string_view addressPredicate = "<https://schema.org/PostalAddress>";
constexpr std::string_view countryPredicate = "<https://schema.org/addressCountry>";

// Returns the bytes of certificate.json, or an empty array when the zip does not open, the entry
// is absent or too large, or reading it fails. The caller gets no reason, just the empty array.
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
    // The order matters: setCurrentFile selects the entry that getCurrentFileInfo then describes
    // and that QuaZipFile opens below. The name is matched case-sensitively.
    if (zip.getEntriesCount() <= maxZipEntries
        && zip.setCurrentFile(QStringLiteral("certificate.json"), QuaZip::csSensitive) && zip.getCurrentFileInfo(&info)
        && info.uncompressedSize <= quint64(maxCredentialSize)) {
        QuaZipFile file(&zip);
        if (file.open(QIODevice::ReadOnly)) {
            // The size in the directory is only a claim: the read is capped as well.
            json = file.read(maxCredentialSize + 1);
            // Asking for one byte more than the limit shows an oversized entry: 65536 bytes pass,
            // while 65537 make json.size() exceed the limit and the content is dropped. The
            // atEnd() test also drops an entry that was read only in part.
            if (json.size() > maxCredentialSize || !file.atEnd()) {
                json.clear();
            }
            // The CRC-32 is checked when an entry read to its end is closed.
            file.close();
            // The error has to be asked for after close(), since that is the step that reports a
            // checksum mismatch.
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
    // JSON-LD allows a single value in place of a one-element array, so a scalar is wrapped.
    // Entries that are not strings are skipped, which can make the result shorter than the array;
    // verifyProof relies on that difference to notice inline contexts.
    const QJsonArray array = value.isArray() ? value.toArray() : QJsonArray { value };
    for (const QJsonValue &item : array) {
        if (item.isString()) {
            out.append(item.toString());
        }
    }
    return out;
}

// Missing keys and values that are not strings come out empty, as do blank ones. Runs of white
// space collapse to one space.
QString text(const QJsonObject &object, const char *key)
{
    const QString value = object.value(QLatin1String(key)).toString().simplified();
    // DIVOC fills unknown values with a dash.
    return value == QLatin1String("-") ? QString() : value;
}

// Reads a small count given as a JSON number or as a string. Zero means unknown, and it also
// stands for anything unparsable or outside 0 to 100: "2" gives 2, "150" and "two" give 0.
int number(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // The range is tested before the cast because converting a double that does not fit into
        // an int is undefined behaviour. Fractions are cut off, so 2.7 becomes 2.
        return d >= 0 && d <= 100 ? int(d) : 0;
    }
    const int n = value.toString().trimmed().toInt();
    return n >= 0 && n <= 100 ? n : 0;
}

// Missing levels on the way to facility.address.addressCountry act as empty objects, so the lookup
// ends in an empty code instead of failing.
QString country(const QJsonObject &evidence)
{
    const QString code
        = text(evidence.value(QLatin1String("facility")).toObject().value(QLatin1String("address")).toObject(),
               "addressCountry")
              .toUpper();
    // "IN", "IND" and "IDN" all occur.
    const QString alpha2 = CountryCodes::toAlpha2(code);
    // A conversion result that is not two characters long is dropped, so the country is either a
    // two-letter code or empty.
    return alpha2.size() == 2 ? alpha2 : QString();
}

// The issuer may be a plain string or an object with an id. The key lookup, the coverage check and
// the displayed issuer all go through here, so they cannot disagree on which form was meant.
QString issuerOf(const QJsonObject &credential)
{
    const QJsonValue issuer = credential.value(QLatin1String("issuer"));
    return issuer.isObject() ? issuer.toObject().value(QLatin1String("id")).toString() : issuer.toString();
}

// Keys read here also need a row in signedValues (vaccinationFields or the common rows); without
// one the value would be displayed under a valid signature that was never compared with it. The
// disease is a constant, so it needs no row.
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

// As with fillVaccination, what is read here has its counterpart in the testFields rows of
// signedValues.
void fillTest(OrvoCertificateData &d, const QJsonObject &evidence)
{
    d.type = OrvoHealthCertificate::Test;
    d.sampleTime = IsoDate::dateTime(evidence.value(QLatin1String("sampleCollectionTimestamp")).toString());
    d.testType = text(evidence, "testType");
    d.testName = text(evidence, "testName");
    // Derived from the free text of the test type: "RT-PCR" sets it, a rapid antigen test does
    // not.
    d.nucleicAcid = d.testType.contains(QLatin1String("PCR"), Qt::CaseInsensitive)
        || d.testType.contains(QLatin1String("NAAT"), Qt::CaseInsensitive);
    const QString result = text(evidence, "result");
    if (result.compare(QLatin1String("Negative"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Negative;
    } else if (result.compare(QLatin1String("Positive"), Qt::CaseInsensitive) == 0) {
        d.result = OrvoTestCertificate::Positive;
    } else {
        // Wording other than the two known results is kept as text, so that it can be displayed
        // without being read as positive or negative.
        d.resultString = result;
    }
    d.testCenter = text(evidence.value(QLatin1String("facility")).toObject(), "name");
    const QString disease = text(evidence, "disease");
    d.disease = disease.isEmpty() ? QStringLiteral("COVID-19") : disease;
}

using Validation = OrvoHealthCertificate::SignatureValidation;

// For proofs that cannot be judged, or that match but do not cover what is displayed. The reason
// goes to the log alone; the caller sees just the state.
Validation unknown(const QString &why)
{
    qCInfo(lcDivoc, "DIVOC signature not checked: %s", qUtf8Printable(why));
    return OrvoHealthCertificate::UnknownSignature;
}

// Reserved for a proof that was judged and failed: a malformed JWS, a header that does not fit the
// proof type, or a signature that matches none of the keys found.
Validation invalid(const QString &why)
{
    qCInfo(lcDivoc, "DIVOC signature invalid: %s", qUtf8Printable(why));
    return OrvoHealthCertificate::InvalidSignature;
}

using Objects = QVarLengthArray<std::string_view, 8>;

// Compares whole terms, including brackets, quotes and datatype, so a shared prefix is no match.
bool contains(const Objects &objects, std::string_view object)
{
    return std::find(objects.cbegin(), objects.cend(), object) != objects.cend();
}

// The canonical credential read back as triples: what the signature covers. Views into the N-Quads.
class SignedGraph
{
public:
    // Splits each line at its first two spaces, since subject and predicate contain none while a
    // literal object may. For <a> <b> "c" . the spaces are at 3 and 7 and the line has 13
    // characters, so the object is the 13 - 7 - 3 = 3 characters from position 8: "c" with its
    // quotes.
    explicit SignedGraph(const QByteArray &nquads)
        : m_nquads(nquads)
    {
        std::string_view rest(m_nquads.constData(), size_t(m_nquads.size()));
        while (!rest.empty()) {
            const size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // The last line may lack a newline; rest then becomes empty and the loop ends.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const size_t s = line.find(' ');
            const size_t p = s == std::string_view::npos ? s : line.find(' ', s + 1);
            // Skips lines that are not statements. Requiring p + 4 characters leaves at least one
            // for the object before the closing " .", so stored objects are never empty and node()
            // may call front() on them.
            if (p == std::string_view::npos || line.size() < p + 4 || line.substr(line.size() - 2) != " .") {
                continue;
            }
            const Triple triple { line.substr(0, s), line.substr(s + 1, p - s - 1),
                                  line.substr(p + 1, line.size() - p - 3) };
            // Remembers which nodes are typed as a credential, so that credential() can find the
            // root without knowing its id.
            if (triple.predicate == rdfType && triple.object == credentialType) {
                m_credentials.append(triple.subject);
            }
            m_triples.append(triple);
        }
    }

    // The root is usable only when it is unique. With none or several the view is empty, objects()
    // then finds nothing for it, and signedValues stops at its issuer check.
    std::string_view credential() const
    {
        return m_credentials.size() == 1 ? m_credentials.first() : std::string_view();
    }

    Objects objects(std::string_view node, std::string_view predicate) const
    {
        Objects out;
        for (const Triple &triple : m_triples) {
            // An empty node stands for a link that was not found. It matches nothing here, so
            // lookups can be chained, as from facility to address, without a test after each step.
            if (!node.empty() && triple.subject == node && triple.predicate == predicate) {
                out.append(triple.object);
            }
        }
        return out;
    }

    // The one node a predicate links to: nothing when there is none (a relative id drops out) or several.
    std::string_view node(std::string_view from, std::string_view predicate) const
    {
        const Objects targets = objects(from, predicate);
        // A target must be an IRI or a blank node. A literal starts with a quote and cannot be
        // followed further.
        return targets.size() == 1 && (targets.first().front() == '<' || targets.first().substr(0, 2) == "_:")
            ? targets.first()
            : std::string_view();
    }

private:
    struct Triple
    {
        std::string_view subject;
        std::string_view predicate;
        std::string_view object;
    };
    // Owns the bytes that the stored views point into, and is declared first so that it is ready
    // before the constructor body slices it. Views handed out by this class must not outlive the
    // object.
    const QByteArray m_nquads;
    QVarLengthArray<Triple, 64> m_triples;
    QVarLengthArray<std::string_view, 1> m_credentials;
};

// A literal's text between its quotes; dates and the words compared here have nothing escaped.
QString literalText(std::string_view object)
{
    // The last quote closes the literal, because a datatype IRI or language tag after it holds
    // none. "2021-03-01"^^<...> gives 2021-03-01; an IRI, a blank node or a lone quote gives a
    // null string.
    const size_t end = object.rfind('"');
    return !object.empty() && object.front() == '"' && end != std::string_view::npos && end > 0
        ? QString::fromUtf8(object.data() + 1, int(end - 1))
        : QString();
}

// Borrows the bytes without copying, so the array has to stay alive as long as the view. Callers
// keep it in a named variable for that reason.
std::string_view view(const QByteArray &bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

// Whether a JSON string or integer stands among the objects as the literal it becomes
// (a string may carry the datatype its term gives it).
bool holds(const Objects &objects, const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Fractions have no integer literal and count as not covered. Below 1e15 a double holds
        // whole numbers exactly, so the digits written next are the true ones.
        if (d != std::floor(d) || std::abs(d) >= 1e15) {
            return false;
        }
        const QByteArray integer
            = '"' + QByteArray::number(qint64(d)) + "\"^^<http://www.w3.org/2001/XMLSchema#integer>";
        return contains(objects, view(integer));
    }
    const QByteArray literal = JsonLd::quotedLiteral(value.toString());
    return std::any_of(objects.cbegin(), objects.cend(), [&](std::string_view object) {
        // After the literal only a datatype may follow. One with a language tag does not match.
        return object == view(literal)
            || (object.substr(0, size_t(literal.size())) == view(literal)
                && object.substr(size_t(literal.size()), 2) == "^^");
    });
}

// Mirrors text(): blank strings and the dash are not displayed, so they need no signature. Zero
// still counts as a value here.
bool shown(const QJsonValue &value)
{
    const QString string = value.toString().simplified();
    return value.isDouble() || (value.isString() && !string.isEmpty() && string != QLatin1String("-"));
}

// Accepts the same two words, in any case, that fillTest turns into a result.
bool isResult(const QString &value)
{
    const QString word = value.simplified();
    return word.compare(QLatin1String("Positive"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("Negative"), Qt::CaseInsensitive) == 0;
}

// Wider than the test in fillTest, which looks for PCR and NAAT alone: antigen matters here
// because a swap could pass one method off as the other.
bool namesTestMethod(const QString &value)
{
    return value.contains(QLatin1String("PCR"), Qt::CaseInsensitive)
        || value.contains(QLatin1String("NAAT"), Qt::CaseInsensitive)
        || value.contains(QLatin1String("antigen"), Qt::CaseInsensitive);
}

// The vaccination date shares schema:date with the validity dates: it is told apart only as the one
// value with a time of day (as issuers write it), or when all of them fall on its day.
bool datePinned(const Objects &objects, const QString &date)
{
    // Counts the values with a time of day. Given 2021-03-01T10:00:00Z, 2021-03-01 and 2022-03-01,
    // the first is accepted as the vaccination date because it alone has a time; 2022-03-01 is
    // refused, having no time and not sharing its day with the others.
    int timed = 0;
    bool sameDay = true;
    for (std::string_view object : objects) {
        const QString text = literalText(object);
        timed += text.contains(QLatin1Char('T')) ? 1 : 0;
        sameDay = sameDay && text.left(10) == date.left(10);
    }
    // The second case relies on signedValues having already found the date in the graph: if it has
    // a time and just one value there does, it is that value.
    return sameDay || (timed == 1 && date.contains(QLatin1Char('T')));
}

// The contexts give several displayed keys one term (vaccine, batch, manufacturer and certificate id
// are all schema:id; dose and total both schema:doseValue), so the signed graph holds their values
// but not which key had which. Each displayed value must stand in the graph under its node and term,
// and values that could have traded keys must sit where a genuine issuer puts them.
Validation signedValues(const QByteArray &nquads, const QJsonObject &credential, bool vaccination)
{
    // Views taken from the graph are used until the end of the function, so it has to live that
    // long. From here on, what the graph says decides, and the JSON supplies just the values to be
    // confirmed.
    const SignedGraph graph(nquads);
    const std::string_view root = graph.credential();
    // The issuer decides which keys count, so it must be signed too; a relative IRI would drop out.
    const QByteArray issuer = '<' + issuerOf(credential).toUtf8() + '>';
    // Also the point where a graph without a single credential node ends, as root is then empty
    // and has no issuer.
    if (!contains(graph.objects(root, issuerPredicate), view(issuer))) {
        return unknown(QStringLiteral("the signature does not cover the issuer"));
    }
    // The kind was chosen by the caller from the JSON type names; this ties that choice to the
    // signed type.
    if (!contains(graph.objects(root, rdfType), vaccination ? vaccinationType : testType)) {
        return unknown(QStringLiteral("the signature does not cover the kind of certificate"));
    }
    const std::string_view subject = graph.node(root, subjectPredicate);
    if (subject.empty()) {
        return unknown(QStringLiteral(
            "the signature does not cover the holder: the subject's id is not absolute, so its fields drop out"));
    }
    // Entries that share an id are one node, so values could be spread over them unseen: one entry only.
    const QJsonValue evidenceValue = credential.value(QLatin1String("evidence"));
    // Two counts are needed. The graph count catches further evidence links however the JSON
    // spelled them; the array count catches entries that merged into one node or left no link.
    if (graph.objects(root, evidencePredicate).size() > 1
        || (evidenceValue.isArray() && evidenceValue.toArray().size() != 1)) {
        return unknown(QStringLiteral("the signed form holds several evidences, and which one is shown is not signed"));
    }
    const std::string_view evidence = graph.node(root, evidencePredicate);
    if (evidence.empty()) {
        return unknown(QStringLiteral(
            "the signature does not cover the evidence: its id is not absolute, so its fields drop out"));
    }
    // Either node may be empty, which is no error by itself. A country or test centre that is
    // displayed then finds no match and is reported as not covered, while an absent one is passed
    // over.
    const std::string_view facility = graph.node(evidence, facilityPredicate);
    const std::string_view address = graph.node(facility, addressPredicate);

    const QJsonObject subjectJson = credential.value(QLatin1String("credentialSubject")).toObject();
    const QJsonObject evidenceJson
        = evidenceValue.isArray() ? evidenceValue.toArray().at(0).toObject() : evidenceValue.toObject();
    const QJsonObject facilityJson = evidenceJson.value(QLatin1String("facility")).toObject();
    const QJsonObject addressJson = facilityJson.value(QLatin1String("address")).toObject();

    // One displayed value: where it stands in the JSON, the node and term under which the graph
    // must hold it, and the words for the log. The object pointers refer to locals of this
    // function.
    struct Shown
    {
        const QJsonObject *object;
        const char *key;
        std::string_view node;
        std::string_view predicate;
        const char *what;
    };
    const Shown common[] = {
        { &credential, "issuanceDate", root, issuanceDatePredicate, "issue date" },
        { &subjectJson, "name", subject, namePredicate, "holder's name" },
        { &subjectJson, "dob", subject, datePredicate, "holder's date of birth" },
        { &subjectJson, "nationality", subject, nationalityPredicate, "holder's nationality" },
        { &evidenceJson, "certificateId", evidence, idPredicate, "certificate id" },
        { &addressJson, "addressCountry", address, countryPredicate, "country" },
    };
    const Shown vaccinationFields[] = {
        { &evidenceJson, "date", evidence, datePredicate, "vaccination date" },
        { &evidenceJson, "dose", evidence, dosePredicate, "dose" },
        { &evidenceJson, "totalDoses", evidence, dosePredicate, "total doses" },
        { &evidenceJson, "vaccine", evidence, idPredicate, "vaccine" },
        { &evidenceJson, "manufacturer", evidence, idPredicate, "manufacturer" },
        { &evidenceJson, "batch", evidence, idPredicate, "batch" },
    };
    const Shown testFields[] = {
        { &evidenceJson, "sampleCollectionTimestamp", evidence, dateTimePredicate, "sample time" },
        { &evidenceJson, "testType", evidence, idPredicate, "test type" },
        { &evidenceJson, "testName", evidence, namePredicate, "test name" },
        { &evidenceJson, "result", evidence, idPredicate, "result" },
        { &evidenceJson, "disease", evidence, idPredicate, "disease" },
        { &facilityJson, "name", facility, namePredicate, "test centre" },
    };
    // Returns the description of the first displayed value that the graph lacks, or nullptr when
    // there is none. Values that are not displayed are passed over.
    auto uncovered = [&](const Shown *begin, const Shown *end) -> const char * {
        for (const Shown *field = begin; field != end; ++field) {
            const QJsonValue value = field->object->value(QLatin1String(field->key));
            if (shown(value) && !holds(graph.objects(field->node, field->predicate), value)) {
                return field->what;
            }
        }
        return nullptr;
    };
    const char *missing = uncovered(std::begin(common), std::end(common));
    if (!missing) {
        missing = vaccination ? uncovered(std::begin(vaccinationFields), std::end(vaccinationFields))
                              : uncovered(std::begin(testFields), std::end(testFields));
    }
    if (missing) {
        return unknown(QStringLiteral("the signature does not cover the %1").arg(QLatin1String(missing)));
    }

    const auto field = [&](const char *key) { return evidenceJson.value(QLatin1String(key)); };
    const Objects ids = graph.objects(evidence, idPredicate);
    if (vaccination) {
        // Read against the graph, not the two keys: any key that expands to the term (a full IRI too)
        // can hold a value. A single-dose vaccine's booster, "2 of 1", reads as a first of two swapped
        // would: only the reading that claims less, the dose the lowest value, is vouched for.
        int lowest = 0;
        int highest = 0;
        for (std::string_view object : graph.objects(evidence, dosePredicate)) {
            const int value = number(literalText(object));
            // The first value replaces the initial 0, and a later 0, meaning unknown, cannot lower
            // it. Values 0 and 2 therefore give a lowest of 2 in either order.
            lowest = lowest == 0 || (value > 0 && value < lowest) ? value : lowest;
            highest = qMax(highest, value);
        }
        const int dose = number(field("dose"));
        const int total = number(field("totalDoses"));
        // With 1 and 2 in the graph, "1 of 2" passes and "2 of 1" is refused. A completed "2 of 2"
        // leaves the single value 2, which is both lowest and highest. A count of 0 is unknown and
        // claims nothing, so it is not compared.
        if ((dose > 0 && dose != lowest) || (total > 0 && total != highest)) {
            return unknown(QStringLiteral("the signature does not tell the dose from the total doses"));
        }
        const QString date = field("date").toString();
        // A date that cannot be parsed is not displayed as one, so there is nothing to pin down.
        if (IsoDate::date(date).isValid() && !datePinned(graph.objects(evidence, datePredicate), date)) {
            return unknown(QStringLiteral("the signature does not tell the vaccination date from the validity dates"));
        }
        return OrvoHealthCertificate::ValidSignature;
    }
    const QDateTime sampled = IsoDate::dateTime(field("sampleCollectionTimestamp").toString());
    for (std::string_view object : graph.objects(evidence, dateTimePredicate)) {
        const QDateTime time = IsoDate::dateTime(literalText(object));
        // Sample and result time share schema:dateTime, and a sample is taken before its result.
        // With 09:00 and 15:00 in the graph, a sample time of 09:00 passes, while 15:00 finds the
        // earlier value and is refused.
        if (sampled.isValid() && time.isValid() && time < sampled) {
            return unknown(QStringLiteral("the signature does not tell the sample time from the result time"));
        }
    }
    const QByteArray result = JsonLd::quotedLiteral(field("result").toString());
    const QByteArray method = JsonLd::quotedLiteral(field("testType").toString());
    for (std::string_view object : ids) {
        // If another identifier also reads as a result, the two could have traded keys. With
        // "Negative" and "Positive" both in the graph, neither can be vouched for, whichever one
        // the JSON calls the result.
        if (object != view(result) && isResult(literalText(object))) {
            return unknown(QStringLiteral("the signature does not tell the result from the other identifiers"));
        }
        // The same reasoning for the method: "RT-PCR" as test type is refused when another
        // identifier mentions an antigen test.
        if (object != view(method) && namesTestMethod(literalText(object))) {
            return unknown(QStringLiteral("the signature does not tell the test type from the other identifiers"));
        }
    }
    return OrvoHealthCertificate::ValidSignature;
}

// The Linked Data proof: a detached JWS over SHA-256 of the canonical proof options, then of the
// canonical credential. Only what that canonical form holds is vouched for.
Validation verifyProof(const QJsonObject &document, bool vaccination, bool *chosen)
{
    const QJsonValue contextValue = document.value(QLatin1String("@context"));
    const QStringList contexts = strings(contextValue);
    // strings() drops inline context objects, so the size comparison exposes them: one string plus
    // one object gives 1 against 2. An inline context could redefine the terms on which the
    // predicates above depend.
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
    // The proof type fixes the algorithm, and the JWS header has to agree with it further down.
    // The header alone never picks how the signature is verified.
    const char *alg = type == QLatin1String("RsaSignature2018") ? "PS256"
        : type == QLatin1String("Ed25519Signature2018")         ? "EdDSA"
                                                                : nullptr;
    if (!alg) {
        return unknown(proof.isEmpty() ? QStringLiteral("no proof") : QStringLiteral("proof type %1").arg(type));
    }
    const QString method = proof.value(QLatin1String("verificationMethod")).toString();
    QString reason;
    // More than one key may be found, and they are tried in turn below. An empty list means the
    // signature cannot be judged, which is different from a wrong one.
    const std::vector<DivocKeys::Key> keys = DivocKeys::find(method, issuerOf(document), &reason);
    if (keys.empty()) {
        return unknown(reason);
    }

    const QList<QByteArray> jws = proof.value(QLatin1String("jws")).toString().toLatin1().split('.');
    QByteArray headerJson;
    QByteArray signature;
    // A detached JWS leaves its payload part empty: "header..signature" splits into three parts
    // with nothing in the middle.
    if (jws.size() != 3 || !jws.at(1).isEmpty() || !Jose::base64UrlDecode(jws.at(0), headerJson)
        || !Jose::base64UrlDecode(jws.at(2), signature)) {
        return invalid(QStringLiteral("the proof's JWS is malformed"));
    }
    const QJsonObject header = JsonLd::parseDocument(headerJson, 4, 64).value_or(QJsonObject());
    // The b64 member must be the JSON value false; when it is absent the value is undefined and
    // fails the comparison. It must also be listed in crit, as RFC 7797 demands. A header that
    // does not parse becomes an empty object and fails on alg.
    if (header.value(QLatin1String("alg")).toString() != QLatin1String(alg)
        || header.value(QLatin1String("b64")) != QJsonValue(false)
        || !strings(header.value(QLatin1String("crit"))).contains(QLatin1String("b64"))) {
        return invalid(QStringLiteral("the JWS header does not fit %1").arg(type));
    }

    // A signature cannot cover itself, so these members go before hashing. Whatever else the proof
    // contains stays in and is part of what was signed.
    for (const char *member : { "jws", "signatureValue", "proofValue" }) {
        proof.remove(QLatin1String(member));
    }
    // Replaces a context the proof may bring along, so its options are expanded with this one.
    proof.insert(QLatin1String("@context"), QStringLiteral("https://w3id.org/security/v2"));
    QJsonObject credential = document;
    // Removed from a copy: the proof is hashed on its own, and document stays whole for
    // signedValues.
    credential.remove(QLatin1String("proof"));
    QString error;
    const std::optional<QByteArray> proofQuads = JsonLd::canonicalNQuads(proof, &error);
    // The credential is canonicalised only if the proof was, so that error still holds the first
    // failure.
    const std::optional<QByteArray> credentialQuads
        = proofQuads ? JsonLd::canonicalNQuads(credential, &error) : std::nullopt;
    if (!credentialQuads) {
        return unknown(QStringLiteral("no canonical form: %1").arg(error));
    }
    // The header goes in as the encoded text that was received, not re-encoded. After the dot
    // follow 64 raw bytes, two SHA-256 digests of 32 each, unencoded because b64 is false.
    // Swapping the two hashes would make genuine signatures fail.
    const QByteArray signingInput = jws.at(0) + '.' + QCryptographicHash::hash(*proofQuads, QCryptographicHash::Sha256)
        + QCryptographicHash::hash(*credentialQuads, QCryptographicHash::Sha256);
    bool ok = false;
    for (const DivocKeys::Key &key : keys) {
        ok = qstrcmp(alg, "PS256") == 0 ? Rsa::verifyPS256(key.key.get(), signingInput, signature)
                                        : Ed25519::verify(key.key.get(), signingInput, signature);
        // The flag is taken from the key that matched. When none does, the caller's value is left
        // untouched.
        if (ok) {
            *chosen = key.chosen;
            break;
        }
    }
    if (!ok) {
        return invalid(QStringLiteral("the signature does not match"));
    }

    // The bytes are authentic at this point, but JSON-LD drops what it cannot express, so the
    // displayed values still have to be found in the canonical form.
    return signedValues(*credentialQuads, document, vaccination);
}
} // namespace

// An empty QVariant means the payload is not a certificate this decoder understands. A certificate
// with a bad or unjudged signature is still returned, so callers have to look at its signature
// state.
QVariant DivocDecoder::decode(const QByteArray &payload)
{
    if (!payload.startsWith("B64:")) {
        return {};
    }
    // Decoding stops at the first invalid character instead of skipping it, so damaged text is
    // rejected here.
    const auto zip = QByteArray::fromBase64Encoding(payload.mid(4), QByteArray::AbortOnBase64DecodingErrors);
    // The four bytes are the signature of a zip's first local file header.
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
    // This JSON name differs from the IRI in testType, which says ProofOfTestCredential, so one
    // cannot be derived from the other.
    const bool test = types.contains(QLatin1String("ProofOfTestCertificateCredential"));
    const QJsonObject subject = credential.value(QLatin1String("credentialSubject")).toObject();
    const QJsonValue evidenceValue = credential.value(QLatin1String("evidence"));
    // The first entry is the one displayed. An empty array yields an undefined value and so an
    // empty object, which the check below rejects.
    const QJsonObject evidence
        = evidenceValue.isArray() ? evidenceValue.toArray().at(0).toObject() : evidenceValue.toObject();
    // vaccination == test rejects a credential that claims both kinds as well as one that claims
    // neither.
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
    d->name = subject.value(QLatin1String("name")).toString().simplified();
    d->dateOfBirth = IsoDate::date(subject.value(QLatin1String("dob")).toString());
    d->nationality = text(subject, "nationality");
    d->country = country(evidence);
    d->certificateId = text(evidence, "certificateId");
    d->certificateIssuer = issuerOf(credential).trimmed();
    d->certificateIssueDate = IsoDate::dateTime(credential.value(QLatin1String("issuanceDate")).toString());
    // Pending marks a check that was not run, as opposed to one that ran without a verdict.
    // verifyProof gets the same document the fields were filled from, and sets signerChosen as a
    // side effect.
    d->signatureState = SignatureCheck::skipped() ? OrvoHealthCertificate::PendingSignature
                                                  : verifyProof(credential, vaccination, &d->signerChosen);
    d->rawData = payload;
    // release() gives up ownership as the object is passed to toVariant; d must not be used
    // afterwards.
    return OrvoCertificateData::toVariant(d.release());
}
