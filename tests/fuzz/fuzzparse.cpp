#include "certificatefixtures.h"
#include "orvohealthcertificateparser.h"
#include "truststore.h"

#include <cstddef>
#include <cstdint>

// Each input is tried as a whole payload, and as the bytes inside "HC1:",
// Base45 and zlib, so mutations also reach the COSE and CBOR decoding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool trusted = [] {
        TrustStore::instance().clear();
        return TrustStore::instance().addCertificate(Fixtures::signerCertificateDer());
    }();
    Q_UNUSED(trusted)
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    OrvoHealthCertificateParser::parse(bytes);
    if (size < 16 * 1024) {
        OrvoHealthCertificateParser::parse(Fixtures::wrap(bytes));
    }
    return 0;
}
