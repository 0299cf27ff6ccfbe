#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvovaccinationcertificate.h"
#include "truststore.h"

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
BENCHMARK(BM_RejectDeflateBomb)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
