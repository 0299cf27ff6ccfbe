// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jsonld.h"
#include "formats/jcs.h"
#include "formats/jsonreader.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
// Turns a JSON-LD document into canonical N-Quads, which do not depend on member order or on the
// blank node labels of the input. Processor::run() works in stages: expand() replaces terms by
// IRIs using the contexts in force, nodeToRdf() and objectToRdf() collect m_quads from the
// expanded tree, and canonicalize() labels the blank nodes by hashing and sorts the lines. The
// first error stays in m_error and makes later steps give up. Contexts are immutable once built,
// which lets caches use their addresses as keys.
constexpr int maxExpansionDepth = 64;
// Counts URL loads over a whole document; a context found in a cache costs none.
constexpr int maxRemoteContexts = 32;

const QString kId = QStringLiteral("@id");
const QString kType = QStringLiteral("@type");
const QString kValue = QStringLiteral("@value");
const QString kLanguage = QStringLiteral("@language");
const QString kList = QStringLiteral("@list");
const QString kSet = QStringLiteral("@set");
const QString kGraph = QStringLiteral("@graph");
const QString kContext = QStringLiteral("@context");
const QString kIndex = QStringLiteral("@index");
const QString kJson = QStringLiteral("@json");
const QString kVocab = QStringLiteral("@vocab");
const QString kNone = QStringLiteral("@none");

const QString rdfType = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#type");
const QString rdfFirst = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#first");
const QString rdfRest = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#rest");
const QString rdfNil = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#nil");
const QString rdfLangString = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#langString");
const QString rdfJson = QStringLiteral("http://www.w3.org/1999/02/22-rdf-syntax-ns#JSON");
const QString xsdString = QStringLiteral("http://www.w3.org/2001/XMLSchema#string");
const QString xsdBoolean = QStringLiteral("http://www.w3.org/2001/XMLSchema#boolean");
const QString xsdInteger = QStringLiteral("http://www.w3.org/2001/XMLSchema#integer");
const QString xsdDouble = QStringLiteral("http://www.w3.org/2001/XMLSchema#double");

bool isKeyword(const QString &value)
{
    static const QSet<QString> keywords = {
        QStringLiteral("@base"),       QStringLiteral("@container"), QStringLiteral("@context"),
        QStringLiteral("@default"),    QStringLiteral("@direction"), QStringLiteral("@embed"),
        QStringLiteral("@explicit"),   QStringLiteral("@graph"),     QStringLiteral("@id"),
        QStringLiteral("@import"),     QStringLiteral("@included"),  QStringLiteral("@index"),
        QStringLiteral("@json"),       QStringLiteral("@language"),  QStringLiteral("@list"),
        QStringLiteral("@nest"),       QStringLiteral("@none"),      QStringLiteral("@omitDefault"),
        QStringLiteral("@prefix"),     QStringLiteral("@preserve"),  QStringLiteral("@protected"),
        QStringLiteral("@requireAll"), QStringLiteral("@reverse"),   QStringLiteral("@set"),
        QStringLiteral("@type"),       QStringLiteral("@value"),     QStringLiteral("@version"),
        QStringLiteral("@vocab"),      QStringLiteral("@propagate"),
    };
    // The test for '@' comes first, so that other strings skip the hash lookup.
    return value.startsWith(QLatin1Char('@')) && keywords.contains(value);
}

