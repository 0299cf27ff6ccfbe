// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The cost of trust lists on the signature check: 2,000 signers in each published form against an empty folder.
//   first:  the trust folders are read again before the check (the first check of a run)
//   later:  the folders are read, every later check (compare with "one": the certificate's signer alone)
// peak_extra_kib: peak memory of one first check above that of the empty folder, measured in a forked child.
// "shipped": every trust file that ships with the program, read as on a fresh install (no file of the user's).

#include "certificatefixtures.h"
#include "orvohealthcertificate.h"
#include "orvohealthcertificateparser.h"
#include "orvotrustlists.h"
#include "orvovaccinationcertificate.h"
#include "schemefixtures.h"
#include "trust/truststore.h"
#include "trustlistfixtures.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int signerCount = 2000;

// Many distinct signer certificates under one key: the lists' size is what counts here.
QVector<QByteArray> manySigners(int count)
{
    QVector<QByteArray> ders { Fixtures::signerCertificateDer() };
    EVP_PKEY *key = EVP_EC_gen("P-256");
    while (ders.size() < count) {
        X509 *cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 100000 + ders.size());
        ASN1_TIME_set(X509_getm_notBefore(cert), 1577836800);
        ASN1_TIME_set(X509_getm_notAfter(cert), 2208988800);
        X509_set_pubkey(cert, key);
        X509_NAME *name = X509_get_subject_name(cert);
        const QByteArray cn = "Bench signer " + QByteArray::number(ders.size());
        X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("XX"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(cn.constData()),
                                   -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509_EXTENSION *usage = X509V3_EXT_conf_nid(nullptr, nullptr, NID_key_usage, "critical,digitalSignature");
        X509_add_ext(cert, usage, -1);
        X509_EXTENSION_free(usage);
        X509_sign(cert, key, EVP_sha256());
        QByteArray der(i2d_X509(cert, nullptr), Qt::Uninitialized);
        auto *p = reinterpret_cast<unsigned char *>(der.data());
        i2d_X509(cert, &p);
        X509_free(cert);
        ders.append(der);
    }
    EVP_PKEY_free(key);
    return ders;
}

bool isShipped(const std::string &form)
{
    return form.find("shipped") != std::string::npos;
}

// One folder per form, made once.
const QString &folder(const std::string &form)
{
    static QTemporaryDir root;
    static std::map<std::string, QString> folders;
    static const QString shipped = QStringLiteral(SANIVO_SHIPPED_TRUST_DIR);
    if (isShipped(form)) {
        return shipped;
    }
    auto it = folders.find(form);
    if (it != folders.end()) {
        return it->second;
    }
    static const QVector<QByteArray> signers = manySigners(signerCount);
    const QString path = root.filePath(QString::fromStdString(form));
    QDir().mkpath(path);
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(path + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    };
    using namespace TrustListFixtures;
    if (form == "eu") {
        const QByteArray list = euTrustList(signers);
        write(QStringLiteral("trustlist"), list);
        write(QStringLiteral("trustlistsig"), euTrustListSignature(list));
        write(QStringLiteral("signer.pem"), listSignerPem(0));
    } else if (form == "who") {
        QVector<WhoEntry> entries;
        for (const QByteArray &der : signers) {
            entries.append(WhoEntry { der });
        }
        write(QStringLiteral("did.json"), whoDid(entries));
    } else if (form == "se") {
        QVector<SwedishKey> keys;
        for (const QByteArray &der : signers) {
            keys.append(SwedishKey { der });
        }
        write(QStringLiteral("dsc-tl.jws"), swedishList(keys));
    } else if (form == "de") {
        write(QStringLiteral("dsc-list.txt"), germanList(signers));
    } else if (form == "pem") {
        QByteArray pem;
        for (const QByteArray &der : signers) {
            pem += "-----BEGIN CERTIFICATE-----\n" + der.toBase64() + "\n-----END CERTIFICATE-----\n";
        }
        write(QStringLiteral("signers.pem"), pem);
    } else if (form == "one") {
        write(QStringLiteral("signer.pem"), Fixtures::signerCertificatePem());
    } else if (form == "vci-one") {
        write(QStringLiteral("issuer.json"),
              SchemeFixtures::shcKeySet(QStringLiteral("https://shc.sanivo.test/issuer")));
    } else if (form == "vci") {
        // 2,000 issuers of SMART Health Cards, the card's among them.
        QByteArray json = "{\"directory\":\"bench\",\"time\":\"2022-01-01T00:00:00Z\",\"issuerInfo\":[";
        const QJsonObject jwk = SchemeFixtures::jwk(0);
        for (int i = 0; i < signerCount; ++i) {
            const QString iss = i == 0 ? QStringLiteral("https://shc.sanivo.test/issuer")
                                       : QStringLiteral("https://issuer%1.sanivo.test").arg(i);
            json += (i ? "," : "") + QByteArray("{\"issuer\":{\"iss\":\"") + iss.toUtf8()
                + "\",\"name\":\"Issuer\"},\"keys\":[{\"kty\":\"EC\",\"crv\":\"P-256\",\"use\":\"sig\",\"alg\":"
                  "\"ES256\","
                  "\"kid\":\""
                + SchemeFixtures::shcKid(0).toUtf8() + "\",\"x\":\"" + jwk.value(QLatin1String("x")).toString().toUtf8()
                + "\",\"y\":\"" + jwk.value(QLatin1String("y")).toString().toUtf8() + "\"}]}";
        }
        write(QStringLiteral("vci_snapshot.json"), json + "]}");
        write(QStringLiteral("vci_snapshot.sig"), vciSnapshotSignature(json + "]}"));
        write(QStringLiteral("signer.pem"), listSignerPem(0));
    }
    return folders.emplace(form, path).first->second;
}

