// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "trust/trustfile.h"
#include "formats/base64.h"
#include "formats/jsonreader.h"
#include "trust/readers/trustfilereaders.h"

#include <QChar>
#include <QCryptographicHash>
#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OrvoTrustLists;

namespace {
// In the order they are tried, which decides what ambiguous content is: the first that recognises it reads it.
const TrustFileReader readers[] = {
    TrustFileReaders::pemIssuerKey,          TrustFileReaders::pemCertificates, TrustFileReaders::derCertificate,
    TrustFileReaders::vciDirectorySignature, TrustFileReaders::damagedDer,      TrustFileReaders::euTrustListSignature,
    TrustFileReaders::euTrustList,           TrustFileReaders::swedishDscList,  TrustFileReaders::germanDscList,
    TrustFileReaders::certificateList,       TrustFileReaders::whoDidList,      TrustFileReaders::nzcpDid,
    TrustFileReaders::jsonIssuerKey,         TrustFileReaders::vciDirectory,    TrustFileReaders::shcKeySet,
};
} // namespace

// Holds content by reference, so the caller's array must outlive this object. start must be a
// valid index, because the byte there is read at once.
TrustFileInput::TrustFileInput(const QByteArray &content, int start, bool full)
    : content(content)
    , start(start)
    , first(uchar(content.at(start)))
    , full(full)
{ }

// Defined here because the header only forward-declares JsonReader, and the unique_ptr needs the
// complete type to delete it.
TrustFileInput::~TrustFileInput() = default;

const JsonReader *TrustFileInput::json()
{
    // Set before parsing, so a failure is remembered too: later readers get null without the
    // content being parsed again.
    if (!m_jsonRead) {
        m_jsonRead = true;
        if (first == '{' || first == '[') {
            auto reader = std::make_unique<JsonReader>();
            if (reader->read(content.mid(start), TrustFiles::maxJsonDepth, TrustFiles::maxJsonNodes)
                && !reader->hasDuplicateKeys()) {
                m_json = std::move(reader);
            }
        }
    }
    return m_json.get();
}

// Starts from the worst result and lets a reader improve it. A reader that claims the content but
// returns early therefore leaves it Malformed, and content no reader claims stays Unrecognised.
void TrustFiles::read(const QByteArray &content, TrustFile &file, bool full)
{
    Entry &info = file.info;
    info.kind = Unrecognised;
    info.state = Malformed;
    if (content.size() > maxSize) {
        info.state = TooLarge;
        return;
    }
    // Taken over the whole content, including any byte-order mark and blanks skipped below.
    info.contentHash = sha256(content).toHex();
    int start = content.startsWith("\xef\xbb\xbf") ? 3 : 0;
    while (start < content.size() && QChar::isSpace(uchar(content.at(start)))) {
        ++start;
    }
    // Empty or blank content ends here as Malformed; it would also give TrustFileInput an index
    // past the end.
    if (start >= content.size()) {
        return;
    }
    TrustFileInput input(content, start, full);
    for (const TrustFileReader reader : readers) {
        if (reader(input, file)) {
            return;
        }
    }
}

// On any result but Used, content may be unchanged or hold only the part read so far, so callers
// must look at the state first.
State TrustFiles::readFile(const QString &path, QByteArray &content)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    // Checked before opening, because merely opening a device or a pipe can have effects or wait.
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return Unreadable;
    }
    if (info.st_size > maxSize) {
        return TooLarge;
    }
    // O_NONBLOCK keeps the open from waiting should the path have become a pipe since the stat,
    // and O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Unreadable;
    }
    // The path may name something else by now, so the opened file itself is checked again.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Unreadable;
    }
    content.clear();
    content.reserve(static_cast<int>(info.st_size));
    char buffer[65536];
    State state = Used;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof(buffer));
        if (got == 0) {
            break;
        }
        if (got < 0) {
            // A signal interrupted the read before any data came; the file is still good, so it is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            state = Unreadable;
            break;
        }
        // The file can grow after its size was taken, so the limit is also held against the bytes
        // really read.
        if (content.size() + got > maxSize) {
            state = TooLarge;
            break;
        }
        content.append(buffer, static_cast<int>(got));
    }
    ::close(fd);
    return state;
}