// "@" and letters only: reserved for future keywords, so ignored.
bool looksLikeKeyword(const QString &value)
{
    if (value.size() < 2 || value.at(0) != QLatin1Char('@')) {
        return false;
    }
    return std::all_of(value.begin() + 1, value.end(), [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// A scheme, a colon and no white space; "_:" labels count too, as jsonld.js has it.
bool isAbsoluteIri(const QString &value)
{
    const int colon = value.indexOf(QLatin1Char(':'));
    if (colon <= 0) {
        return false;
    }
    if (!(colon == 1 && value.at(0) == QLatin1Char('_'))) {
        for (int i = 0; i < colon; ++i) {
            const QChar c = value.at(i);
            // A scheme starts with a letter; digits, '+', '-' and '.' may only follow: "h2:x"
            // passes, "2h:x" does not.
            const bool letter
                = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!(letter
                  || (i > 0 && (digit || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.'))))) {
                return false;
            }
        }
    }
    for (int i = colon + 1; i < value.size(); ++i) {
        if (value.at(i).isSpace()) {
            return false;
        }
    }
    return true;
}

bool isBlank(const QString &value)
{
    return value.startsWith(QLatin1String("_:"));
}

// Decides in createTerm() whether a term defined by a plain string may serve as a prefix: one
// mapped to "ex:ns#" may, one mapped to "ex:name" may not.
bool endsWithGenDelim(const QString &iri)
{
    return !iri.isEmpty() && QStringLiteral(":/?#[]@").contains(iri.back());
}

// Lets callers loop over one value or many: null and undefined give an empty array, any other
// single value an array of one.
QJsonArray asArray(const QJsonValue &value)
{
    if (value.isArray()) {
        return value.toArray();
    }
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    return QJsonArray { value };
}

// Bit flags, as a term may combine containers, such as @graph with @set.
enum Container : unsigned
{
    ContainerList = 1,
    ContainerSet = 2,
    ContainerGraph = 4,
    ContainerLanguage = 8,
    ContainerIndex = 16,
    ContainerId = 32,
    ContainerType = 64,
};

// One entry of a context: what a term expands to and how its values are read. Contexts derived
// from this one start with a copy of it.
struct Term
{
    QString id;
    // Set where a context maps the term to null. expandIri() then returns nothing and the member
    // is dropped, instead of falling back to the vocabulary.
    bool nullMapping = false;
    // Empty without a type mapping, otherwise an IRI or one of @id, @vocab, @json and @none.
    QString type;
    // Tells a language set to null, which switches the context's default off for this term, from
    // no setting at all.
    bool hasLanguage = false;
    QString language;
    unsigned containers = 0;
    // expandIri() uses the term in front of a colon only where this is set.
    bool prefix = false;
    bool isProtected = false;
    bool hasContext = false;
    // Shared by the term's copies, so its address identifies the scoped context.
    std::shared_ptr<const QJsonValue> context;
    // Made from pinned contexts only, by a context kept for the whole process.
    bool shared = false;

    // Leaves out isProtected and shared, as they do not change what the term means. Scoped
    // contexts are compared by address first and by content only if that differs.
    bool sameAs(const Term &other) const
    {
        return id == other.id && nullMapping == other.nullMapping && type == other.type
            && hasLanguage == other.hasLanguage && language == other.language && containers == other.containers
            && prefix == other.prefix && hasContext == other.hasContext
            && (context == other.context || (context && other.context && *context == *other.context));
    }
};

struct Context;
using ContextPtr = std::shared_ptr<const Context>;

// The terms and defaults in force at one point of the document. process() fills a new one and
// returns it as const, so nodes can share it; a change always means a new Context.
struct Context
{
    QHash<QString, Term> terms;
    bool hasVocab = false;
    QString vocab;
    QString language;
    // What a node falls back to when a type-scoped context does not propagate.
    ContextPtr previous;
    // Made from pinned contexts only and kept for the whole process, so it may key caches.
    bool shared = false;

    // The pointer leads into the hash, so it holds only while this context lives and its terms
    // stay unchanged.
    const Term *find(const QString &term) const
    {
        const auto it = terms.constFind(term);
        return it == terms.constEnd() ? nullptr : &it.value();
    }
    bool hasProtected() const
    {
        return std::any_of(terms.cbegin(), terms.cend(), [](const Term &t) { return t.isProtected; });
    }
};

// An RDF term: IRI, blank node or literal.
struct Node
{
    enum Kind : unsigned char
    {
        // No term at all: the default graph of a quad, or a relative IRI, which makes addQuad()
        // drop the quad.
        None,
        Iri,
        Blank,
        Literal
    };
    Kind kind = None;
    // The IRI, the blank node label with its "_:", or the text of the literal before escaping.
    QString value;
    QString datatype;
    QString language;
};

// One statement; graph has the kind None for the default graph.
struct Quad
{
    Node subject;
    Node predicate;
    Node object;
    Node graph;
};

// Working on UTF-8 bytes is enough: those of multi-byte characters are 0x80 or above and cannot
// match one of the four cases.
void appendEscaped(QByteArray &out, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// blankLabel replaces the stored label of a blank node, so the same quad can be written for
// hashing and for output.
void appendNode(QByteArray &out, const Node &node, const QString &blankLabel)
{
    switch (node.kind) {
    case Node::Iri:
        out += '<';
        out += node.value.toUtf8();
        out += '>';
        break;
    case Node::Blank:
        out += blankLabel.toUtf8();
        break;
    case Node::Literal:
        out += '"';
        appendEscaped(out, node.value);
        out += '"';
        // A language-tagged text shows its tag in place of the datatype, and a plain string shows
        // neither.
        if (node.datatype == rdfLangString) {
            out += '@';
            out += node.language.toUtf8();
        } else if (node.datatype != xsdString) {
            out += "^^<";
            out += node.datatype.toUtf8();
            out += '>';
        }
        break;
    case Node::None:
        break;
    }
}

// One N-Quads line; label gives the name each blank node is written with.
template<typename Label>
QByteArray serialize(const Quad &quad, Label label)
{
    QByteArray line;
    line.reserve(160);
    auto blank = [&](const Node &node) { return node.kind == Node::Blank ? label(node.value) : QString(); };
    appendNode(line, quad.subject, blank(quad.subject));
    line += ' ';
    appendNode(line, quad.predicate, QString());
    line += ' ';
    appendNode(line, quad.object, blank(quad.object));
    // The default graph is not written, so such a line has three terms.
    if (quad.graph.kind != Node::None) {
        line += ' ';
        appendNode(line, quad.graph, blank(quad.graph));
    }
    line += " .\n";
    return line;
}

// JavaScript's shortest form of a number contains a point or is at least 1e21: jsonld.js calls that a double.
bool isJsDouble(double value)
{
    if (std::fabs(value) >= 1e21) {
        return true;
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest).contains(QLatin1Char('.'));
}

// value.toExponential(15) with the trailing zeros of the mantissa and the exponent's "+" dropped.
QString canonicalDouble(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.15e", value);
    QString text = QString::fromLatin1(buffer);
    const int e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    int exponent = text.mid(e + 1).toInt();
    // One digit stays behind the point: 100 is printed as "1.000000000000000e+02" and ends as
    // "1.0E2".
    while (mantissa.endsWith(QLatin1Char('0')) && !mantissa.endsWith(QLatin1String(".0"))) {
        mantissa.chop(1);
    }
    return mantissa + QLatin1Char('E') + QString::number(exponent);
}

// value.toFixed(0) for numbers below 1e21.
QString fixedInteger(double value)
{
    if (value < 0) {
        return QLatin1Char('-') + QString::number(-value, 'f', 0);
    }
    return QString::number(value, 'f', 0);
}

// RFC 8785 for the @json literals, with numbers only where they are integers and lone surrogates kept.
bool appendCanonicalJson(QString &out, const QJsonValue &value)
{
    // The bound on integers is 2^53; from there on neighbouring integers can share one double.
    static const Jcs::Rules rules {
        maxExpansionDepth, [](double number) { return !isJsDouble(number) && std::fabs(number) < 9007199254740992.0; },
        true
    };
    return Jcs::serialize(value, out, rules);
}

// Hands out new labels, the prefix and a running number, in the order in which nodes are first
// asked for. order keeps the old labels in that sequence, which canonicalize() later replays.
struct Issuer
{
    QString prefix;
    int counter = 0;
    QHash<QString, QString> issued;
    QStringList order;

    // Issues a label on the first call and returns the same one afterwards. To look without
    // issuing, use has() and issued.
    QString id(const QString &old)
    {
        auto it = issued.constFind(old);
        if (it != issued.constEnd()) {
            return it.value();
        }
        const QString fresh = prefix + QString::number(counter++);
        issued.insert(old, fresh);
        order.append(old);
        return fresh;
    }
    bool has(const QString &old) const { return issued.contains(old); }
};

// Holds the state of one run over one document. Quads, labels and work counts are not cleared, so
// each document needs its own Processor.
class Processor
{
public:
    Processor(const JsonLd::ContextLoader &loader, const JsonLd::Limits &limits)
        : m_loader(loader)
        , m_limits(limits)
    { }

    std::optional<QByteArray> run(const QJsonObject &document);
    QString error() const { return m_error; }

private:
    // Context processing
    struct Definer
    {
        Context *context;
        const QJsonObject *local;
        // The progress of each term: absent means not begun, false in progress, true done. Meeting
        // a false again means a cycle.
        QHash<QString, bool> *defined;
        bool protectedDefault;
        // True for property-scoped contexts, which may redefine protected terms.
        bool overrideProtected;
    };
    ContextPtr process(const ContextPtr &active, const QJsonValue &local, bool overrideProtected, bool propagate,
                       int remoteDepth = 0);
    /// The document's own context over the initial one; a list of pinned URLs is worked out once per process.
    ContextPtr processTopLevel(const ContextPtr &initial, const QJsonValue &local);
    /// A term's property-scoped (or else type-scoped) context over active, each worked out once per document.
    ContextPtr processScoped(const ContextPtr &active, const Term &term, bool propertyScoped);
    void createTerm(Definer &definer, const QString &term);
    QString expandIri(const Context &context, const QString &value, bool vocab, Definer *definer = nullptr);

    // Expansion
    QJsonValue expand(const ContextPtr &active, const QString &activeProperty, const QJsonValue &element,
                      bool fromMap = false);
    QJsonValue expandObject(ContextPtr active, const QString &activeProperty, const QJsonObject &element,
                            const Term *propertyTerm, bool fromMap);
    QJsonValue expandValue(const Context &active, const QString &activeProperty, const QJsonValue &value);

    // RDF
    Node nodeToRdf(const QJsonObject &node, const Node &graph);
    Node objectToRdf(const QJsonValue &item, const Node &graph);
    Node iriOrBlank(const QString &value);
    Node freshBlank();
    void addQuad(const Node &s, const QString &p, const Node &o, const Node &g);

    // URDNA2015
    std::optional<QByteArray> canonicalize();
    QByteArray hashFirstDegree(const QString &id);
    QByteArray hashRelated(const QString &related, const Quad &quad, const Issuer &issuer, char position);
    bool hashNDegree(const QString &id, Issuer &issuer, QByteArray &hash);

    // Keeps the first message, as later ones may only follow from it. The false it returns can be
    // passed straight on.
    bool fail(const QString &message)
    {
        if (m_error.isEmpty()) {
            m_error = message;
        }
        return false;
    }
    bool failed() const { return !m_error.isEmpty(); }

    // Held by reference, so the loader must outlive the Processor.
    const JsonLd::ContextLoader &m_loader;
    const JsonLd::Limits m_limits;
    QString m_error;
    // Set while a context is built for the process-wide caches; contexts and terms made meanwhile
    // copy it into their own shared flag.
    bool m_shared = false;
    int m_depth = 0;
    int m_remoteLoads = 0;
    int m_blankCounter = 0;
    // The cost of labelling so far, which hashNDegree() holds against maxHashingWork.
    int m_work = 0;
    QHash<QString, QString> m_inputLabels;
    QVector<Quad> m_quads;
    // The quads already in m_quads as lines, to recognise repeats.
    QSet<QByteArray> m_seenQuads;
    // For each blank node label, the indices in m_quads of the quads it occurs in.
    QHash<QString, QVector<int>> m_blankQuads;
    QHash<QString, QByteArray> m_firstDegree;
    // Identifies a scoped context by the addresses of its two parts, not their contents, which
    // holds only while both objects stay alive.
    struct Scoped
    {
        const Context *active;
        const QJsonValue *local;
        bool propertyScoped;
        bool operator==(const Scoped &other) const
        {
            return active == other.active && local == other.local && propertyScoped == other.propertyScoped;
        }
    };
    friend uint qHash(const Scoped &key, uint seed)
    {
        return qHash(quintptr(key.active), seed) ^ qHash(quintptr(key.local), seed + 1) ^ uint(key.propertyScoped);
    }
    // The keys' contexts are kept alive beside the results, so no address is reused during the run.
    QHash<Scoped, QPair<ContextPtr, ContextPtr>> m_scoped;
    // The final labels: _:c14n0, _:c14n1 and so on.
    Issuer m_canonical { QStringLiteral("_:c14n"), 0, {}, {} };
};

// Applies a local context, a single one or a list, to a copy of active and returns the copy.
// Entries take effect in order: null starts over from an empty context, a URL is loaded and
// processed recursively, and an object sets the defaults and then defines its terms. On failure
// active comes back unchanged, so callers must ask failed().
ContextPtr Processor::process(const ContextPtr &active, const QJsonValue &local, bool overrideProtected, bool propagate,
                              int remoteDepth)
{
    if (failed()) {
        return active;
    }
    // The context's own @propagate overrides what the caller asked for.
    if (local.isObject() && local.toObject().contains(QLatin1String("@propagate"))) {
        const QJsonValue value = local.toObject().value(QLatin1String("@propagate"));
        if (!value.isBool()) {
            fail(QStringLiteral("invalid @propagate value"));
            return active;
        }
        propagate = value.toBool();
    }
    auto result = std::make_shared<Context>(*active);
    // Only the first non-propagating context records where to return to. Further ones on top keep
    // that entry, so a nested node goes back to before all of them.
    if (!propagate && !result->previous) {
        result->previous = active;
    }
    const QJsonArray contexts = local.isArray() ? local.toArray() : QJsonArray { local };
    for (const QJsonValue &context : contexts) {
        if (context.isNull()) {
            // null would wipe out protected terms too, so it is refused here unless
            // overrideProtected allows it.
            if (!overrideProtected && result->hasProtected()) {
                fail(QStringLiteral("invalid context nullification"));
                return active;
            }
            result = std::make_shared<Context>();
            continue;
        }
        if (context.isString()) {
            const QString url = context.toString();
            if (!isAbsoluteIri(url) || isBlank(url)) {
                fail(QStringLiteral("relative context URL %1").arg(url));
                return active;
            }
            // The first count covers the whole document, the second only a chain of contexts
            // loading each other, which stops one that names itself.
            if (++m_remoteLoads > maxRemoteContexts || remoteDepth >= 8) {
                fail(QStringLiteral("too many remote contexts"));
                return active;
            }
            // An empty loader is treated like one that does not know the URL.
            const std::optional<QJsonObject> document = m_loader ? m_loader(url) : std::nullopt;
            if (!document || !document->contains(kContext)) {
                fail(QStringLiteral("context not available offline: %1").arg(url));
                return active;
            }
            ContextPtr loaded
                = process(result, document->value(kContext), overrideProtected, propagate, remoteDepth + 1);
            if (failed()) {
                return active;
            }
            // Copied once more, as loaded is const and later entries of the list go on changing
            // result.
            result = std::make_shared<Context>(*loaded);
            result->shared = m_shared;
            continue;
        }
        if (!context.isObject()) {
            fail(QStringLiteral("invalid local context"));
            return active;
        }
        const QJsonObject object = context.toObject();
        // These are refused and not ignored, as skipping them would quietly change what the
        // document says.
        for (const char *unsupported : { "@base", "@import", "@direction" }) {
            if (object.contains(QLatin1String(unsupported))) {
                fail(QStringLiteral("unsupported %1 in a context").arg(QLatin1String(unsupported)));
                return active;
            }
        }
        if (object.contains(QLatin1String("@version")) && object.value(QLatin1String("@version")).toDouble() != 1.1) {
            fail(QStringLiteral("invalid @version value"));
            return active;
        }
        // The vocabulary comes before the terms, because createTerm() resolves names against it.
        if (object.contains(kVocab)) {
            const QJsonValue vocab = object.value(kVocab);
            if (vocab.isNull()) {
                result->hasVocab = false;
                result->vocab.clear();
            } else {
                const QString expanded = vocab.isString() ? expandIri(*result, vocab.toString(), true) : QString();
                if (!isAbsoluteIri(expanded)) {
                    fail(QStringLiteral("invalid @vocab value"));
                    return active;
                }
                result->hasVocab = true;
                result->vocab = expanded;
            }
        }
        if (object.contains(kLanguage)) {
            const QJsonValue language = object.value(kLanguage);
            if (!language.isNull() && !language.isString()) {
                fail(QStringLiteral("invalid default language"));
                return active;
            }
            // null ends up as an empty string, which stands for no default language.
            result->language = language.toString().toLower();
        }
        const QJsonValue protectedValue = object.value(QLatin1String("@protected"));
        if (!protectedValue.isUndefined() && !protectedValue.isBool()) {
            fail(QStringLiteral("invalid @protected value"));
            return active;
        }
        // New for each object, so a later one in the list can define the same term again.
        QHash<QString, bool> defined;
        Definer definer { result.get(), &object, &defined, protectedValue.toBool(false), overrideProtected };
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString &key = it.key();
            if (key == kVocab || key == kLanguage || key == QLatin1String("@version")
                || key == QLatin1String("@protected") || key == QLatin1String("@propagate")) {
                continue;
            }
            // The term may already be done, defined on the way to another one; createTerm() then
            // returns at once.
            createTerm(definer, key);
            if (failed()) {
                return active;
            }
        }
    }
    // The copy took over active's flag. It is set anew here, since a context from the document
    // itself must not count as shared.
    result->shared = m_shared;
    return result;
}

ContextPtr Processor::processTopLevel(const ContextPtr &initial, const QJsonValue &local)
{
    using Loader = std::optional<QJsonObject> (*)(const QString &);
    // target() gives the plain function inside the std::function, or null if it holds something
    // else, such as a lambda. Only pinnedContext may fill the cache, as another loader could
    // return a different document for the same URL.
    const Loader *loader = m_loader.target<Loader>();
    QString key;
    const QJsonArray urls = asArray(local);
    for (const QJsonValue &url : urls) {
        if (!url.isString()) {
            return process(initial, local, false, true);
        }
        // The newline keeps lists apart that would otherwise run together, such as "ab", "c" and
        // "a", "bc".
        key += url.toString() + QLatin1Char('\n');
    }
    if (!loader || *loader != &JsonLd::pinnedContext) {
        return process(initial, local, false, true);
    }
    constexpr int maxCached = 16;
    static QMutex mutex;
    static QHash<QString, ContextPtr> cache;
    {
        QMutexLocker lock(&mutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd()) {
            return it.value();
        }
        // Nothing is evicted when the cache is full, as the keys in processScoped() depend on
        // shared contexts staying alive. Further lists are worked out for each document.
        if (cache.size() >= maxCached) {
            lock.unlock();
            return process(initial, local, false, true);
        }
    }
    m_shared = true;
    const ContextPtr result = process(initial, local, false, true);
    m_shared = false;
    QMutexLocker lock(&mutex);
    // After a failure process() has returned the initial context, which must not be stored under
    // these URLs.
    if (!failed()) {
        cache.insert(key, result);
    }
    return result;
}

ContextPtr Processor::processScoped(const ContextPtr &active, const Term &term, bool propertyScoped)
{
    const Scoped key { active.get(), term.context.get(), propertyScoped };
    // Both made from pinned contexts and never freed: the result holds for every document.
    if (active->shared && term.shared) {
        constexpr int maxShared = 256;
        static QMutex mutex;
        static QHash<Scoped, ContextPtr> sharedCache;
        QMutexLocker lock(&mutex);
        const auto it = sharedCache.constFind(key);
        if (it != sharedCache.constEnd()) {
            return it.value();
        }
        // With the shared cache full, the call falls through to the one kept per document.
        if (sharedCache.size() < maxShared) {
            lock.unlock();
            m_shared = true;
            // propertyScoped is passed twice: a property-scoped context may override protected
            // terms and reaches nested nodes, a type-scoped one does neither unless it sets
            // @propagate.
            const ContextPtr result = process(active, *term.context, propertyScoped, propertyScoped);
            m_shared = false;
            lock.relock();
            if (!failed()) {
                sharedCache.insert(key, result);
            }
            return result;
        }
    }
    const auto it = m_scoped.constFind(key);
    if (it != m_scoped.constEnd()) {
        return it.value().second;
    }
    const ContextPtr result = process(active, *term.context, propertyScoped, propertyScoped);
    if (!failed()) {
        m_scoped.insert(key, qMakePair(active, result));
    }
    return result;
}

// Defines one term of the local context, and before it the terms its IRI or type depends on. The
// state in defined makes a repeated call harmless and exposes cycles: with "a" as "b:x" and "b" as
// "a:y", defining a leads to b, which comes back to a while it is still marked false.
void Processor::createTerm(Definer &definer, const QString &term)
{
    Context &context = *definer.context;
    const auto known = definer.defined->constFind(term);
    if (known != definer.defined->constEnd()) {
        if (!known.value()) {
            fail(QStringLiteral("cyclic IRI mapping for %1").arg(term));
        }
        return;
    }
    if (term.isEmpty()) {
        fail(QStringLiteral("empty term"));
        return;
    }
    definer.defined->insert(term, false);
    const QJsonValue value = definer.local->value(term);
    if (isKeyword(term)) {
        fail(QStringLiteral("keyword redefinition: %1").arg(term));
        return;
    }
    if (looksLikeKeyword(term)) {
        definer.defined->insert(term, true);
        return;
    }
    // Taken out, so that the term's old meaning cannot take part in its new definition. The copy
    // is needed for the protected check at the end.
    const std::optional<Term> previous
        = context.terms.contains(term) ? std::optional<Term>(context.terms.take(term)) : std::nullopt;

    QJsonObject map;
    bool simple = false;
    if (value.isNull()) {
        map.insert(kId, QJsonValue::Null);
    } else if (value.isString()) {
        // A string is short for an object with only @id. This is also the form in which a term can
        // become a prefix without asking for it.
        simple = true;
        map.insert(kId, value);
    } else if (value.isObject()) {
        map = value.toObject();
    } else {
        fail(QStringLiteral("invalid term definition: %1").arg(term));
        return;
    }
    static const QSet<QString> allowed = { kId,
                                           kType,
                                           kContext,
                                           kLanguage,
                                           QStringLiteral("@container"),
                                           QStringLiteral("@prefix"),
                                           QStringLiteral("@protected") };
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // The list leaves out valid JSON-LD such as @reverse and @nest, so a context that uses
        // them ends the run instead of being half understood.
        if (!allowed.contains(it.key())) {
            fail(QStringLiteral("unsupported %1 in the definition of %2").arg(it.key(), term));
            return;
        }
    }

    Term definition;
    definition.shared = m_shared;
    const QJsonValue protectedValue = map.value(QLatin1String("@protected"));
    if (!protectedValue.isUndefined() && !protectedValue.isBool()) {
        fail(QStringLiteral("invalid @protected value"));
        return;
    }
    // The term's own @protected wins over the one for the whole context object.
    definition.isProtected = protectedValue.toBool(definer.protectedDefault);

    if (map.contains(kType)) {
        const QJsonValue type = map.value(kType);
        const QString expanded = type.isString() ? expandIri(context, type.toString(), true, &definer) : QString();
        if (failed()) {
            return;
        }
        if (expanded != kId && expanded != kVocab && expanded != kJson && expanded != kNone
            && (!isAbsoluteIri(expanded) || isBlank(expanded))) {
            fail(QStringLiteral("invalid type mapping for %1").arg(term));
            return;
        }
        definition.type = expanded;
    }

    const QJsonValue id = map.value(kId);
    // A term mapped to its own name is treated as if it had no @id and goes on to the cases below.
    if (map.contains(kId) && !(id.isString() && id.toString() == term)) {
        if (id.isNull()) {
            definition.nullMapping = true;
        } else if (!id.isString()) {
            fail(QStringLiteral("invalid IRI mapping for %1").arg(term));
            return;
        } else if (!isKeyword(id.toString()) && looksLikeKeyword(id.toString())) {
            // Marked as done without an entry in the context, so the term is ignored and raises no
            // error.
            definer.defined->insert(term, true);
            return;
        } else {
            definition.id = expandIri(context, id.toString(), true, &definer);
            if (failed()) {
                return;
            }
            if ((!isKeyword(definition.id) && !isAbsoluteIri(definition.id)) || definition.id == kContext) {
                fail(QStringLiteral("invalid IRI mapping for %1").arg(term));
                return;
            }
            definition.prefix = simple && !term.contains(QLatin1Char(':')) && endsWithGenDelim(definition.id);
        }
    } else if (term.indexOf(QLatin1Char(':')) > 0) {
        const int colon = term.indexOf(QLatin1Char(':'));
        const QString prefix = term.left(colon);
        // The prefix may be defined further on in the same object, so it is settled first.
        if (definer.local->contains(prefix)) {
            createTerm(definer, prefix);
            if (failed()) {
                return;
            }
        }
        const Term *prefixTerm = context.find(prefix);
        // With "p" mapped to "x:ns#", the term "p:name" becomes "x:ns#name". Without a usable
        // prefix the term is its own IRI.
        definition.id = prefixTerm && !prefixTerm->nullMapping ? prefixTerm->id + term.mid(colon + 1) : term;
    } else if (term.contains(QLatin1Char('/'))) {
        definition.id = expandIri(context, term, true, &definer);
        if (!isAbsoluteIri(definition.id)) {
            fail(QStringLiteral("invalid IRI mapping for %1").arg(term));
            return;
        }
    } else if (context.hasVocab) {
        definition.id = context.vocab + term;
    } else {
        fail(QStringLiteral("relative term %1 without a vocabulary").arg(term));
        return;
    }

    if (map.contains(QLatin1String("@container"))) {
        static const QHash<QString, unsigned> names = {
            { kList, ContainerList },         { kSet, ContainerSet },     { kGraph, ContainerGraph },
            { kLanguage, ContainerLanguage }, { kIndex, ContainerIndex }, { kId, ContainerId },
            { kType, ContainerType },
        };
        const QJsonArray containers = asArray(map.value(QLatin1String("@container")));
        for (const QJsonValue &container : containers) {
            // Unknown names and values that are not strings both give 0.
            const unsigned flag = names.value(container.toString());
            if (!flag) {
                fail(QStringLiteral("invalid container mapping for %1").arg(term));
                return;
            }
            definition.containers |= flag;
        }
    }
    if (map.contains(kContext)) {
        definition.hasContext = true;
        definition.context = std::make_shared<const QJsonValue>(map.value(kContext));
    }
    // A language beside a @type is ignored, as typed values carry no language.
    if (map.contains(kLanguage) && !map.contains(kType)) {
        const QJsonValue language = map.value(kLanguage);
        if (!language.isNull() && !language.isString()) {
            fail(QStringLiteral("invalid language mapping for %1").arg(term));
            return;
        }
        definition.hasLanguage = true;
        definition.language = language.toString().toLower();
    }
    if (map.contains(QLatin1String("@prefix"))) {
        const QJsonValue prefix = map.value(QLatin1String("@prefix"));
        if (!prefix.isBool() || term.contains(QLatin1Char(':')) || term.contains(QLatin1Char('/'))) {
            fail(QStringLiteral("invalid @prefix value for %1").arg(term));
            return;
        }
        definition.prefix = prefix.toBool();
    }

    // A protected term may be repeated with the same meaning. The old entry is then put back, so
    // it stays protected even if the repetition does not ask for it.
    if (previous && previous->isProtected && !definer.overrideProtected) {
        if (!definition.sameAs(*previous)) {
            fail(QStringLiteral("protected term redefinition: %1").arg(term));
            return;
        }
        definition = *previous;
    }
    context.terms.insert(term, definition);
    definer.defined->insert(term, true);
}

// Resolves a name to an IRI or keyword, trying keyword, term, prefix and vocabulary in this order.
// A name that fits none comes back as it is, and an empty result means it is to be dropped. Keys
// and types pass vocab as true; @id values pass false and so only have prefixes resolved. With a
// definer, names from the context being built are defined on demand.
QString Processor::expandIri(const Context &context, const QString &value, bool vocab, Definer *definer)
{
    if (value.isNull() || isKeyword(value)) {
        return value;
    }
    if (looksLikeKeyword(value)) {
        return {};
    }
    // A term still in progress passes this test as well, and createTerm() then reports the cycle.
    if (definer && definer->local->contains(value) && !definer->defined->value(value, false)) {
        createTerm(*definer, value);
    }
    if (vocab) {
        if (const Term *term = context.find(value)) {
            return term->nullMapping ? QString() : term->id;
        }
    }
    const int colon = value.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        const QString prefix = value.left(colon);
        const QStringRef suffix = value.midRef(colon + 1);
        // "//" after the colon marks a full URL, so a term that happens to be named like the
        // scheme does not rewrite it.
        if (prefix == QLatin1String("_") || suffix.startsWith(QLatin1String("//"))) {
            return value;
        }
        if (definer && definer->local->contains(prefix) && !definer->defined->value(prefix, false)) {
            createTerm(*definer, prefix);
        }
        const Term *term = context.find(prefix);
        if (term && term->prefix && !term->nullMapping) {
            return term->id + suffix;
        }
        if (isAbsoluteIri(value)) {
            return value;
        }
    }
    if (vocab && context.hasVocab) {
        return context.vocab + value;
    }
    // Without a document base a relative IRI stays relative, and RDF drops it.
    return value;
}

// Expands any JSON value; null means that nothing is left of it. activeProperty is the key the
// value stands under, a null string at the top. From the increment of m_depth on there is a single
// way out, which keeps the count balanced.
QJsonValue Processor::expand(const ContextPtr &active, const QString &activeProperty, const QJsonValue &element,
                             bool fromMap)
{
    if (failed() || element.isNull() || element.isUndefined()) {
        return QJsonValue::Null;
    }
    if (m_depth >= maxExpansionDepth) {
        fail(QStringLiteral("nesting too deep"));
        return QJsonValue::Null;
    }
    ++m_depth;
    const Term *propertyTerm = activeProperty.isNull() ? nullptr : active->find(activeProperty);
    QJsonValue result;
    if (element.isArray()) {
        QJsonArray out;
        const bool list = propertyTerm && (propertyTerm->containers & ContainerList);
        const QJsonArray array = element.toArray();
        for (const QJsonValue &item : array) {
            QJsonValue expanded = expand(active, activeProperty, item, fromMap);
            // A list inside a list stays a list of its own; other nested arrays are flattened into
            // the outer one below.
            if (list && expanded.isArray()) {
                expanded = QJsonObject { { kList, expanded } };
            }
            if (expanded.isArray()) {
                const QJsonArray items = expanded.toArray();
                for (const QJsonValue &e : items) {
                    out.append(e);
                }
            } else if (!expanded.isNull()) {
                out.append(expanded);
            }
        }
        result = out;
    } else if (element.isObject()) {
        result = expandObject(active, activeProperty, element.toObject(), propertyTerm, fromMap);
    } else if (activeProperty.isNull() || activeProperty == kGraph) {
        // A plain value at the top or directly in a graph belongs to no property and says nothing.
        result = QJsonValue::Null;
    } else if (propertyTerm && propertyTerm->hasContext) {
        // A term's own context also governs its plain values, for instance through its default
        // language.
        const ContextPtr scoped = processScoped(active, *propertyTerm, true);
        result = expandValue(*scoped, activeProperty, element);
    } else {
        result = expandValue(*active, activeProperty, element);
    }
    --m_depth;
    return failed() ? QJsonValue(QJsonValue::Null) : result;
}

// Settles the context first and the members after it. The steps build on each other and must keep
// their order: leaving a type-scoped context, the property's scoped context, the object's own
// @context, the contexts of its types. The result is a node, value or list object, the bare
// content of a @set, or null for something dropped.
QJsonValue Processor::expandObject(ContextPtr active, const QString &activeProperty, const QJsonObject &element,
                                   const Term *propertyTerm, bool fromMap)
{
    // Copied before the context changes: propertyTerm lives in the old one.
    const bool hasPropertyScoped = propertyTerm && propertyTerm->hasContext;
    const Term propertyScoped = hasPropertyScoped ? *propertyTerm : Term();

    if (active->previous && !fromMap) {
        // A type-scoped context ends at the next nested node. Value objects and mere @id
        // references are part of the node around them and keep it.
        bool revert = true;
        for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
            const QString expanded = expandIri(*active, it.key(), true);
            if (expanded == kValue || (element.size() == 1 && expanded == kId)) {
                revert = false;
                break;
            }
        }
        if (revert) {
            active = active->previous;
        }
    }
    if (hasPropertyScoped) {
        active = processScoped(active, propertyScoped, true);
    }
    if (element.contains(kContext)) {
        // The cache behind processTopLevel() is keyed by the URLs alone, so it may be used only
        // while the context is still the empty initial one.
        active = activeProperty.isNull() && !active->previous && active->terms.isEmpty()
            ? processTopLevel(active, element.value(kContext))
            : process(active, element.value(kContext), false, true);
    }
    if (failed()) {
        return QJsonValue::Null;
    }
    // Type names are looked up in this context throughout, so the scoped context of one type
    // cannot change what another type means.
    const ContextPtr typeScoped = active;
    for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
        if (expandIri(*active, it.key(), true) != kType) {
            continue;
        }
        QStringList types;
        const QJsonArray values = asArray(it.value());
        for (const QJsonValue &value : values) {
            if (value.isString()) {
                types.append(value.toString());
            }
        }
        // Sorted, so that the order in which the document lists its types does not decide which
        // scoped context comes last.
        std::sort(types.begin(), types.end());
        for (const QString &type : qAsConst(types)) {
            const Term *term = typeScoped->find(type);
            if (term && term->hasContext) {
                active = processScoped(active, *term, false);
            }
        }
    }
    if (failed()) {
        return QJsonValue::Null;
    }

    QJsonObject result;
    for (auto it = element.constBegin(); it != element.constEnd(); ++it) {
        const QString &key = it.key();
        const QJsonValue value = it.value();
        if (key == kContext) {
            continue;
        }
        const QString property = expandIri(*active, key, true);
        // A key that is neither a keyword nor an IRI by now is dropped together with its value.
        if (property.isEmpty() || (!property.contains(QLatin1Char(':')) && !isKeyword(property))) {
            continue;
        }
        if (isKeyword(property)) {
            // Two keys can mean the same keyword through an alias, such as "id" beside "@id". Only
            // @type may occur twice, and its values are joined.
            if (result.contains(property) && property != kType) {
                fail(QStringLiteral("colliding keywords: %1").arg(property));
                return QJsonValue::Null;
            }
            QJsonValue expanded;
            if (property == kId) {
                if (!value.isString()) {
                    fail(QStringLiteral("invalid @id value"));
                    return QJsonValue::Null;
                }
                expanded = expandIri(*active, value.toString(), false);
            } else if (property == kType) {
                if (!value.isString() && !value.isArray()) {
                    fail(QStringLiteral("invalid type value"));
                    return QJsonValue::Null;
                }
                QJsonArray types = result.value(kType).toArray();
                const QJsonArray values = asArray(value);
                for (const QJsonValue &type : values) {
                    if (!type.isString()) {
                        fail(QStringLiteral("invalid type value"));
                        return QJsonValue::Null;
                    }
                    types.append(expandIri(*typeScoped, type.toString(), true));
                }
                // A single type stays a string, as the check of value objects expects one. Node
                // objects get it wrapped in an array after the loop.
                expanded = value.isString() && !result.contains(kType) ? types.first() : QJsonValue(types);
            } else if (property == kGraph) {
                expanded = asArray(expand(active, kGraph, value, fromMap));
            } else if (property == kValue) {
                const bool json = element.value(QStringLiteral("@type")) == kJson;
                if (!json && (value.isObject() || value.isArray())) {
                    fail(QStringLiteral("invalid value object value"));
                    return QJsonValue::Null;
                }
                expanded = value;
                if (value.isNull()) {
                    // Kept for the moment, so that the code after the loop still sees a value
                    // object and drops it as a whole.
                    result.insert(kValue, QJsonValue::Null);
                    continue;
                }
            } else if (property == kLanguage) {
                if (!value.isString()) {
                    fail(QStringLiteral("invalid language-tagged string"));
                    return QJsonValue::Null;
                }
                expanded = value.toString().toLower();
            } else if (property == kIndex) {
                if (!value.isString()) {
                    fail(QStringLiteral("invalid @index value"));
                    return QJsonValue::Null;
                }
                expanded = value;
            } else if (property == kList) {
                // Outside a property there is nothing that could point at the list.
                if (activeProperty.isNull() || activeProperty == kGraph) {
                    continue;
                }
                expanded = asArray(expand(active, activeProperty, value, fromMap));
            } else if (property == kSet) {
                expanded = expand(active, activeProperty, value, fromMap);
            } else {
                // Keywords without a case here, such as @reverse and @included, end the run.
                fail(QStringLiteral("unsupported keyword %1").arg(property));
                return QJsonValue::Null;
            }
            if (failed()) {
                return QJsonValue::Null;
            }
            result.insert(property, expanded);
            continue;
        }

        const Term *term = active->find(key);
        const unsigned containers = term ? term->containers : 0;
        QJsonValue expanded;
        if (term && term->type == kJson) {
            // The value is stored untouched, as keys inside a JSON literal are data and no terms.
            expanded = QJsonObject { { kValue, value }, { kType, kJson } };
        } else if ((containers & ContainerLanguage) && value.isObject()) {
            // Gives one value object for each text: {"en": "a", "de": ["b", "c"]} becomes three. A
            // key that means @none leaves the language out.
            QJsonArray items;
            const QJsonObject languages = value.toObject();
            for (auto lang = languages.constBegin(); lang != languages.constEnd(); ++lang) {
                const bool none = expandIri(*active, lang.key(), true) == kNone;
                const QJsonArray texts = asArray(lang.value());
                for (const QJsonValue &text : texts) {
                    if (!text.isString()) {
                        fail(QStringLiteral("invalid language map value"));
                        return QJsonValue::Null;
                    }
                    QJsonObject item { { kValue, text } };
                    if (!none) {
                        item.insert(kLanguage, lang.key().toLower());
                    }
                    items.append(item);
                }
            }
            expanded = items;
        } else if ((containers & (ContainerIndex | ContainerId | ContainerType)) && value.isObject()) {
            fail(QStringLiteral("unsupported container map for %1").arg(key));
            return QJsonValue::Null;
        } else {
            expanded = expand(active, key, value);
        }
        if (failed()) {
            return QJsonValue::Null;
        }
        if (expanded.isNull()) {
            continue;
        }
        // The container promises a list, so a bare value or array is wrapped unless the document
        // already wrote a @list object.
        if ((containers & ContainerList) && !(expanded.isObject() && expanded.toObject().contains(kList))) {
            expanded = QJsonObject { { kList, asArray(expanded) } };
        }
        if ((containers & ContainerGraph) && !(containers & (ContainerId | ContainerIndex))) {
            // Each value gets a graph of its own, so two values make two graphs.
            QJsonArray graphs;
            const QJsonArray items = asArray(expanded);
            for (const QJsonValue &item : items) {
                graphs.append(QJsonObject { { kGraph, asArray(item) } });
            }
            expanded = graphs;
        }
        // Different keys can expand to the same property, so the values join those already
        // collected.
        QJsonArray values = result.value(property).toArray();
        const QJsonArray items = asArray(expanded);
        for (const QJsonValue &item : items) {
            values.append(item);
        }
        result.insert(property, values);
    }

    if (result.contains(kValue)) {
        for (auto it = result.constBegin(); it != result.constEnd(); ++it) {
            // @language, @type and @index are all that may stand beside @value.
            if (it.key() != kValue && it.key() != kLanguage && it.key() != kType && it.key() != kIndex) {
                fail(QStringLiteral("invalid value object"));
                return QJsonValue::Null;
            }
        }
        const QJsonValue value = result.value(kValue);
        // A null value removes the whole object, whatever else it holds.
        if (value.isNull()) {
            return QJsonValue::Null;
        }
        if (result.contains(kLanguage) && !value.isString()) {
            fail(QStringLiteral("invalid language-tagged value"));
            return QJsonValue::Null;
        }
        const QJsonValue type = result.value(kType);
        if (!type.isUndefined() && type != kJson
            && (!type.isString() || !isAbsoluteIri(type.toString()) || isBlank(type.toString()))) {
            fail(QStringLiteral("invalid typed value"));
            return QJsonValue::Null;
        }
    } else if (result.contains(kType) && !result.value(kType).isArray()) {
        result.insert(kType, QJsonArray { result.value(kType) });
    } else if (result.contains(kSet) || result.contains(kList)) {
        // Only @index may accompany @set or @list.
        if (result.size() > (result.contains(kIndex) ? 2 : 1)) {
            fail(QStringLiteral("invalid set or list object"));
            return QJsonValue::Null;
        }
        if (result.contains(kSet)) {
            // @set is a mere wrapper, so its content takes its place. A @list object stays, as
            // objectToRdf() needs to see that order counts.
            return result.value(kSet);
        }
    }
    if (result.size() == 1 && result.contains(kLanguage)) {
        return QJsonValue::Null;
    }
    if (activeProperty.isNull() || activeProperty == kGraph) {
        // At this level a bare value, a list or a lone @id makes no statement.
        if (result.isEmpty() || result.contains(kValue) || result.contains(kList)
            || (result.size() == 1 && result.contains(kId))) {
            return QJsonValue::Null;
        }
    }
    return result;
}

// Makes a value object of a plain value, or an @id reference where the term's type asks for one. A
// type mapping excludes a language; other strings take the term's language, even an empty one,
// before the context's default.
QJsonValue Processor::expandValue(const Context &active, const QString &activeProperty, const QJsonValue &value)
{
    const Term *term = active.find(activeProperty);
    if (term && value.isString() && (term->type == kId || term->type == kVocab)) {
        return QJsonObject { { kId, expandIri(active, value.toString(), term->type == kVocab) } };
    }
    QJsonObject result { { kValue, value } };
    if (term && !term->type.isEmpty() && term->type != kId && term->type != kVocab && term->type != kNone) {
        result.insert(kType, term->type);
    } else if (value.isString()) {
        const QString language = term && term->hasLanguage ? term->language : active.language;
        if (!language.isEmpty()) {
            result.insert(kLanguage, language);
        }
    }
    return result;
}

Node Processor::freshBlank()
{
    return Node { Node::Blank, QStringLiteral("_:b%1").arg(m_blankCounter++), {}, {} };
}

// Input labels get fresh ones, so no input label can collide with a generated one.
Node Processor::iriOrBlank(const QString &value)
{
    if (isBlank(value)) {
        auto it = m_inputLabels.constFind(value);
        if (it == m_inputLabels.constEnd()) {
            it = m_inputLabels.insert(value, freshBlank().value);
        }
        return Node { Node::Blank, it.value(), {}, {} };
    }
    // A relative IRI gets the kind None, so the quads that would use it are dropped.
    return Node { isAbsoluteIri(value) ? Node::Iri : Node::None, value, {}, {} };
}

// The only way into m_quads. Incomplete quads and predicates that are no IRIs are passed over
// silently, and so are repeats, which do not count towards maxQuads.
void Processor::addQuad(const Node &s, const QString &p, const Node &o, const Node &g)
{
    if (failed() || s.kind == Node::None || o.kind == Node::None || !isAbsoluteIri(p) || isBlank(p)) {
        return;
    }
    Quad quad { s, Node { Node::Iri, p, {}, {} }, o, g };
    const QByteArray line = serialize(quad, [](const QString &label) { return label; });
    if (m_seenQuads.contains(line)) {
        return;
    }
    if (m_quads.size() >= m_limits.maxQuads) {
        fail(QStringLiteral("more than %1 quads").arg(m_limits.maxQuads));
        return;
    }
    m_seenQuads.insert(line);
    m_quads.append(quad);
}

// Adds the quads of a node and of what is nested in it, and returns its subject, which
// objectToRdf() uses as the object of the enclosing statement. A node without @id gets a fresh
// blank label.
Node Processor::nodeToRdf(const QJsonObject &node, const Node &graph)
{
    const Node subject = node.contains(kId) ? iriOrBlank(node.value(kId).toString()) : freshBlank();
    const QJsonArray types = asArray(node.value(kType));
    for (const QJsonValue &type : types) {
        addQuad(subject, rdfType, iriOrBlank(type.toString()), graph);
    }
    for (auto it = node.constBegin(); it != node.constEnd(); ++it) {
        const QString &key = it.key();
        if (key == kId || key == kType || key == kIndex || key == kGraph) {
            continue;
        }
        if (isKeyword(key)) {
            fail(QStringLiteral("unsupported keyword %1").arg(key));
            return subject;
        }
        const QJsonArray values = asArray(it.value());
        for (const QJsonValue &value : values) {
            // The nested quads are added before the one that points to them; their order is free,
            // as the lines are sorted at the end.
            addQuad(subject, key, objectToRdf(value, graph), graph);
        }
    }
    // The node's own identifier names the graph its members belong to. If that identifier is
    // unusable, the members are dropped too.
    if (node.contains(kGraph) && subject.kind != Node::None) {
        const QJsonArray members = asArray(node.value(kGraph));
        for (const QJsonValue &member : members) {
            if (member.isObject() && !member.toObject().contains(kValue) && !member.toObject().contains(kList)) {
                nodeToRdf(member.toObject(), subject);
            }
        }
    }
    return subject;
}

// Returns the term that stands for an expanded value, adding the quads behind it if the value is a
// node or a list.
Node Processor::objectToRdf(const QJsonValue &item, const Node &graph)
{
    const QJsonObject object = item.toObject();
    if (object.contains(kList)) {
        const QJsonArray members = object.value(kList).toArray();
        if (members.isEmpty()) {
            return Node { Node::Iri, rdfNil, {}, {} };
        }
        // A list becomes a chain of blank nodes: for [a, b] the head has first a and rest n, and n
        // has first b and rest nil.
        const Node head = freshBlank();
        Node current = head;
        for (int i = 0; i < members.size(); ++i) {
            addQuad(current, rdfFirst, objectToRdf(members.at(i), graph), graph);
            const Node next = i + 1 < members.size() ? freshBlank() : Node { Node::Iri, rdfNil, {}, {} };
            addQuad(current, rdfRest, next, graph);
            current = next;
        }
        return head;
    }
    if (!object.contains(kValue)) {
        return nodeToRdf(object, graph);
    }
    const QJsonValue value = object.value(kValue);
    const QString type = object.value(kType).toString();
    // A type given in the document is the datatype. The branches below fill in a default by the
    // kind of value where it is empty.
    Node literal { Node::Literal, {}, type, {} };
    if (type == kJson) {
        if (!appendCanonicalJson(literal.value, value)) {
            fail(QStringLiteral("JSON literal not supported"));
        }
        literal.datatype = rdfJson;
    } else if (value.isBool()) {
        literal.value = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        if (type.isEmpty()) {
            literal.datatype = xsdBoolean;
        }
    } else if ((value.isDouble() && isJsDouble(value.toDouble())) || type == xsdDouble) {
        // Takes numbers that need the double form and anything typed as a double, so both 5 and
        // "5" with that type become "5.0E0".
        bool ok = value.isDouble();
        const double number = ok ? value.toDouble() : value.toString().toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            // The literal is still finished, but addQuad() accepts nothing after a failure.
            fail(QStringLiteral("invalid double literal"));
        }
        literal.value = canonicalDouble(number);
        if (type.isEmpty()) {
            literal.datatype = xsdDouble;
        }
    } else if (value.isDouble()) {
        literal.value = fixedInteger(value.toDouble());
        if (type.isEmpty()) {
            literal.datatype = xsdInteger;
        }
    } else if (object.contains(kLanguage)) {
        literal.value = value.toString();
        literal.datatype = rdfLangString;
        literal.language = object.value(kLanguage).toString();
    } else {
        literal.value = value.toString();
        if (type.isEmpty()) {
            literal.datatype = xsdString;
        }
    }
    return literal;
}

