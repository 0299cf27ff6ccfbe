#pragma once

#include <QByteArray>
#include <QVariant>

namespace OrvoHealthCertificateParser {
/// Decodes a certificate payload; the result holds one record, or nothing
/// when the bytes are not a certificate of a known scheme.
QVariant parse(const QByteArray &data);
} // namespace OrvoHealthCertificateParser
