#pragma once

#include <QByteArray>
#include <QVariant>

namespace OrvoHealthCertificateParser {
/// Decodes a certificate payload; the result holds one record, or nothing
/// when the bytes are not a certificate of a known scheme (EU DCC "HC1:",
/// SMART Health Card "shc:/", NZ COVID Pass "NZCP:/1/", DIVOC "B64:"). A chunk of a chunked
/// health card yields nothing but is kept in memory for this run (a few dozen
/// at most, oldest dropped first); the chunk that completes a card yields it.
QVariant parse(const QByteArray &data);
} // namespace OrvoHealthCertificateParser