// Hashes a blank node by its own quads, with itself written as _:a and other blank nodes as _:z.
// The lines are sorted, so neither labels nor input order matter. Nodes that look alike at this
// distance get the same hash, and canonicalize() leaves them to hashNDegree().
QByteArray Processor::hashFirstDegree(const QString &id)
{
    const auto cached = m_firstDegree.constFind(id);
    if (cached != m_firstDegree.constEnd()) {
        return cached.value();
    }
    const QVector<int> &quads = m_blankQuads[id];
    m_work += quads.size();
    QVector<QByteArray> lines;
    lines.reserve(quads.size());
    for (const int index : quads) {
        lines.append(serialize(m_quads.at(index), [&](const QString &label) {
            return label == id ? QStringLiteral("_:a") : QStringLiteral("_:z");
        }));
    }
    std::sort(lines.begin(), lines.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QByteArray &line : qAsConst(lines)) {
        hash.addData(line);
    }
    const QByteArray hex = hash.result().toHex();
    m_firstDegree.insert(id, hex);
    return hex;
}

// Describes a neighbour by its position, the predicate and the best name known for it: the
// canonical label, else the one from issuer, else its first-degree hash. The graph position goes
// without the predicate.
QByteArray Processor::hashRelated(const QString &related, const Quad &quad, const Issuer &issuer, char position)
{
    QByteArray input;
    input += position;
    if (position != 'g') {
        input += '<';
        input += quad.predicate.value.toUtf8();
        input += '>';
    }
    if (m_canonical.has(related)) {
        input += m_canonical.issued.value(related).toUtf8();
    } else if (issuer.has(related)) {
        input += issuer.issued.value(related).toUtf8();
    } else {
        input += hashFirstDegree(related);
    }
    return QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex();
}