// OpenSSL's SHA-256 is several times faster than Qt's on the megabytes of a list.
QByteArray TrustFiles::sha256(const QByteArray &data)
{
    // Fetched once and kept for the life of the process, as a fetch is slow compared with hashing
    // a small certificate. If it fails, Qt computes the same digest.
    static EVP_MD *md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!md || EVP_Digest(data.constData(), size_t(data.size()), digest, &length, md, nullptr) != 1) {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
    }
    return QByteArray(reinterpret_cast<const char *>(digest), int(length));
}

QByteArray TrustFiles::keyId(const QByteArray &der)
{
    return sha256(der).left(8);
}

QVector<QByteArray> TrustFiles::pemCertificates(const QByteArray &content)
{
    static const QByteArray begin = QByteArrayLiteral("-----BEGIN CERTIFICATE-----");
    static const QByteArray end = QByteArrayLiteral("-----END CERTIFICATE-----");
    QVector<QByteArray> ders;
    // Each round resumes after the END line of the last block. A block without an END line stops
    // the search, and the certificates before it are kept.
    for (int from = content.indexOf(begin); from >= 0; from = content.indexOf(begin, from)) {
        from += begin.size();
        const int to = content.indexOf(end, from);
        if (to < 0) {
            break;
        }
        // Line breaks and blanks between the Base64 are skipped by the decoder.
        const QByteArray der = Base64::decodeAny(content.constData() + from, to - from);
        if (!der.isEmpty()) {
            ders.append(der);
        }
        from = to + end.size();
    }
    return ders;
}

// Usages ending in .1 and .2 give Test and Vaccination together. A last number other than 1, 2 or
// 3 adds no kind but still counts as a DCC usage, so alone it yields 0 and not allKinds.
unsigned int TrustFiles::kindsOfOids(const QStringList &oids)
{
    unsigned int kinds = 0;
    bool dccUsage = false;
    for (const QString &oid : oids) {
        // Both the registered arc and the misspelled one most test signers carry.
        if (!oid.startsWith(QLatin1String("1.3.6.1.4.1.1847.2021.1."))
            && !oid.startsWith(QLatin1String("1.3.6.1.4.1.0.1847.2021.1."))) {
            continue;
        }
        dccUsage = true;
        const QStringRef last = oid.midRef(oid.lastIndexOf(QLatin1Char('.')) + 1);
        if (last == QLatin1String("1")) {
            kinds |= 1u << OrvoHealthCertificate::Test;
        } else if (last == QLatin1String("2")) {
            kinds |= 1u << OrvoHealthCertificate::Vaccination;
        } else if (last == QLatin1String("3")) {
            kinds |= 1u << OrvoHealthCertificate::Recovery;
        }
    }
    return dccUsage ? kinds : allKinds;
}

QDateTime TrustFiles::isoTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // Text without a zone is parsed as local time. Changing the spec keeps the clock reading, so
    // "2021-06-01T12:00:00" becomes 12:00 UTC on any machine.
    if (time.isValid() && time.timeSpec() == Qt::LocalTime) {
        time.setTimeSpec(Qt::UTC);
    }
    return time;
}

QDateTime TrustFiles::numericTime(double seconds)
{
    // Written as a negation so that NaN is refused too; the upper bound keeps the cast to qint64
    // in range. Zero and negative numbers give a null date.
    if (!(seconds > 0 && seconds < 253402300799.0)) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(seconds), Qt::UTC);
}

void TrustFiles::settle(TrustFile &file)
{
    file.info.state = file.signers.isEmpty() && file.keys.isEmpty() ? NoSigners : Used;
}
