#include "certificatesmodel.h"

#include <orvohealthcertificate.h>
#include <orvohealthcertificateparser.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>
#include <tripdoc/extractordocumentnode.h>
#include <tripdoc/extractorengine.h>

#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fictional person's vaccination certificate, signed with a throw-away key
// by tests/fixtures/make-sample.
const QByteArray sample = QByteArrayLiteral(
    "HC1:NCFOXN%TSMAHN-HFRCJ O:K1DDKK61GI4%%5+T94FE$FIIHI0EJM*46GTVQDCV4*XUA2PWKP/HLIJLKNF8JF7LPMIH-O92UQ"
    "HPMYO9MN9DSHMN2/TU3UQPIA*QHXSM/UIGSUHPM3O89N80SGRZ3%-VYZQ H9: BOU7BX3PRAAUICO1-.P9UE+R54W1-G2%E3 X4C"
    "ZKHKB-43.E3KD3OAJ5%IKTCMD3QHBZQJLIFIE9WT0K3M9UVZSVV*001HW%8IE9MIHJ6W48UK.GCY0O1P9-8:0L.A5:S9S-O:S939"
    "5*CB5486YBAP9WUC-JEPIQVD9O-OEF82E9GX8$G10QVGB3O1KO-OAGJM*KYE9NFJGHKW/F3IKJ5QH*AF/GJ5MDOP172.-EELGN%9"
    "GU8NNQAV5W-FRRJ8$P5L91UQEUUIA39UMFHJBZFBXCV:LLAAY981AOPK68U0M-RU4B4V4$WN R59ZPT*PDVHNDRH%K8ZD/208AFT"
    "5");

// Far beyond any real certificate document (a scanned PDF of a few pages),
// small enough that reading it cannot exhaust memory.
constexpr qint64 maximumFileSize = 64 * 1024 * 1024;

const QString certificatesKey = QStringLiteral("certificates");

QByteArray certRawData(const AnyCertificate &cert)
{
    return std::visit([](const auto &c) { return c.rawData(); }, cert);
}

QDateTime certRelevantUntil(const AnyCertificate &cert)
{
    return std::visit([](const auto &c) { return OrvoHealthCertificate::relevantUntil(QVariant(c)); }, cert);
}

// Standard Base64 with padding, written straight into the text that is
// stored: the whole list is encoded on every change, and Qt's encoder plus
// the conversion to text took most of the time of an addition.
QString certBase64(const QByteArray &data)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Every 12 bits give two characters: one table lookup writes both.
    static const auto pairs = [] {
        std::array<std::array<QChar, 2>, 4096> t {};
        for (int i = 0; i < 4096; ++i) {
            t[i] = { QLatin1Char(alphabet[i >> 6]), QLatin1Char(alphabet[i & 0x3f]) };
        }
        return t;
    }();
    const auto *in = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    QString text(((size + 2) / 3) * 4, Qt::Uninitialized);
    QChar *out = text.data();
    int i = 0;
    for (; i + 2 < size; i += 3) {
        const uint chunk = (uint(in[i]) << 16) | (uint(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(out, pairs[chunk >> 12].data(), 2 * sizeof(QChar));
        std::memcpy(out + 2, pairs[chunk & 0xfff].data(), 2 * sizeof(QChar));
        out += 4;
    }
    if (i < size) {
        const uint chunk = (uint(in[i]) << 16) | (i + 1 < size ? uint(in[i + 1]) << 8 : 0u);
        *out++ = QLatin1Char(alphabet[chunk >> 18]);
        *out++ = QLatin1Char(alphabet[(chunk >> 12) & 0x3f]);
        *out++ = i + 1 < size ? QLatin1Char(alphabet[(chunk >> 6) & 0x3f]) : QLatin1Char('=');
        *out++ = QLatin1Char('=');
    }
    return text;
}

// Lenient standard Base64, read straight from the stored text: every
// character outside the alphabet (padding, line breaks, anything non-ASCII,
// which in UTF-8 is never in the alphabet either) is skipped, exactly as
// QByteArray::fromBase64 does with the text's UTF-8 bytes, without making
// those bytes first.
QByteArray certFromBase64(const QString &text)
{
    static const auto table = [] {
        std::array<signed char, 128> t {};
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) {
            t[static_cast<uchar>(alphabet[i])] = static_cast<signed char>(i);
        }
        return t;
    }();
    QByteArray data((text.size() * 3) / 4 + 3, Qt::Uninitialized);
    char *out = data.data();
    uint buffer = 0;
    int bits = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const int value = u < 128 ? table[u] : -1;
        if (value < 0) {
            continue;
        }
        buffer = (buffer << 6) | uint(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = char(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    data.truncate(int(out - data.constData()));
    return data;
}

// Appends the stored items this version cannot read (a damaged one, or one of
// a scheme only a later version knows) to the file at path, each once, before
// the list is written without them. Only the Base64 characters of an item
// are kept, all that reading it ever uses, so each fits on one line.
bool certKeepUnreadable(const QString &path, const QStringList &items)
{
    QVector<QByteArray> lines;
    for (const QString &item : items) {
        QByteArray line;
        line.reserve(item.size());
        for (const QChar c : item) {
            const ushort u = c.unicode();
            if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' || u == '/'
                || u == '=') {
                line.append(char(u));
            }
        }
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    if (lines.isEmpty()) {
        return true;
    }

    const int fd = path.isEmpty()
        ? -1
        : ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 S_IRUSR | S_IWUSR);
    QFile file;
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maximumFileSize
        || !file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
        }
        qWarning() << "Cannot keep unreadable stored certificates in" << path << "- they stay in the list";
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray existing = file.readAll();
    QSet<QByteArray> kept;
    for (const QByteArray &line : existing.split('\n')) {
        kept.insert(line.trimmed());
    }
    QByteArray added;
    for (const QByteArray &line : qAsConst(lines)) {
        if (!kept.contains(line)) {
            kept.insert(line);
            added += line + '\n';
        }
    }
    if (!added.isEmpty() && !existing.isEmpty() && !existing.endsWith('\n')) {
        added.prepend('\n');
    }
    if (!added.isEmpty() && (file.write(added) != added.size() || ::fsync(fd) != 0)) {
        // No half line left behind.
        file.resize(existing.size());
        qWarning() << "Cannot keep unreadable stored certificates in" << path << "- they stay in the list";
        return false;
    }
    qWarning() << "Stored certificates that cannot be read are kept in" << path;
    return true;
}