// Tells apart nodes with equal first-degree hashes by following their neighbours. These are
// grouped by hashRelated(), and within a group the order that yields the smallest path wins.
// issuer is replaced by the one belonging to the winning paths, so the caller learns the order of
// labelling along with the hash.
bool Processor::hashNDegree(const QString &id, Issuer &issuer, QByteArray &hash)
{
    if (++m_work > m_limits.maxHashingWork) {
        return fail(QStringLiteral("blank node labelling needs too much work"));
    }
    // A QMap, as the groups must be visited in the order of their hashes and not of the input.
    QMap<QByteArray, QStringList> hashToRelated;
    const QVector<int> &quads = m_blankQuads[id];
    m_work += quads.size();
    for (const int index : quads) {
        const Quad &quad = m_quads.at(index);
        const std::pair<const Node *, char> components[]
            = { { &quad.subject, 's' }, { &quad.object, 'o' }, { &quad.graph, 'g' } };
        for (const auto &component : components) {
            if (component.first->kind == Node::Blank && component.first->value != id) {
                hashToRelated[hashRelated(component.first->value, quad, issuer, component.second)].append(
                    component.first->value);
            }
        }
    }
    QCryptographicHash md(QCryptographicHash::Sha256);
    for (auto it = hashToRelated.begin(); it != hashToRelated.end(); ++it) {
        md.addData(it.key());
        QString chosenPath;
        Issuer chosenIssuer;
        QStringList permutation = it.value();
        // next_permutation() goes through all orders only if it starts from the sorted one.
        std::sort(permutation.begin(), permutation.end());
        do {
            m_work += permutation.size();
            // Tested for each order, as their number explodes: ten alike neighbours have
            // 3,628,800.
            if (m_work > m_limits.maxHashingWork) {
                return fail(QStringLiteral("blank node labelling needs too much work"));
            }
            // Each order labels on a copy, so one that loses leaves nothing behind in issuer.
            Issuer issuerCopy = issuer;
            QString path;
            QStringList recursion;
            bool skip = false;
            for (const QString &related : qAsConst(permutation)) {
                if (m_canonical.has(related)) {
                    path += m_canonical.issued.value(related);
                } else {
                    // Only neighbours without a label are followed further, which lets the
                    // recursion end in a cycle of blank nodes.
                    if (!issuerCopy.has(related)) {
                        recursion.append(related);
                    }
                    path += issuerCopy.id(related);
                }
                // Adding to the path cannot make it smaller again, so this order has already lost.
                if (!chosenPath.isEmpty() && path > chosenPath) {
                    skip = true;
                    break;
                }
            }
            if (skip) {
                continue;
            }
            for (const QString &related : qAsConst(recursion)) {
                QByteArray result;
                Issuer nested = issuerCopy;
                if (!hashNDegree(related, nested, result)) {
                    return false;
                }
                // The labels given deeper down carry over to the remaining neighbours of this
                // order.
                issuerCopy = nested;
                path += issuerCopy.id(related);
                path += QLatin1Char('<') + QString::fromLatin1(result) + QLatin1Char('>');
                if (!chosenPath.isEmpty() && path > chosenPath) {
                    skip = true;
                    break;
                }
            }
            if (skip) {
                continue;
            }
            if (chosenPath.isEmpty() || path < chosenPath) {
                chosenPath = path;
                chosenIssuer = issuerCopy;
            }
        } while (std::next_permutation(permutation.begin(), permutation.end()));
        md.addData(chosenPath.toUtf8());
        // The next group continues with the labels of the winning order.
        issuer = chosenIssuer;
    }
    hash = md.result().toHex();
    return true;
}

