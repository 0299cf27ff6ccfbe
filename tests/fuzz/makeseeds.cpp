// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// Writes the fuzzer's seed corpus: our own fixtures, as payloads and as the COSE bytes inside them.
#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "formats/base45.h"
#include "schemefixtures.h"
#include "trustlistfixtures.h"
#include "whofixtures.h"

#include <QCborArray>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <zlib.h>

namespace {
// Opening for writing truncates, so a seed from an earlier run is replaced rather than appended
// to. A file that cannot be opened is skipped, and main still returns 0.
void write(const QDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

// Takes off the outer layers of a "HC1:" payload, in the order a reader does: the four prefix
// characters, then Base45, then zlib. What is left is the COSE message.
QByteArray inner(const QByteArray &payload)
{
    QByteArray compressed;
    Base45::decode(payload.mid(4), compressed);
    // uncompress reads this as the room in the buffer and writes back the number of bytes
    // produced. A message may therefore be at most 64 KiB; the bomb seed is written as a payload
    // and does not come through here.
    uLongf length = 64 * 1024;
    QByteArray out(static_cast<int>(length), Qt::Uninitialized);
    uncompress(reinterpret_cast<Bytef *>(out.data()), &length, reinterpret_cast<const Bytef *>(compressed.constData()),
               compressed.size());
    // Cuts the buffer to the bytes really inflated; without this the seed would end in
    // uninitialised memory.
    out.resize(static_cast<int>(length));
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    // Without a target directory nothing is written, and the exit code tells the calling build
    // step.
    if (argc < 2) {
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    Fixtures::TestSpec pcr;
    pcr.nucleicAcid = true;
    Fixtures::VaccinationSpec ps;
    ps.signing.algorithm = Fixtures::Algorithm::PS256;
    ps.signing.cwtTag = true;
    Fixtures::RecoverySpec unprotectedKid;
    // Moves the key id to the other COSE header, so the corpus has a seed for both places a reader
    // must look.
    unprotectedKid.signing.kidPlacement = Fixtures::KidPlacement::Unprotected;
    const QList<QPair<QString, QByteArray>> seeds = {
        { QStringLiteral("vaccination"), Fixtures::vaccination() },
        { QStringLiteral("test-rapid"), Fixtures::test() },
        { QStringLiteral("test-pcr"), Fixtures::test(pcr) },
        { QStringLiteral("recovery"), Fixtures::recovery(unprotectedKid) },
        { QStringLiteral("vaccination-ps256"), Fixtures::vaccination(ps) },
    };
    for (const auto &seed : seeds) {
        write(dir, seed.first + QStringLiteral(".txt"), seed.second);
        // The fuzzer puts the outer layers around each small input itself, so a seed without them
        // lets mutations change COSE bytes directly instead of breaking the Base45 or zlib first.
        write(dir, seed.first + QStringLiteral(".cose"), inner(seed.second));
    }
    write(dir, QStringLiteral("bomb.txt"), Fixtures::deflateBomb(1024 * 1024));

    // The other schemes: whole payloads, then the layers the fuzzer wraps itself.
    SchemeFixtures::ShcSpec lab;
    lab.lab = true;
    // One JWS is kept for three seeds, so the whole card, its chunks and the bare text all carry
    // the same content.
    const QByteArray card = SchemeFixtures::shcJws();
    write(dir, QStringLiteral("shc.txt"), SchemeFixtures::shcFromJws(card));
    write(dir, QStringLiteral("shc-lab.txt"), SchemeFixtures::shc(lab));
    // One chunk a line: the fuzzer splits its input at line breaks and parses each line, which
    // lets the three parts meet in the chunk memory within one run.
    write(dir, QStringLiteral("shc-chunks.txt"), SchemeFixtures::shcChunks(card, 3).join('\n'));
    write(dir, QStringLiteral("shc.jws"), card);
    write(dir, QStringLiteral("shc.json"), SchemeFixtures::shcPayloadJson());
    write(dir, QStringLiteral("shc-lab.json"), SchemeFixtures::shcPayloadJson(lab));
    const QByteArray pass = SchemeFixtures::nzcp();
    write(dir, QStringLiteral("nzcp.txt"), pass);
    QByteArray cose;
    // Drops the eight characters of "NZCP:/1/" and leaves the Base32 text.
    const QByteArray base32 = pass.mid(8);
    quint32 buffer = 0;
    int bits = 0;
    for (const char c : base32) {
        // 'A' to 'Z' stand for 0 to 25 and '2' to '7' for 26 to 31. Bits already used are shifted
        // out at the top of the buffer, which does no harm since at most 12 bits are waiting at a
        // time.
        buffer = (buffer << 5) | quint32(c >= 'A' ? c - 'A' : c - '2' + 26);
        bits += 5;
        // Two characters give 10 bits: the upper 8 become a byte and 2 stay for the next one. Bits
        // left over after the last character are padding and are dropped.
        if (bits >= 8) {
            bits -= 8;
            cose.append(char((buffer >> bits) & 0xff));
        }
    }
    write(dir, QStringLiteral("nzcp.cose"), cose);
    const QJsonObject divoc = DivocFixtures::sign(DivocFixtures::vaccinationCredential());
    const QByteArray divocJson = QJsonDocument(divoc).toJson(QJsonDocument::Compact);
    write(dir, QStringLiteral("divoc.txt"), DivocFixtures::qrText(divocJson));
    write(dir, QStringLiteral("divoc.zip"), DivocFixtures::zip({ { QStringLiteral("certificate.json"), divocJson } }));
    write(dir, QStringLiteral("divoc.json"), divocJson);
    write(dir, QStringLiteral("divoc-test.json"),
          QJsonDocument(DivocFixtures::sign(DivocFixtures::testCredential(), DivocFixtures::Key::Ed25519))
              .toJson(QJsonDocument::Compact));
    // A COSE_Sign1 message is a tagged array of protected header, unprotected header, payload and
    // signature, so element 2 holds the claims. This needs the bytes decoded by the loop above.
    write(dir, QStringLiteral("nzcp.claims"), QCborValue::fromCbor(cose).taggedValue().toArray().at(2).toByteArray());

    // The WHO payloads, and their claims as the fuzzer signs them itself; the ICAO seals and their data.
    WhoFixtures::DdccSpec legacy;
    legacy.legacy = true;
    legacy.undefinedValues = true;
    write(dir, QStringLiteral("icvp.txt"), WhoFixtures::icvp());
    // The bare map without a signature: the fuzzer signs an input itself when it reads as a CBOR
    // map.
    write(dir, QStringLiteral("icvp.claims"), QCborValue(WhoFixtures::icvpClaims()).toCbor());
    write(dir, QStringLiteral("ddcc-vs.txt"), WhoFixtures::ddccVaccination());
    write(dir, QStringLiteral("ddcc-tr.txt"), WhoFixtures::ddccTest());
    write(dir, QStringLiteral("ddcc-legacy.txt"), WhoFixtures::ddccVaccination(legacy));
    write(dir, QStringLiteral("ddcc-legacy.cose"), inner(WhoFixtures::ddccVaccination(legacy)));
    WhoFixtures::IcaoSpec icaoTest;
    icaoTest.test = true;
    write(dir, QStringLiteral("icao-vacc.json"), WhoFixtures::icao());
    write(dir, QStringLiteral("icao-test.json"), WhoFixtures::icao(icaoTest));
    // The fuzzer places this text after "data": beside the signature block of a fixture seal, so
    // it has to be a complete JSON value.
    write(dir, QStringLiteral("icao-vacc.data"), QJsonDocument(WhoFixtures::icaoData()).toJson(QJsonDocument::Compact));

    // Trust lists in each published form.
    using namespace TrustListFixtures;
    const QByteArray signer = Fixtures::signerCertificateDer();
    const QByteArray list = euTrustList({ signer, listSignerDer(1) });
    write(dir, QStringLiteral("trustlist"), list);
    write(dir, QStringLiteral("trustlistsig"), euTrustListSignature(list));
    write(dir, QStringLiteral("de-dsc-list.txt"), germanList({ signer }));
    write(dir, QStringLiteral("se-dsc-tl.jws"),
          swedishList({ SwedishKey { signer, { QStringLiteral("1.3.6.1.4.1.0.1847.2021.1.1") } } }));
    write(dir, QStringLiteral("who-did.json"), whoDid({ WhoEntry { signer } }));
    write(dir, QStringLiteral("vci_snapshot.json"),
          vciSnapshot(QStringLiteral("https://shc.sanivo.test/issuer"), { SchemeFixtures::jwk(0) },
                      QStringLiteral("Issuer")));
    write(dir, QStringLiteral("signer.pem"), listSignerPem(0));
    // Trust folders as the fuzzer splits them: a list, its signature file, another anchor.
    const QByteArray separator = "\n=====\n";
    const QByteArray directory
        = vciSnapshot(QStringLiteral("https://shc.sanivo.test/issuer"), { SchemeFixtures::jwk(0) });
    // The signature is made over exactly these list bytes, so both parts must come from the same
    // variable. No anchor is needed here, as the fuzzer puts listSignerPem(0) into each folder
    // itself.
    write(dir, QStringLiteral("folder-eu"), list + separator + euTrustListSignature(list));
    // Three parts and the fuzzer's own anchor make four files, which is as many as it takes from
    // one input.
    write(dir, QStringLiteral("folder-eu-other-signer"),
          list + separator + euTrustListSignature(list, EuSignature { 1 }) + separator + listSignerPem(1));
    write(dir, QStringLiteral("folder-vci"), directory + separator + vciSnapshotSignature(directory));
    write(dir, QStringLiteral("folder-se"), swedishList({ SwedishKey { signer } }) + separator + listSignerDer(1));
    return 0;
}