// A text file may list many payloads; far more than anyone holds, and few
// enough that adding each (and storing the list each time) stays quick.
constexpr int maximumPayloadLines = 1000;
// The decoder takes no payload of more than 16 KiB; room for blanks around one.
constexpr int maximumLineLength = 64 * 1024;

// No control characters other than line breaks and tabs: a text file, in
// UTF-8 or an older 8-bit encoding. Documents and images hold some in their
// first bytes already.
bool certIsText(const QByteArray &content)
{
    return std::none_of(content.cbegin(), content.cend(), [](char c) {
        return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v';
    });
}

// The lines of a text file that may each hold a payload, without the
// byte-order mark and the white space that editors and copies leave around
// them (no payload begins or ends with either). None when content is not text.
QVector<QByteArray> certPayloadLines(const QByteArray &content, bool *truncated)
{
    *truncated = false;
    QVector<QByteArray> lines;
    if (!certIsText(content)) {
        return lines;
    }
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar(0xfeff); };
    const char *data = content.constData();
    const int size = content.size();
    for (int start = 0; start < size;) {
        int end = start;
        while (end < size && data[end] != '\n' && data[end] != '\r') {
            ++end;
        }
        if (end - start <= maximumLineLength) {
            const QString text = QString::fromUtf8(data + start, end - start);
            int from = 0;
            int to = text.size();
            while (from < to && blank(text.at(from))) {
                ++from;
            }
            while (to > from && blank(text.at(to - 1))) {
                --to;
            }
            if (from < to) {
                if (lines.size() == maximumPayloadLines) {
                    *truncated = true;
                    break;
                }
                lines.append(text.midRef(from, to - from).toUtf8());
            }
        }
        start = end + 1;
    }
    return lines;
}

bool certLessThan(const AnyCertificate &lhs, const AnyCertificate &rhs)
{
    const QDateTime tl = certRelevantUntil(lhs);
    const QDateTime tr = certRelevantUntil(rhs);
    if (tl == tr) {
        return certRawData(lhs) < certRawData(rhs);
    }
    if (!tl.isValid()) {
        return false;
    }
    if (!tr.isValid()) {
        return true;
    }
    return tl > tr;
}

QString certDisplayText(const OrvoVaccinationCertificate &cert)
{
    if (cert.dose() > 0 && cert.totalDoses() > 0) {
        return i18n("Vaccination %1/%2 (%3)", cert.dose(), cert.totalDoses(), cert.name());
    }
    return i18n("Vaccination (%1)", cert.name());
}

QString certDisplayText(const OrvoTestCertificate &cert)
{
    const QDate day = cert.date().isValid() ? cert.date() : cert.certificateIssueDate().date();
    return i18n("Test %1 (%2)", QLocale().toString(day, QLocale::NarrowFormat), cert.name());
}