// Gives each blank node its final label and writes the sorted lines. Nodes with a first-degree
// hash of their own are labelled at once, in the order of the hashes. Those that share one must
// wait, as hashNDegree() builds on the canonical labels already issued.
std::optional<QByteArray> Processor::canonicalize()
{
    for (int i = 0; i < m_quads.size(); ++i) {
        const Quad &quad = m_quads.at(i);
        for (const Node *node : { &quad.subject, &quad.object, &quad.graph }) {
            if (node->kind == Node::Blank) {
                QVector<int> &list = m_blankQuads[node->value];
                // A node may occur twice in one quad, as subject and object. Since i only grows, a
                // look at the last entry is enough to list the quad once.
                if (list.isEmpty() || list.last() != i) {
                    list.append(i);
                }
            }
        }
    }
    if (m_blankQuads.size() > m_limits.maxBlankNodes) {
        fail(QStringLiteral("more than %1 blank nodes").arg(m_limits.maxBlankNodes));
        return std::nullopt;
    }
    Issuer &canonical = m_canonical;

    QMap<QByteArray, QStringList> hashToBlank;
    for (auto it = m_blankQuads.constBegin(); it != m_blankQuads.constEnd(); ++it) {
        hashToBlank[hashFirstDegree(it.key())].append(it.key());
    }
    QVector<QStringList> shared;
    for (auto it = hashToBlank.constBegin(); it != hashToBlank.constEnd(); ++it) {
        if (it.value().size() > 1) {
            shared.append(it.value());
        } else {
            canonical.id(it.value().first());
        }
    }
    for (const QStringList &ids : qAsConst(shared)) {
        QVector<QPair<QByteArray, Issuer>> results;
        for (const QString &id : ids) {
            // An earlier group may have reached this node as a neighbour and labelled it.
            if (canonical.has(id)) {
                continue;
            }
            // These labels serve only to describe paths and do not reach the output. What counts
            // later is the order in which they were issued.
            Issuer issuer { QStringLiteral("_:b"), 0, {}, {} };
            issuer.id(id);
            QByteArray hash;
            if (!hashNDegree(id, issuer, hash)) {
                return std::nullopt;
            }
            results.append({ hash, issuer });
        }
        std::stable_sort(results.begin(), results.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &result : qAsConst(results)) {
            for (const QString &old : result.second.order) {
                // Nodes labelled before keep their label, as id() issues only once.
                canonical.id(old);
            }
        }
    }
    QVector<QByteArray> lines;
    lines.reserve(m_quads.size());
    for (const Quad &quad : qAsConst(m_quads)) {
        // A pure lookup: by now each blank node in the quads has its canonical label.
        lines.append(serialize(quad, [&](const QString &label) { return canonical.issued.value(label); }));
    }
    // Sorted only now, as the final labels are part of the lines.
    std::sort(lines.begin(), lines.end());
    QByteArray out;
    for (const QByteArray &line : qAsConst(lines)) {
        out += line;
    }
    return out;
}

