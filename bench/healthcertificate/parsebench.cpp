// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "formats/jsonld.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "trust/truststore.h"
#include "whofixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// The signer is trusted through a folder on disk, as in the program.
void trustOnce()
{
    // Static, so the folder stays on disk until the process ends; a local one would be deleted on
    // return, while the store still has its path registered.
    static QTemporaryDir dir;
    // The initialiser of a function-local static runs on the first call only. The library may call
    // a benchmark function several times while it settles on an iteration count, and those calls,
    // like the other benchmarks, reuse the same keys.
    static const bool done = [] {
        // A log line for each unchecked DIVOC signature would be measured too.
        QLoggingCategory::setFilterRules(QStringLiteral("sanivo.healthcertificate.info=false"));
        // Has to come before addTrustDirectory() below, so that the store starts from the
        // fixtures' keys alone.
        TrustStore::instance().clear();
        Fixtures::writeSignerCertificate(dir.path());
        QFile shc(dir.filePath(QStringLiteral("shc-issuer.json")));
        shc.open(QIODevice::WriteOnly);
        shc.write(SchemeFixtures::shcKeySet(QStringLiteral("https://shc.sanivo.test/issuer")));
        // Closing flushes QFile's buffer, so the key set is complete on disk before the folder is
        // registered.
        shc.close();
        QFile did(dir.filePath(QStringLiteral("nzcp-did.json")));
        did.open(QIODevice::WriteOnly);
        did.write(SchemeFixtures::nzcpDidDocument());
        did.close();
        DivocFixtures::writeKeys(dir.path());
        WhoFixtures::writeCscaCertificate(dir.path());
        // Registered last, when all the key files are written: no reading of the folder can then
        // find it half filled.
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        return true;
    }();
    Q_UNUSED(done)
}

// Shared body of the parse benchmarks. It parses the payload once untimed, compares the signature
// state with the expected one, then times the same parse. The check matters because a payload that
// took another path, say an unknown key instead of a verified signature, would still give a
// plausible but meaningless time.
void run(benchmark::State &state, const QByteArray &payload, OrvoHealthCertificate::SignatureValidation expected)
{
    trustOnce();
    const QVariant record = OrvoHealthCertificateParser::parse(payload);
    // A QVariant holding another type converts to a default-constructed value, so the record is
    // tried both as a vaccination and as a test; the run is given up only if neither has the
    // expected state.
    if (record.value<OrvoVaccinationCertificate>().signatureState() != expected
        && record.value<OrvoTestCertificate>().signatureState() != expected) {
        state.SkipWithError("unexpected signature state");
        return;
    }
    // Read after the untimed parse, so the loads that parse caused are left out. The counter below
    // is the difference over the whole loop, not per iteration: 0 means every timed parse worked
    // from keys already in memory.
    const int loads = TrustStore::instance().directoryLoads();
    for (auto _ : state) {
        // Nothing uses the result; DoNotOptimize keeps the compiler from dropping the work.
        benchmark::DoNotOptimize(OrvoHealthCertificateParser::parse(payload));
    }
    state.counters["disk_loads"] = TrustStore::instance().directoryLoads() - loads;
}

void BM_ParseTrustedSigner(benchmark::State &state)
{
    run(state, Fixtures::vaccination(), OrvoHealthCertificate::ValidSignature);
}

// Everything but the signature check: no trusted signer has this key id.
void BM_ParseUnknownSigner(benchmark::State &state)
{
    Fixtures::VaccinationSpec spec;
    spec.signing.kid = QByteArray::fromHex("0011223344556677");
    run(state, Fixtures::vaccination(spec), OrvoHealthCertificate::UnknownSignature);
}

void BM_ParsePS256TrustedSigner(benchmark::State &state)
{
    static QTemporaryDir dir;
    Fixtures::writeSignerCertificate(dir.path(), Fixtures::Algorithm::PS256);
    OrvoHealthCertificate::addTrustDirectory(dir.path());
    Fixtures::VaccinationSpec spec;
    // Must match the algorithm given to writeSignerCertificate() above: a PS256 signature needs an
    // RSA key and cannot verify against an elliptic-curve one.
    spec.signing.algorithm = Fixtures::Algorithm::PS256;
    run(state, Fixtures::vaccination(spec), OrvoHealthCertificate::ValidSignature);
}