QString certDisplayText(const OrvoRecoveryCertificate &cert)
{
    return i18n("Recovery (%1)", cert.name());
}

} // namespace

CertificatesModel::CertificatesModel(bool testMode)
    : QAbstractListModel()
    , m_config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation)
    , m_generalConfig(m_config.group(QStringLiteral("General")))
    , m_testMode(testMode)
{
    if (m_testMode) {
        // Trust lists added in test mode last as long as the run.
        static QTemporaryDir trustFolder;
        OrvoTrustLists::setUserFolder(trustFolder.path());
        for (int i = 0; i < 4; ++i) {
            const QVariant parsed = OrvoHealthCertificateParser::parse(sample);
            m_certificates.append(qvariant_cast<OrvoVaccinationCertificate>(parsed));
        }
    } else {
        m_certificates = fromStringList(m_generalConfig.readEntry(certificatesKey, QStringList()), &m_unreadable);
    }
    std::sort(m_certificates.begin(), m_certificates.end(), certLessThan);
}

int CertificatesModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, which views and the item-model
    // contract rely on.
    if (parent.isValid()) {
        return 0;
    }
    return m_certificates.size();
}

QVariant CertificatesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index) || index.row() < 0) {
        return {};
    }
    const AnyCertificate &cert = m_certificates.at(index.row());
    switch (role) {
    case CertificateRole:
        return std::visit([](const auto &c) { return QVariant(c); }, cert);
    case TypeRole:
        return static_cast<int>(cert.index());
    case Qt::DisplayRole:
        return std::visit([](const auto &c) { return certDisplayText(c); }, cert);
    default:
        return {};
    }
}

QHash<int, QByteArray> CertificatesModel::roleNames() const
{
    auto names = QAbstractListModel::roleNames();
    names.insert(CertificateRole, QByteArrayLiteral("certificate"));
    names.insert(TypeRole, QByteArrayLiteral("type"));
    return names;
}

void CertificatesModel::importCertificate(const QUrl &path)
{
    const auto result = importPrivate(path);
    if (result) {
        return;
    }
    qWarning() << "Failed to import" << result.error();
    Q_EMIT importError(result.error());
}

void CertificatesModel::importCertificateFromClipboard()
{
    bool found = false;
    const QMimeData *mimeData = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (mimeData && mimeData->hasText()) {
        found = importCertificateFromText(mimeData->text());
    } else if (mimeData && mimeData->hasFormat(QStringLiteral("application/octet-stream"))) {
        found = importCertificateFromData(mimeData->data(QStringLiteral("application/octet-stream")));
    }
    if (!found) {
        Q_EMIT importError(i18n("No certificate in clipboard"));
    }
}

bool CertificatesModel::importCertificateFromData(const QByteArray &data)
{
    const auto cert = parseCertificate(data);
    if (!cert) {
        return false;
    }
    addCertificate(*cert);
    return true;
}

bool CertificatesModel::importCertificateFromText(const QString &text)
{
    return importCertificateFromData(text.toUtf8());
}

bool CertificatesModel::removeRow(int row, const QModelIndex &parent)
{
    return removeRows(row, 1, parent);
}

bool CertificatesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid()) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_certificates.erase(m_certificates.begin() + row, m_certificates.begin() + row + count);
    storeCertificates();
    endRemoveRows();
    return true;
}

QVector<AnyCertificate> CertificatesModel::fromStringList(const QStringList &list, QStringList *unreadable) const
{
    QVector<AnyCertificate> certs;
    certs.reserve(list.size());
    for (const QString &entry : list) {
        const auto cert = parseCertificate(certFromBase64(entry));
        if (cert) {
            certs.append(*cert);
        } else if (unreadable) {
            unreadable->append(entry);
        }
    }
    return certs;
}

QStringList CertificatesModel::toStringList(const QVector<AnyCertificate> &certs) const
{
    QStringList list;
    list.reserve(certs.size());
    for (const AnyCertificate &cert : certs) {
        list.append(certBase64(certRawData(cert)));
    }
    return list;
}

int CertificatesModel::findRecursive(const Tripdoc::ExtractorDocumentNode &node)
{
    const auto &children = node.childNodes();
    if (children.size() == 1
        && (node.mimeType() == QLatin1String("internal/qimage")
            || node.mimeType() == QLatin1String("application/vnd.apple.pkpass"))) {
        const QVariant content = children.front().content();
        std::optional<AnyCertificate> cert;
        if (content.userType() == QMetaType::QString) {
            cert = parseCertificate(content.toString().toUtf8());
        } else if (content.userType() == QMetaType::QByteArray) {
            cert = parseCertificate(content.toByteArray());
        }
        if (cert) {
            addCertificate(*cert);
            return 1;
        }
    }

    int count = 0;
    for (const auto &child : children) {
        count += findRecursive(child);
    }
    return count;
}