std::optional<QByteArray> Processor::run(const QJsonObject &document)
{
    const ContextPtr initial = std::make_shared<Context>();
    QJsonValue expanded = expand(initial, QString(), document);
    if (failed()) {
        return std::nullopt;
    }
    // An object with nothing but @graph is a wrapper. Without this step its members would land in
    // a graph named by a blank node instead of the default graph.
    if (expanded.isObject() && expanded.toObject().size() == 1 && expanded.toObject().contains(kGraph)) {
        expanded = expanded.toObject().value(kGraph);
    }
    const QJsonArray nodes = asArray(expanded);
    for (const QJsonValue &node : nodes) {
        if (node.isObject()) {
            // An empty Node as the graph means the default graph.
            nodeToRdf(node.toObject(), Node {});
        }
    }
    if (failed()) {
        return std::nullopt;
    }
    return canonicalize();
}
} // namespace

// error may be null and is written only on failure.
std::optional<QByteArray> JsonLd::canonicalNQuads(const QJsonObject &document, QString *error,
                                                  const ContextLoader &loader, const Limits &limits)
{
    Processor processor(loader, limits);
    std::optional<QByteArray> result = processor.run(document);
    if (!result && error) {
        *error = processor.error();
    }
    return result;
}

std::optional<QJsonObject> JsonLd::parseDocument(const QByteArray &json, int maxDepth, int maxValues)
{
    // The strict reader first: Qt's parser also leaks where a key stands twice.
    JsonReader reader;
    if (json.isEmpty() || !reader.read(json, maxDepth, maxValues) || !reader.root().isObject()
        || reader.hasDuplicateKeys()) {
        return std::nullopt;
    }
    // Qt parses the same bytes again, because the Processor works on QJsonObject.
    return QJsonDocument::fromJson(json).object();
}

// Uses the escaping of the quads, so the result matches a plain string as canonicalNQuads() writes
// it.
QByteArray JsonLd::quotedLiteral(const QString &value)
{
    QByteArray out("\"");
    appendEscaped(out, value);
    out += '"';
    return out;
}
