// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "formats/jsonld.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {
QString signedDir()
{
    return QStringLiteral(SANIVO_PUBLIC_TESTDATA_DIR "/gdhcn/divoc-signed/");
}

// An unreadable file and an empty one both come back as an empty array, so a caller that depends
// on the content has to check for that itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Fixtures are written with single quotes.
QJsonObject object(QByteArray json)
{
    // Every single quote is turned into a double quote, so text passed in must not contain an
    // apostrophe of its own; this holds for the signed JSON files too. Invalid JSON gives an empty
    // object, not an error.
    return QJsonDocument::fromJson(json.replace('\'', '"')).object();
}

// Terms without a definition of their own fall under @vocab. The value of 'v' ends in a digit and
// that of 't' in a slash, and this decides which of them works as a prefix in the conversion rows.
const QByteArray vocab
    = "'@context': {'@vocab': 'https://ex.test/', 'v': 'https://ex.test/v1', 't': 'https://ex.test/'}";

// Takes the inside of an object without its braces. The comma is left out for empty members
// because a trailing one would be invalid JSON and object() would then return an empty object;
// withVocab({}) therefore yields just the context.
QJsonObject withVocab(const QByteArray &members)
{
    return object("{" + vocab + (members.isEmpty() ? "" : ", ") + members + "}");
}
} // namespace

