// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "orvohealthcertificateparser.h"
#include "dccdecoder.h"
#include "divocdecoder.h"
#include "icaodecoder.h"
#include "nzcpdecoder.h"
#include "shcdecoder.h"
#include "signature.h"

namespace {
// A QR code holds a few KiB at most; anything much larger is not a certificate payload.
constexpr int maxPayloadSize = 16 * 1024;

using Decoder = QVariant (*)(const QByteArray &);

// One self-contained decoder per scheme, tried in turn.
constexpr Decoder decoders[] = {
    &DccDecoder::decode, &ShcDecoder::decode, &NzcpDecoder::decode, &IcaoDecoder::decode, &DivocDecoder::decode,
};
} // namespace

QVariant OrvoHealthCertificateParser::parse(const QByteArray &data)
{
    // A text file's final line break is not part of the payload.
    const QByteArray payload = data.trimmed();
    if (payload.isEmpty() || payload.size() > maxPayloadSize) {
        return {};
    }
    for (const auto decoder : decoders) {
        QVariant result = decoder(payload);
        if (!result.isNull()) {
            return result;
        }
    }
    return {};
}

QVariant OrvoHealthCertificateParser::parse(const QByteArray &data, Check check)
{
    if (check == Check::Signature) {
        return parse(data);
    }
    const SignatureCheck::Skip skip;
    return parse(data);
}
