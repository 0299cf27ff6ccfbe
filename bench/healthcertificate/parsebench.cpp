#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotestcertificate.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "truststore.h"
#include "whofixtures.h"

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
        WhoFixtures::writeCscaCertificate(dir.path());
        OrvoHealthCertificate::addTrustDirectory(dir.path());
        return true;
    }();
    Q_UNUSED(done)
}

void run(benchmark::State &state, const QByteArray &payload, OrvoHealthCertificate::SignatureValidation expected)
{
    trustOnce();
    const QVariant record = OrvoHealthCertificateParser::parse(payload);
    if (record.value<OrvoVaccinationCertificate>().signatureState() != expected
        && record.value<OrvoTestCertificate>().signatureState() != expected) {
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
    run(state, WhoFixtures::icao().replace("\"ES256\"", "\"ES384\""), OrvoHealthCertificate::InvalidSignature);
}

void BM_ParseIcaoTestTrustedSigner(benchmark::State &state)
{
    WhoFixtures::IcaoSpec spec;
    spec.test = true;
    run(state, WhoFixtures::icao(spec), OrvoHealthCertificate::ValidSignature);
}

void BM_ParseIcaoTestWithoutCrypto(benchmark::State &state)
{
    WhoFixtures::IcaoSpec spec;
    spec.test = true;
    run(state, WhoFixtures::icao(spec).replace("\"ES256\"", "\"ES384\""), OrvoHealthCertificate::InvalidSignature);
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