// Qt Test runs a slot once per row of its _data twin and matches columns to QFETCH by name and
// type. Each test feeds JsonLd::canonicalNQuads, whose result is false on refusal, with the reason
// in the error string. Accepted output is compared as bytes, so line order and blank node labels
// matter as much as the values.
class JsonLdTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The credential without its proof, and the proof options under the security v2 context, as jsonld.js writes them.
    void matchesIndependentNQuads_data()
    {
        QTest::addColumn<QString>("signedFile");
        QTest::addColumn<QString>("credentialNq");
        QTest::addColumn<QString>("proofNq");
        const QStringList cases = { QStringLiteral("vaccine-v2.rsa"), QStringLiteral("vaccine-v2.ed25519"),
                                    QStringLiteral("test.rsa"), QStringLiteral("test.ed25519") };
        for (const QString &name : cases) {
            // The part before the first dot names the credential: "vaccine-v2.rsa" and
            // "vaccine-v2.ed25519" share vaccine-v2.credential.nq, since the signature algorithm
            // does not alter the credential. The proof options do differ, so their file keeps the
            // full name, as in vaccine-v2.rsa.proof.nq.
            const QString base = name.section(QLatin1Char('.'), 0, 0);
            QTest::newRow(qPrintable(name))
                << name + QStringLiteral(".signed.json") << base + QStringLiteral(".credential.nq")
                << name + QStringLiteral(".proof.nq");
        }
    }
    void matchesIndependentNQuads()
    {
        QFETCH(QString, signedFile);
        QFETCH(QString, credentialNq);
        QFETCH(QString, proofNq);
        const QByteArray json = readFile(signedDir() + signedFile);
        // Without this check a missing file would go on as an empty object and fail later with a
        // misleading difference; the message shows the path instead.
        QVERIFY2(!json.isEmpty(), qPrintable(signedDir() + signedFile));
        QJsonObject credential = object(json);
        // take() removes the proof from the credential and returns it in one step, so the
        // credential canonicalized below no longer contains it.
        QJsonObject proof = credential.take(QLatin1String("proof")).toObject();
        // The signature value cannot be part of the data it signs, so it has to go before the
        // options are canonicalized.
        proof.remove(QLatin1String("jws"));
        proof.insert(QLatin1String("@context"), QStringLiteral("https://w3id.org/security/v2"));

        QString error;
        const auto credentialQuads = JsonLd::canonicalNQuads(credential, &error);
        // The result is dereferenced in the next step, so a refusal must end the test here, with
        // its reason.
        QVERIFY2(credentialQuads, qPrintable(error));
        QCOMPARE(*credentialQuads, readFile(signedDir() + credentialNq));
        const auto proofQuads = JsonLd::canonicalNQuads(proof, &error);
        QVERIFY2(proofQuads, qPrintable(error));
        QCOMPARE(*proofQuads, readFile(signedDir() + proofNq));
    }

    // The adopters' context URLs read as cowin's v2, the only one that defines a date of birth.
    void readsAdopterContextsAsCowinVersionTwo_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("Indonesia") << QStringLiteral("https://www.pedulilindungi.id/credentials/vaccination/v2");
        QTest::newRow("Sri Lanka") << QStringLiteral("https://divoc.lgcc.gov.lk/credentials/vaccination/v1");
        QTest::newRow("DIVOC platform") << QStringLiteral("https://divoc.prod/vaccine/credentials/vaccination/v1");
    }
    void readsAdopterContextsAsCowinVersionTwo()
    {
        QFETCH(QString, url);
        // Only the second context varies between documents, so a difference in the quads can come
        // from nothing but the way that URL is resolved.
        auto credential = [](const QString &context) {
            QJsonObject document
                = object("{'type': ['VerifiableCredential', 'ProofOfVaccinationCredential'],"
                         " 'credentialSubject': {'type': 'Person', 'id': 'did:example:1', 'dob': '1990-01-02'}}");
            document.insert(QStringLiteral("@context"),
                            QJsonArray { QStringLiteral("https://www.w3.org/2018/credentials/v1"), context });
            return document;
        };
        QString error;
        const auto quads = JsonLd::canonicalNQuads(credential(url), &error);
        QVERIFY2(quads, qPrintable(error));
        // Equality with the cowin document would also hold if both had lost the birth date, so its
        // presence is checked on its own. It is a plain literal without a datatype.
        QVERIFY(quads->contains("<did:example:1> <https://schema.org/date> \"1990-01-02\" .\n"));
        QCOMPARE(
            *quads,
            *JsonLd::canonicalNQuads(credential(QStringLiteral("https://cowin.gov.in/credentials/vaccination/v2"))));
    }

    // The rules jsonld.js follows for literals, IRIs and prefixes (rdf-canonize 2 and 3 escaping).
    void convertsValues_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<QByteArray>("expected");
        // The subject that opens most expected lines, with the space that separates it from the
        // predicate.
        const QByteArray s = "<https://ex.test/s> ";
        QTest::newRow("integer is xsd:integer")
            << withVocab("'@id': 'https://ex.test/s', 'n': 1")
            << s + "<https://ex.test/n> \"1\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
        QTest::newRow("3.0 is an integer")
            << withVocab("'@id': 'https://ex.test/s', 'n': 3.0")
            << s + "<https://ex.test/n> \"3\"^^<http://www.w3.org/2001/XMLSchema#integer> .\n";
        QTest::newRow("string one stays plain")
            << withVocab("'@id': 'https://ex.test/s', 'n': '1'") << s + "<https://ex.test/n> \"1\" .\n";
        // The input order is 1.5, 0.1, but the output lines are sorted, so "1.0E-1" comes before
        // "1.5E0". The mantissa keeps at least one decimal.
        QTest::newRow("fraction is a canonical double")
            << withVocab("'@id': 'https://ex.test/s', 'n': [1.5, 0.1]")
            << s + "<https://ex.test/n> \"1.0E-1\"^^<http://www.w3.org/2001/XMLSchema#double> .\n" + s
                + "<https://ex.test/n> \"1.5E0\"^^<http://www.w3.org/2001/XMLSchema#double> .\n";
        // A whole number as well, yet too large for the integer form, so being whole is not enough
        // to become xsd:integer. The exponent is written without a plus sign.
        QTest::newRow("1e21 is a double")
            << withVocab("'@id': 'https://ex.test/s', 'n': 1e21")
            << s + "<https://ex.test/n> \"1.0E21\"^^<http://www.w3.org/2001/XMLSchema#double> .\n";
        QTest::newRow("boolean") << withVocab("'@id': 'https://ex.test/s', 'b': true")
                                 << s + "<https://ex.test/b> \"true\"^^<http://www.w3.org/2001/XMLSchema#boolean> .\n";
        QTest::newRow("language tag lower-cased")
            << withVocab("'@id': 'https://ex.test/s', 'l': {'@value': 'x', '@language': 'en-US'}")
            << s + "<https://ex.test/l> \"x\"@en-us .\n";
        // Built from Qt types because object() would spoil the double quote inside the value. Tab
        // and U+0001 stay raw in the output and the umlaut becomes its two UTF-8 bytes. In the
        // expected text, \x01 ends only because g is not a hex digit; a letter from a to f there
        // would be read into the escape.
        QTest::newRow("only quote, backslash, LF and CR are escaped")
            << QJsonObject { { QStringLiteral("@context"), withVocab({}).value(QLatin1String("@context")) },
                             { QStringLiteral("@id"), QStringLiteral("https://ex.test/s") },
                             { QStringLiteral("e"), QStringLiteral("a\"b\\c\nd\re\tf\u0001g\u00e4") } }
            << s + "<https://ex.test/e> \"a\\\"b\\\\c\\nd\\re\tf\x01g\xc3\xa4\" .\n";
        // 'v' does not end in a delimiter, so v:Thing stays as written, while t:x is joined to its
        // prefix. The type line sorts first because "http:" precedes "https".
        QTest::newRow("prefix without a gen-delim does not expand")
            << withVocab("'@id': 'https://ex.test/s', '@type': 'v:Thing', 't:x': 'y'")
            << s + "<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <v:Thing> .\n" + s
                + "<https://ex.test/x> \"y\" .\n";
        // There is no base to resolve '123' against, so every statement that has this node as
        // subject is dropped, including the link to the address. The address node survives as the
        // only blank node and gets the first label.
        QTest::newRow("relative id drops the node, not its children")
            << withVocab("'@id': '123', 'name': 'N', 'address': {'city': 'C'}")
            << QByteArray("_:c14n0 <https://ex.test/city> \"C\" .\n");
        QTest::newRow("equal values collapse")
            << withVocab("'@id': 'https://ex.test/s', 'a': ['x', 'x']") << s + "<https://ex.test/a> \"x\" .\n";
        QTest::newRow("JSON literal in canonical JSON")
            << withVocab("'@id': 'https://ex.test/s', 'j': {'@type': '@json', '@value': {'b': [10, -0, 'x\\u0001'], "
                         "'a': null}}")
            << s
                + "<https://ex.test/j> \"{\\\"a\\\":null,\\\"b\\\":[10,0,\\\"x\\\\u0001\\\"]}\"^^"
                  "<http://www.w3.org/1999/02/22-rdf-syntax-ns#JSON> .\n";
        // One entry makes one blank list cell, with its value as first and nil as rest. The
        // subject's line leads since '<' sorts before '_'.
        QTest::newRow("list") << withVocab("'@id': 'https://ex.test/s', 'l': {'@list': ['a']}")
                              << s + "<https://ex.test/l> _:c14n0 .\n"
                + "_:c14n0 <http://www.w3.org/1999/02/22-rdf-syntax-ns#first> \"a\" .\n"
                + "_:c14n0 <http://www.w3.org/1999/02/22-rdf-syntax-ns#rest> "
                  "<http://www.w3.org/1999/02/22-rdf-syntax-ns#nil> .\n";
    }
    void convertsValues()
    {
        QFETCH(QJsonObject, document);
        QFETCH(QByteArray, expected);
        QString error;
        const auto quads = JsonLd::canonicalNQuads(document, &error);
        QVERIFY2(quads, qPrintable(error));
        QCOMPARE(*quads, expected);
    }

    // Two blank nodes alike at first sight are told apart by what they link to, whatever the input order.
    void labelsLookalikeBlankNodesByTheirNeighbours()
    {
        const QJsonObject one = withVocab("'@id': 'https://ex.test/s', 'p': [{'q': {'r': '1'}}, {'q': {'r': '2'}}]");
        const QJsonObject two = withVocab("'@id': 'https://ex.test/s', 'p': [{'q': {'r': '2'}}, {'q': {'r': '1'}}]");
        const auto a = JsonLd::canonicalNQuads(one);
        const auto b = JsonLd::canonicalNQuads(two);
        QVERIFY(a && b);
        QCOMPARE(*a, *b);
        // Two links for p, two for q and two for r make six lines, which shows that the lookalike
        // nodes were not merged into one.
        QCOMPARE(a->count('\n'), 6);
    }

    // The reason is a piece of the expected error text, so a document refused for some other cause
    // still fails its row.
    void refuses_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown remote context")
            << object("{'@context': 'https://evil.test/context', 'a': 'b'}") << QStringLiteral("not available");
        // The credentials context already defines id as a protected term, and the second context
        // tries to give it another meaning.
        QTest::newRow("protected term redefined")
            << object("{'@context': ['https://www.w3.org/2018/credentials/v1', {'id': 'https://ex.test/id'}],\n"
                      "                          'id': 'x'}")
            << QStringLiteral("protected");
        QTest::newRow("unsupported reverse property")
            << withVocab("'@id': 'https://ex.test/s', '@reverse': {'p': {'@id': 'https://ex.test/o'}}")
            << QStringLiteral("unsupported");
        // Whole numbers are accepted in a JSON literal, as the conversion row with 10 and -0
        // shows; a fraction is refused.
        QTest::newRow("fraction in a JSON literal")
            << withVocab("'@id': 'https://ex.test/s', 'j': {'@type': '@json', '@value': [1.5]}")
            << QStringLiteral("JSON literal");
        // Expanding a needs b as its prefix, and expanding b needs a again, so the definitions
        // never resolve.
        QTest::newRow("cyclic term") << object("{'@context': {'a': 'b:x', 'b': 'a:y'}, 'a': '1'}")
                                     << QStringLiteral("cyclic");
    }
    void refuses()
    {
        QFETCH(QJsonObject, document);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!JsonLd::canonicalNQuads(document, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // Hostile shapes end with an error once their work passes the caps, not after exponential work.
    void boundsHostileDocuments_data()
    {
        QTest::addColumn<QJsonObject>("document");
        // Two blank hubs of blank nodes all alike: no node is unique, and every ordering of a hub's
        // members looks equally good, so the labelling would try them all.
        QJsonArray alike;
        for (int i = 0; i < 30; ++i) {
            alike.append(QJsonObject { { QStringLiteral("same"), QStringLiteral("x") } });
        }
        // The same object is used for both hubs, so they are alike too: 2 hubs with 30 leaves each
        // make 62 blank nodes.
        const QJsonObject member { { QStringLiteral("p"), alike } };
        QJsonObject hubs = withVocab("'k': 'v'");
        hubs.remove(QStringLiteral("k"));
        // A top-level @graph puts both hubs side by side, with no parent node that could tell them
        // apart.
        hubs.insert(QStringLiteral("@graph"), QJsonArray { member, member });
        QTest::newRow("many lookalike blank nodes") << hubs;

        QJsonArray many;
        for (int i = 0; i < 5000; ++i) {
            // Each node has its own number, so none look alike; here the sheer count has to
            // trigger the refusal, 5000 nodes plus the root.
            many.append(QJsonObject { { QStringLiteral("i"), i } });
        }
        QJsonObject wide = withVocab("'k': 'v'");
        wide.insert(QStringLiteral("p"), many);
        QTest::newRow("thousands of nodes") << wide;

        QJsonObject deep { { QStringLiteral("leaf"), 1 } };
        for (int i = 0; i < 100; ++i) {
            deep = QJsonObject { { QStringLiteral("n"), deep } };
        }
        // The object was built from the inside out, so the context goes in last to sit on the
        // outermost level, where it applies to all 100 levels below.
        deep.insert(QStringLiteral("@context"),
                    QJsonObject { { QStringLiteral("@vocab"), QStringLiteral("https://ex.test/") } });
        QTest::newRow("deep nesting") << deep;
    }
    void boundsHostileDocuments()
    {
        QFETCH(QJsonObject, document);
        QString error;
        QVERIFY(!JsonLd::canonicalNQuads(document, &error));
        // Elapsed time is not measured; work that never hits a cap would show up as a test that
        // does not finish.
        QVERIFY(!error.isEmpty());
    }
};

// No GUI application is needed. The moc include that follows is required because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(JsonLdTest)
#include "jsonldtest.moc"