// A three-dose card; without a trusted key it costs everything but the signature check.
void BM_ParseShcTrustedKey(benchmark::State &state)
{
    SchemeFixtures::ShcSpec spec;
    spec.doses.append({ QStringLiteral("207"), QStringLiteral("2021-11-20") });
    run(state, SchemeFixtures::shc(spec), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseShcUnknownKey(benchmark::State &state)
{
    SchemeFixtures::ShcSpec spec;
    spec.doses.append({ QStringLiteral("207"), QStringLiteral("2021-11-20") });
    // The doses are the same as in BM_ParseShcTrustedKey, so the payloads differ in their key id
    // and the gap between the two times is mostly the signature check.
    spec.kid = SchemeFixtures::shcKid(5);
    run(state, SchemeFixtures::shc(spec), OrvoHealthCertificate::UnknownSignature);
}

void BM_ParseNzcpTrustedKey(benchmark::State &state)
{
    run(state, SchemeFixtures::nzcp(), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseNzcpUnknownKey(benchmark::State &state)
{
    SchemeFixtures::NzcpSpec spec;
    spec.kid = QStringLiteral("key-5");
    run(state, SchemeFixtures::nzcp(spec), OrvoHealthCertificate::UnknownSignature);
}

// The WHO payloads share the EU envelope; an unknown key id costs everything but the signature check.
void BM_ParseIcvpTrustedSigner(benchmark::State &state)
{
    run(state, WhoFixtures::icvp(), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseIcvpUnknownSigner(benchmark::State &state)
{
    WhoFixtures::IcvpSpec spec;
    spec.signing.kid = QByteArray::fromHex("0011223344556677");
    run(state, WhoFixtures::icvp(spec), OrvoHealthCertificate::UnknownSignature);
}

void BM_ParseDdccTrustedSigner(benchmark::State &state)
{
    run(state, WhoFixtures::ddccVaccination(), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseDdccUnknownSigner(benchmark::State &state)
{
    WhoFixtures::DdccSpec spec;
    spec.signing.kid = QByteArray::fromHex("0011223344556677");
    run(state, WhoFixtures::ddccVaccination(spec), OrvoHealthCertificate::UnknownSignature);
}

void BM_ParseDdccLegacy(benchmark::State &state)
{
    WhoFixtures::DdccSpec spec;
    // The key id is left at its default, yet the expected state is UnknownSignature. Compare this
    // time with BM_ParseDdccUnknownSigner, not with the trusted run.
    spec.legacy = true;
    run(state, WhoFixtures::ddccVaccination(spec), OrvoHealthCertificate::UnknownSignature);
}

void BM_ParseIcaoTrustedSigner(benchmark::State &state)
{
    run(state, WhoFixtures::icao(), OrvoHealthCertificate::ValidSignature);
}

// Everything but the cryptography, canonical form included: the seal names an algorithm we do not check.
void BM_ParseIcaoWithoutCrypto(benchmark::State &state)
{
    // The edit is made on the finished payload, after signing. Both names have the same length, so
    // the size stays equal to the trusted run's. If the text were not found, the payload would
    // stay intact and verify, and run() would report the unexpected state.
    run(state, WhoFixtures::icao().replace("\"ES256\"", "\"ES384\""), OrvoHealthCertificate::InvalidSignature);
}

void BM_ParseIcaoTestTrustedSigner(benchmark::State &state)
{
    WhoFixtures::IcaoSpec spec;
    // Yields a test instead of a vaccination, the case for which run() also looks at
    // OrvoTestCertificate.
    spec.test = true;
    run(state, WhoFixtures::icao(spec), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseIcaoTestWithoutCrypto(benchmark::State &state)
{
    WhoFixtures::IcaoSpec spec;
    spec.test = true;
    run(state, WhoFixtures::icao(spec).replace("\"ES256\"", "\"ES384\""), OrvoHealthCertificate::InvalidSignature);
}

void BM_ParseDivocTrustedKey(benchmark::State &state)
{
    run(state, DivocFixtures::vaccination(DivocFixtures::Key::Rsa), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseDivocEd25519TrustedKey(benchmark::State &state)
{
    run(state, DivocFixtures::vaccination(DivocFixtures::Key::Ed25519), OrvoHealthCertificate::ValidSignature);
}

// Zip, JSON and fields, and the key lookup in the trust folder; no canonical form, no signature.
void BM_ParseDivocUnknownKey(benchmark::State &state)
{
    // Still signed with the RSA key; only the name of the key is one that the trust folder does
    // not hold.
    const QJsonObject credential = DivocFixtures::sign(DivocFixtures::vaccinationCredential(), DivocFixtures::Key::Rsa,
                                                       QStringLiteral("did:example:nobody"));
    run(state, DivocFixtures::qrText(credential), OrvoHealthCertificate::UnknownSignature);
}

// The canonical N-Quads of a real-size credential (two evidence entries, 60 quads or so).
void BM_DivocCanonicalNQuads(benchmark::State &state)
{
    QJsonObject credential = DivocFixtures::vaccinationCredential();
    QJsonArray evidence = credential.value(QLatin1String("evidence")).toArray();
    QJsonObject second = evidence.at(0).toObject();
    // A separate id keeps this entry a node of its own. With the first entry's id both would
    // describe one node, and their equal statements would merge into fewer quads.
    second.insert(QStringLiteral("id"), QStringLiteral("https://cowin.gov.in/vaccine/31255246"));
    second.insert(QStringLiteral("dose"), 1);
    evidence.append(second);
    // Qt's JSON values are copies, so the longer array has to be put back into the credential.
    credential.insert(QStringLiteral("evidence"), evidence);
    // This untimed call shows that the credential canonicalises at all, and supplies the text for
    // the quad count.
    const auto quads = JsonLd::canonicalNQuads(credential);
    if (!quads) {
        state.SkipWithError("credential does not canonicalise");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonLd::canonicalNQuads(credential));
    }
    // Each quad ends in a newline, and N-Quads escapes newlines inside literals, so counting them
    // counts the quads.
    state.counters["quads"] = quads->count('\n');
}

// Two blank hubs of 30 blank nodes all alike: the labelling gives up at its work cap.
void BM_DivocHostileBlankNodes(benchmark::State &state)
{
    // Without an "@id" each object becomes a blank node, and with the same single property nothing
    // tells the 30 apart.
    QJsonArray alike;
    for (int i = 0; i < 30; ++i) {
        alike.append(QJsonObject { { QStringLiteral("same"), QStringLiteral("x") } });
    }
    const QJsonObject hub { { QStringLiteral("p"), alike } };
    // The same hub value listed twice gives two nodes, as it has no "@id": 2 hubs and 2 x 30
    // leaves, 62 blank nodes in all. "@vocab" turns "p" and "same" into full IRIs; undefined terms
    // would be dropped, and the graph with them.
    const QJsonObject document {
        { QStringLiteral("@context"),
          QJsonObject { { QStringLiteral("@vocab"), QStringLiteral("https://ex.test/") } } },
        { QStringLiteral("@graph"), QJsonArray { hub, hub } },
    };
    // The check is the reverse of the one in BM_DivocCanonicalNQuads: here an empty result is the
    // expected one, and a success means the work cap was not reached.
    if (JsonLd::canonicalNQuads(document)) {
        state.SkipWithError("hostile document canonicalised");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(JsonLd::canonicalNQuads(document));
    }
}

void BM_RejectDeflateBomb(benchmark::State &state)
{
    // Built outside the loop, so that only the parser's handling of it is timed.
    const QByteArray bomb = Fixtures::deflateBomb(1024 * 1024);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvoHealthCertificateParser::parse(bomb));
    }
}
} // namespace

BENCHMARK(BM_ParseTrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseUnknownSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParsePS256TrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseShcTrustedKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseShcUnknownKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseNzcpTrustedKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseNzcpUnknownKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDivocTrustedKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDivocEd25519TrustedKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDivocUnknownKey)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DivocCanonicalNQuads)->Unit(benchmark::kMicrosecond);
// Reported in milliseconds, unlike the others, so its figure cannot be compared with theirs
// without converting.
BENCHMARK(BM_DivocHostileBlankNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseIcvpTrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseIcvpUnknownSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDdccTrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDdccUnknownSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseDdccLegacy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseIcaoTrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseIcaoWithoutCrypto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseIcaoTestTrustedSigner)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseIcaoTestWithoutCrypto)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RejectDeflateBomb)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
