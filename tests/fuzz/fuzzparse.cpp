// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatefixtures.h"
#include "divocfixtures.h"
#include "formats/base64.h"
#include "formats/jsonld.h"
#include "orvohealthcertificateparser.h"
#include "schemefixtures.h"
#include "schemes/shcdecoder.h"
#include "trust/truststore.h"
#include "trustlistfixtures.h"
#include "whofixtures.h"

#include <QCborMap>
#include <QCborValue>

#include <QDir>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

// Each input is tried as a whole payload, line by line (so chunked cards meet
// the chunk memory), and as the bytes inside each scheme's outer layers: inside
// "HC1:", Base45 and zlib; as the JWS text and as the deflated JSON of a card;
// as the COSE message and as the claims of a pass; as a DIVOC zip and as the
// credential inside one, and straight to the JSON-LD canonicaliser. So
// mutations also reach the COSE, CBOR, JWS, JSON, zip and JSON-LD decoding.
// The WHO payloads meet it as the claims of a signed "HC1:" code, the ICAO
// seals as the signed data of a code with a real signature block. Each input
// is also read as a trust file, whole, as the payload of a Swedish list and
// after a German list's signature line, and as the files of one trust folder:
// split at each "\n=====\n" (a list, its signature file, an anchor), beside a
// list signer's certificate, so lists meet their signature checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool trusted = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("sanivo.healthcertificate.info=false"));
        TrustStore::instance().clear();
        TrustStore::instance().addIssuerKeys(
            SchemeFixtures::shcKeySet(QStringLiteral("https://shc.sanivo.test/issuer")));
        TrustStore::instance().addIssuerKeys(SchemeFixtures::nzcpDidDocument());
        const QString divocKeys = QDir::temp().filePath(QStringLiteral("sanivo-fuzz-divoc-keys"));
        DivocFixtures::writeKeys(divocKeys);
        TrustStore::instance().addDirectory(divocKeys);
        TrustStore::instance().addCertificate(WhoFixtures::cscaCertificateDer());
        return TrustStore::instance().addCertificate(Fixtures::signerCertificateDer());
    }();
    Q_UNUSED(trusted)
    ShcDecoder::forgetChunks();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    OrvoHealthCertificateParser::parse(bytes);
    if (bytes.contains('\n')) {
        const QList<QByteArray> lines = bytes.split('\n');
        for (int i = 0; i < lines.size() && i < 64; ++i) {
            OrvoHealthCertificateParser::parse(lines[i]);
        }
    }
    TrustStore::inspect(bytes);
    TrustStore::inspect(Base64::encodeUrl("{\"alg\":\"ES256\",\"x5c\":[]}") + '.' + Base64::encodeUrl(bytes) + ".AAAA");
    TrustStore::inspect("c2lnbmF0dXJl\n" + bytes);
    static const QByteArray anchor = TrustListFixtures::listSignerPem(0);
    QVector<QByteArray> folder { anchor };
    int from = 0;
    for (int at = bytes.indexOf("\n=====\n"); folder.size() < 4; at = bytes.indexOf("\n=====\n", from)) {
        folder.append(bytes.mid(from, at < 0 ? -1 : at - from));
        if (at < 0) {
            break;
        }
        from = at + 7;
    }
    TrustStore::inspectTogether(folder);
    if (size < 8 * 1024) {
        OrvoHealthCertificateParser::parse(Fixtures::wrap(bytes));
        OrvoHealthCertificateParser::parse(SchemeFixtures::shcFromJws(bytes));
        OrvoHealthCertificateParser::parse(SchemeFixtures::shcFromJws(SchemeFixtures::shcJwsFromJson(bytes)));
        OrvoHealthCertificateParser::parse("NZCP:/1/" + SchemeFixtures::base32(bytes));
        OrvoHealthCertificateParser::parse(SchemeFixtures::nzcpFromClaims(bytes));
        OrvoHealthCertificateParser::parse("B64:" + bytes.toBase64());
        OrvoHealthCertificateParser::parse(DivocFixtures::qrText(bytes));
        if (const std::optional<QJsonObject> document = JsonLd::parseDocument(bytes)) {
            JsonLd::canonicalNQuads(*document);
        }
        const QCborValue claims = QCborValue::fromCbor(bytes);
        if (claims.isMap()) {
            OrvoHealthCertificateParser::parse(Fixtures::fromClaims(claims.toMap()));
        }
        static const QByteArray seal = WhoFixtures::icao();
        static const int sigAt = seal.indexOf("{\"alg\"");
        static const QByteArray sig = seal.mid(sigAt, seal.indexOf('}', sigAt) + 1 - sigAt);
        OrvoHealthCertificateParser::parse("{\"sig\":" + sig + ",\"data\":" + bytes + "}");
    }
    return 0;
}