Expected<int, QString> CertificatesModel::importPrivate(const QUrl &url)
{
    if (url.isEmpty()) {
        return makeUnexpected(i18n("Empty file url"));
    }
    if (!url.isValid()) {
        return makeUnexpected(i18n("File URL not valid: %1", url.toDisplayString()));
    }

    // Only regular files: opening a FIFO would block, and a device such as
    // /dev/zero never ends. O_NONBLOCK keeps the open itself from hanging;
    // the type is checked on the descriptor, so nothing can swap the file in
    // between.
    const QString localPath = toLocalFile(url);
    QFile file;
    const QByteArray encodedPath = QFile::encodeName(localPath);
    const int fd
        = localPath.isEmpty() ? -1 : ::open(encodedPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info = {};
    if (fd < 0) {
        return makeUnexpected(i18n("Could not open file: %1", localPath));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, O_RDONLY) != 0
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return makeUnexpected(i18n("Could not open file: %1", localPath));
    }
    if (info.st_size > maximumFileSize) {
        return makeUnexpected(i18n("File is too large to hold a certificate: %1", localPath));
    }

    const QByteArray content = file.read(maximumFileSize + 1);
    if (content.size() > maximumFileSize) {
        return makeUnexpected(i18n("File is too large to hold a certificate: %1", localPath));
    }

    if (const auto cert = parseCertificate(content)) {
        addCertificate(*cert);
        return 1;
    }
    if (m_addsTrustLists && OrvoTrustLists::isTrustList(content)) {
        return addTrustList(content, localPath);
    }

    int count = 0;
    bool truncated = false;
    // Each line through the same path as a scanned payload.
    for (const QByteArray &line : certPayloadLines(content, &truncated)) {
        if (importCertificateFromData(line)) {
            ++count;
        }
    }
    if (truncated) {
        qWarning() << "Read only the first" << maximumPayloadLines << "lines of" << localPath;
    }
    if (count > 0) {
        return count;
    }

    {
        Tripdoc::ExtractorEngine engine;
        engine.setHints(Tripdoc::ExtractorEngine::ExtractFullPageRasterImages);
        engine.setData(content, url.path(QUrl::FullyDecoded), QStringView());
        engine.extract();
        count = findRecursive(engine.rootDocumentNode());
    }
    if (count > 0) {
        return count;
    }
    return makeUnexpected(i18n("No certificate found in %1", localPath));
}

std::optional<AnyCertificate> CertificatesModel::parseCertificate(const QByteArray &data) const
{
    const QVariant parsed = OrvoHealthCertificateParser::parse(data);
    const int type = parsed.userType();
    if (type == qMetaTypeId<OrvoVaccinationCertificate>()) {
        return AnyCertificate(parsed.value<OrvoVaccinationCertificate>());
    }
    if (type == qMetaTypeId<OrvoTestCertificate>()) {
        return AnyCertificate(parsed.value<OrvoTestCertificate>());
    }
    if (type == qMetaTypeId<OrvoRecoveryCertificate>()) {
        return AnyCertificate(parsed.value<OrvoRecoveryCertificate>());
    }
    return std::nullopt;
}

void CertificatesModel::addCertificate(AnyCertificate cert)
{
    if (std::find(m_certificates.cbegin(), m_certificates.cend(), cert) != m_certificates.cend()) {
        return;
    }
    const auto it = std::lower_bound(m_certificates.begin(), m_certificates.end(), cert, certLessThan);
    const int row = static_cast<int>(std::distance(m_certificates.begin(), it));
    beginInsertRows(QModelIndex(), row, row);
    m_certificates.insert(row, std::move(cert));
    storeCertificates();
    endInsertRows();
}

QString CertificatesModel::toLocalFile(const QUrl &url)
{
    return url.toLocalFile();
}

void CertificatesModel::storeCertificates()
{
    if (m_testMode) {
        return;
    }
    QStringList list = toStringList(m_certificates);
    if (!m_unreadable.isEmpty()) {
        if (certKeepUnreadable(m_config.filePath() + QStringLiteral(".unreadable"), m_unreadable)) {
            m_unreadable.clear();
        } else {
            // Nowhere else to keep them: they stay in the list, skipped at load as before.
            list += m_unreadable;
        }
    }
    m_generalConfig.writeEntry(certificatesKey, list, OrvoConfig::Normal);
}