QByteArray payloadFor(const std::string &form)
{
    static const QByteArray dcc = Fixtures::vaccination();
    static const QByteArray shc = SchemeFixtures::shc();
    return form.rfind("vci", 0) == 0 ? shc : dcc;
}

QString noShippedTrust()
{
    static QTemporaryDir none;
    return none.path();
}

void trustOnly(const std::string &form)
{
    OrvoTrustLists::setShippedFolder(isShipped(form) ? folder(form) : noShippedTrust());
    TrustStore::instance().clear();
    if (isShipped(form)) {
        // The default folders, read on the first check as on a fresh install.
        TrustStore::instance().reload();
    } else {
        OrvoHealthCertificate::addTrustDirectory(folder(form));
    }
}

int signatureOf(const QByteArray &payload)
{
    const QVariant record = OrvoHealthCertificateParser::parse(payload);
    return record.value<OrvoVaccinationCertificate>().signatureState();
}

// Run in a fresh process (the bench's own program again), so no memory freed by earlier runs hides the growth: one
// check with nothing trusted, then one with the folder; the growth of the peak between the two.
long peakKiB(const std::string &form)
{
    const QString &dir = folder(form);
    int pipes[2];
    if (::pipe(pipes) != 0) {
        return -1;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipes[1], STDOUT_FILENO);
        ::setenv("BENCH_PEAK_DIR", QFile::encodeName(dir).constData(), 1);
        ::setenv("BENCH_PEAK_SHC", form.rfind("vci", 0) == 0 ? "1" : "0", 1);
        ::execl("/proc/self/exe", "bench-trustlists", static_cast<char *>(nullptr));
        ::_exit(1);
    }
    ::close(pipes[1]);
    char buffer[64] = {};
    const ssize_t got = ::read(pipes[0], buffer, sizeof(buffer) - 1);
    ::waitpid(child, nullptr, 0);
    ::close(pipes[0]);
    return got > 0 ? std::strtol(buffer, nullptr, 10) : -1;
}

long maxRssKiB()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int peakMode(const char *dir, bool shc)
{
    const QByteArray payload = shc ? SchemeFixtures::shc() : Fixtures::vaccination();
    TrustStore::instance().clear();
    signatureOf(payload);
    const long before = maxRssKiB();
    OrvoHealthCertificate::addTrustDirectory(QFile::decodeName(dir));
    signatureOf(payload);
    std::printf("%ld\n", maxRssKiB() - before);
    return 0;
}

void BM_FirstCheck(benchmark::State &state, const std::string &form)
{
    const QByteArray payload = payloadFor(form);
    trustOnly(form);
    // The fixtures' signer is in neither the empty nor the shipped folder.
    const bool empty = form.find("empty") != std::string::npos || isShipped(form);
    if (signatureOf(payload)
        != (empty ? OrvoHealthCertificate::UnknownSignature : OrvoHealthCertificate::ValidSignature)) {
        state.SkipWithError("unexpected signature state");
        return;
    }
    for (auto _ : state) {
        // Forgetting what was read is no part of a first check.
        state.PauseTiming();
        TrustStore::instance().reload();
        state.ResumeTiming();
        benchmark::DoNotOptimize(OrvoHealthCertificateParser::parse(payload));
    }
    state.counters["peak_extra_kib"] = double(peakKiB(form));
}

void BM_LaterCheck(benchmark::State &state, const std::string &form)
{
    const QByteArray payload = payloadFor(form);
    trustOnly(form);
    signatureOf(payload);
    for (auto _ : state) {
        benchmark::DoNotOptimize(OrvoHealthCertificateParser::parse(payload));
    }
}

// The store's own part of a later check: the signers of the certificate's key id, or its SMART issuer key.
void BM_Lookup(benchmark::State &state, const std::string &form)
{
    trustOnly(form);
    signatureOf(payloadFor(form));
    const QByteArray kid = Fixtures::signerKid();
    const QString iss = QStringLiteral("https://shc.sanivo.test/issuer");
    const QString shcKid = SchemeFixtures::shcKid(0);
    const bool shc = form.rfind("vci", 0) == 0;
    for (auto _ : state) {
        if (shc) {
            benchmark::DoNotOptimize(TrustStore::instance().issuerKeys(TrustStore::Scheme::Shc, iss, shcKid));
        } else {
            benchmark::DoNotOptimize(TrustStore::instance().signers(kid));
        }
    }
}

const bool registered = [] {
    // An empty user folder, so only the folders made here count.
    static QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home.filePath(QStringLiteral("none"))));
    OrvoTrustLists::setShippedFolder(noShippedTrust());
    // "one": the certificate's signer alone, the baseline of later checks (a check that verifies).
    for (const char *form :
         { "empty", "one", "eu", "who", "se", "de", "pem", "vci-empty", "vci-one", "vci", "shipped", "vci-shipped" }) {
        benchmark::RegisterBenchmark((std::string("BM_FirstCheck/") + form).c_str(), BM_FirstCheck, std::string(form))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_LaterCheck/") + form).c_str(), BM_LaterCheck, std::string(form))
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_Lookup/") + form).c_str(), BM_Lookup, std::string(form));
    }
    return true;
}();
} // namespace

int main(int argc, char **argv)
{
    if (const char *dir = std::getenv("BENCH_PEAK_DIR")) {
        return peakMode(dir, qgetenv("BENCH_PEAK_SHC") == "1");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
