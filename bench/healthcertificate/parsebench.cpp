#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "truststore.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
// The signer is trusted through a folder on disk, as in the program.
void trustOnce()
{
    static QTemporaryDir dir;
    static const bool done = [] {
        TrustStore::instance().clear();
        Fixtures::writeSignerCertificate(dir.path());
        QFile shc(dir.filePath(QStringLiteral("shc-issuer.json")));
        shc.open(QIODevice::WriteOnly);
        shc.write(SchemeFixtures::shcKeySet(QStringLiteral("https://shc.sanivo.test/issuer")));
        shc.close();
        QFile did(dir.filePath(QStringLiteral("nzcp-did.json")));
        did.open(QIODevice::WriteOnly);
        did.write(SchemeFixtures::nzcpDidDocument());
        did.close();
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        return true;
    }();
    Q_UNUSED(done)
}

void run(benchmark::State &state, const QByteArray &payload, OrvoHealthCertificate::SignatureValidation expected)
{
    trustOnce();
    if (OrvoHealthCertificateParser::parse(payload).value<OrvoVaccinationCertificate>().signatureState() != expected) {
        state.SkipWithError("unexpected signature state");
        return;
    }
    const int loads = TrustStore::instance().directoryLoads();
    for (auto _ : state) {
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

void BM_RejectDeflateBomb(benchmark::State &state)
{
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
BENCHMARK(BM_RejectDeflateBomb)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
