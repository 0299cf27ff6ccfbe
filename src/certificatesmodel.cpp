// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"

#include <orvohealthcertificate.h>
#include <orvohealthcertificateparser.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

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

// The constructor reads this entry and changeStored() rewrites it, so both have to use the same
// key.
const QString certificatesKey = QStringLiteral("certificates");

// The raw bytes are a certificate's identity throughout the model: they are what is stored,
// compared, looked up and kept for undo.
QByteArray certRawData(const AnyCertificate &cert)
{
    return std::visit([](const auto &c) { return c.rawData(); }, cert);
}

// The library takes a QVariant, so the concrete certificate is wrapped first. The date can be
// invalid, which certLessThan() handles.
QDateTime certRelevantUntil(const AnyCertificate &cert)
{
    return std::visit([](const auto &c) { return OrvoHealthCertificate::relevantUntil(QVariant(c)); }, cert);
}

// The stored text as it has always been read: every character outside the standard alphabet
// (padding, line breaks, anything else) is skipped. Each character outside Latin-1 becomes '?',
// so none can turn into one of the alphabet.
QByteArray certFromStored(const QString &entry)
{
    return QByteArray::fromBase64(entry.toLatin1());
}

// Appends the stored items this version cannot read (a damaged one, or one of
// a scheme only a later version knows) to the file at path, each once, before
// the list is written without them. Only the Base64 characters of an item
// are kept, all that reading it ever uses, so each fits on one line.
bool certKeepUnreadable(const QString &path, const QStringList &items)
{
    // One filtered line per item: " QUJD\nREVG" becomes "QUJDREVG". An item without a single
    // Base64 character could never be read and is dropped.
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
    // With nothing to keep, the caller may go on and write the list without these items.
    if (lines.isEmpty()) {
        return true;
    }

    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_NONBLOCK keeps open()
    // from waiting if the path is a FIFO. O_APPEND puts every write at the end, whatever was read
    // before. An empty path skips the call and fails below.
    const int fd = path.isEmpty()
        ? -1
        : ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 S_IRUSR | S_IWUSR);
    QFile file;
    struct stat info = {};
    // Only a regular file of limited size is accepted, as it is read whole below. Once file has
    // opened the descriptor, it also closes it. Unbuffered, so that write() reaches the descriptor
    // before fsync() is called on it.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > CertificatesModel::maximumFileSize
        || !file.open(fd, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0) {
            ::close(fd);
        }
        qWarning() << "Cannot keep unreadable stored certificates in" << path << "- they stay in the list";
        return false;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    const QByteArray existing = file.readAll();
    // Holds the lines already in the file and then those about to be added, so an item given twice
    // in one call is also written once. Trimming lets lines ending in "\r\n" match.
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
    // If the last line has no line break, one goes in first. Otherwise "QUJD" in the file and a
    // new "REVG" would join into one wrong item.
    if (!added.isEmpty() && !existing.isEmpty() && !existing.endsWith('\n')) {
        added.prepend('\n');
    }
    // The caller drops the items from the stored list once this function returns true, so they
    // must be on disk by then. A short write or a failed fsync counts as failure, and the file is
    // cut back to its earlier length.
    if (!added.isEmpty() && (file.write(added) != added.size() || ::fsync(fd) != 0)) {
        // No half line left behind.
        file.resize(existing.size());
        qWarning() << "Cannot keep unreadable stored certificates in" << path << "- they stay in the list";
        return false;
    }
    qWarning() << "Stored certificates that cannot be read are kept in" << path;
    return true;
}

// The order of the rows: longest relevant first, those without a date last, equal dates by raw
// bytes. A certificate relevant until 2027 comes before one until 2026. Sorting, lower_bound() in
// addCertificates() and the walk in takeRows() all depend on this one order, so it must stay
// consistent.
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

// Both numbers are needed for the "2/2" form; if either is missing or 0, only the name is shown.
QString certDisplayText(const OrvoVaccinationCertificate &cert)
{
    if (cert.dose() > 0 && cert.totalDoses() > 0) {
        return i18n("Vaccination %1/%2 (%3)", cert.dose(), cert.totalDoses(), cert.name());
    }
    return i18n("Vaccination (%1)", cert.name());
}

// The locale's short date with a four-digit year, as everywhere else in the window.
QString certDateText(const QDate &date)
{
    // Matches "yy" only when no further y stands beside it: "dd.MM.yy" becomes "dd.MM.yyyy", while
    // a format that already has "yyyy" is left alone.
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return QLocale().toString(date,
                              QLocale().dateFormat(QLocale::ShortFormat).replace(twoDigitYear, QStringLiteral("yyyy")));
}

// Without a valid test date, the day the certificate was issued takes its place.
QString certDisplayText(const OrvoTestCertificate &cert)
{
    const QDate day = cert.date().isValid() ? cert.date() : cert.certificateIssueDate().date();
    return i18n("Test %1 (%2)", certDateText(day), cert.name());
}

QString certDisplayText(const OrvoRecoveryCertificate &cert)
{
    return i18n("Recovery (%1)", cert.name());
}

} // namespace

// Loads the rows without row signals, as no view can be attached yet. With SignatureChecks::Later
// they are only decoded here, and checkSignatures() has to be called to check them.
CertificatesModel::CertificatesModel(bool testMode, SignatureChecks checks)
    : QAbstractListModel()
    , m_config(QStringLiteral("sanivorc"), OrvoConfig::FullConfig, QStandardPaths::GenericConfigLocation)
    , m_generalConfig(m_config.group(QStringLiteral("General")))
    , m_testMode(testMode)
    , m_imports(*this)
    , m_signatureChecks(checks)
{
    connect(&m_imports, &ImportQueue::importingChanged, this, &CertificatesModel::importingChanged);
    connect(&m_imports, &ImportQueue::importError, this, &CertificatesModel::importError);
    connect(&m_imports, &ImportQueue::importFinished, this, &CertificatesModel::importFinished);
    // Undo is offered until the next change of the rows.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CertificatesModel::dismissUndoRemoval);
    // removeRows() relies on this order: its own removal clears the earlier offer first, and only
    // then does it set the new one.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CertificatesModel::dismissUndoRemoval);
    // Before the stored certificates are checked.
    if (!m_testMode) {
        m_trustConfirmations = storedTrustConfirmations();
    }
    OrvoTrustLists::setConfirmed(m_trustConfirmations);
    if (m_testMode) {
        // Trust lists added in test mode last as long as the run.
        static QTemporaryDir trustFolder;
        // The folder is static, so it outlives this model and is removed when the program ends.
        OrvoTrustLists::setUserFolder(trustFolder.path());
        // Test mode shows the same certificate four times, so rows with equal payloads do occur
        // and code that looks up by payload has to cope with them.
        for (int i = 0; i < 4; ++i) {
            if (const auto cert = parseCertificate(sample)) {
                m_certificates.append(*cert);
            }
        }
    } else {
        // Unreadable entries are skipped here without being reported. They stay in the
        // configuration until changeStored() next rewrites the list.
        m_certificates = fromStringList(m_generalConfig.readEntry(certificatesKey, QStringList()));
    }
    // The stored order is not relied on: the file may have been written in another order, and
    // takeRows() needs this one.
    std::sort(m_certificates.begin(), m_certificates.end(), certLessThan);
}

// The worker thread uses this object, so it has to finish first. Destroying a std::thread that is
// still joinable would also end the program.
CertificatesModel::~CertificatesModel()
{
    if (m_signatureCheck.joinable()) {
        m_signatureCheck.join();
    }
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
    // checkIndex() by default accepts an invalid index, whose row is -1, so the row is tested as
    // well.
    if (!checkIndex(index) || index.row() < 0) {
        return {};
    }
    const AnyCertificate &cert = m_certificates.at(index.row());
    switch (role) {
    case CertificateRole:
        return std::visit([](const auto &c) { return QVariant(c); }, cert);
    // The type is the position of the alternative in AnyCertificate; reordering the alternatives
    // would change the values that users of this role see.
    case TypeRole:
        return static_cast<int>(cert.index());
    case Qt::DisplayRole:
        return std::visit([](const auto &c) { return certDisplayText(c); }, cert);
    default:
        return {};
    }
}

// An index out of range gives an empty array, which rowOf() in turn answers with -1.
QByteArray CertificatesModel::rawData(int row) const
{
    return row >= 0 && row < m_certificates.size() ? certRawData(m_certificates.at(row)) : QByteArray();
}

QHash<int, QByteArray> CertificatesModel::roleNames() const
{
    // Starts from the inherited names so that the standard roles, such as "display", stay
    // available.
    auto names = QAbstractListModel::roleNames();
    names.insert(CertificateRole, QByteArrayLiteral("certificate"));
    names.insert(TypeRole, QByteArrayLiteral("type"));
    return names;
}

// With several equal payloads the first row is returned. An empty payload never matches and gives
// -1.
int CertificatesModel::rowOf(const QByteArray &payload) const
{
    const auto it = std::find_if(m_certificates.cbegin(), m_certificates.cend(),
                                 [&payload](const AnyCertificate &c) { return certRawData(c) == payload; });
    return payload.isEmpty() || it == m_certificates.cend() ? -1 : int(it - m_certificates.cbegin());
}

bool CertificatesModel::removeRow(int row, const QModelIndex &parent)
{
    return removeRows(row, 1, parent);
}

// Storage is changed first and the rows only after that succeeds, so a failed write leaves the
// model as it was. The rest of takeRows() then brings in whatever else differs in the stored list.
bool CertificatesModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_certificates.size()) {
        return false;
    }
    // Payloads, not row numbers, are handed to changeStored(): the stored list may differ from
    // these rows, so a position could name another certificate there.
    QVector<QByteArray> payloads;
    for (int i = row; i < row + count; ++i) {
        payloads.append(certRawData(m_certificates.at(i)));
    }
    // Each removed row takes one stored copy of its payload, whatever else the list holds by now.
    const auto stored = changeStored([&payloads](QVector<AnyCertificate> &certs) {
        for (const QByteArray &payload : qAsConst(payloads)) {
            const auto it = std::find_if(certs.begin(), certs.end(),
                                         [&payload](const AnyCertificate &c) { return certRawData(c) == payload; });
            if (it != certs.end()) {
                certs.erase(it);
            }
        }
    });
    if (!stored) {
        Q_EMIT importError(i18n("Certificate could not be deleted: %1", stored.error()));
        return false;
    }
    // A copy, since the undo offer below needs it after the row is erased.
    const AnyCertificate first = m_certificates.at(row);
    // The requested rows go in one signal for the whole range. takeRows() then finds them gone
    // already and only handles other differences.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_certificates.erase(m_certificates.begin() + row, m_certificates.begin() + row + count);
    endRemoveRows();
    takeRows(stored.value());
    // Set once the rows are gone: their removal ended any earlier offer.
    if (count == 1) {
        m_removed = Removed { certRawData(first), std::visit([](const auto &c) { return certDisplayText(c); }, first),
                              std::visit([](const auto &c) { return c.name(); }, first) };
        Q_EMIT undoRemovalChanged();
    }
    return true;
}

// Restores by payload, not by position; the row's place follows from the sort order.
bool CertificatesModel::undoRemoval()
{
    if (!m_removed) {
        return false;
    }
    // Copied out first, because dismissUndoRemoval() destroys the stored one. The offer is
    // withdrawn before the certificate is restored, so it cannot be used twice.
    const QByteArray payload = m_removed->payload;
    dismissUndoRemoval();
    return restoreCertificate(payload);
}

// Runs on every insertion and removal of rows, so it signals only when an offer really ends.
void CertificatesModel::dismissUndoRemoval()
{
    if (m_removed) {
        m_removed.reset();
        Q_EMIT undoRemovalChanged();
    }
}

bool CertificatesModel::isUndoRemovalOffered() const
{
    return m_removed.has_value();
}

QString CertificatesModel::removedText() const
{
    return m_removed ? m_removed->text : QString();
}

QString CertificatesModel::removedName() const
{
    return m_removed ? m_removed->name : QString();
}

// Entries that cannot be parsed are left out, and are collected only if the caller passes a list
// for them. The result keeps the order of the input and is not sorted.
QVector<AnyCertificate> CertificatesModel::fromStringList(const QStringList &list, QStringList *unreadable) const
{
    QVector<AnyCertificate> certs;
    certs.reserve(list.size());
    for (const QString &entry : list) {
        const auto cert = parseCertificate(certFromStored(entry));
        if (cert) {
            certs.append(*cert);
        } else if (unreadable) {
            unreadable->append(entry);
        }
    }
    return certs;
}

// The counterpart of certFromStored(): raw bytes as Base64, in the order given.
QStringList CertificatesModel::toStringList(const QVector<AnyCertificate> &certs) const
{
    QStringList list;
    list.reserve(certs.size());
    for (const AnyCertificate &cert : certs) {
        list.append(QString::fromLatin1(certRawData(cert).toBase64()));
    }
    return list;
}

namespace {
// Compares the exact type. Whatever else the parser returns, including an empty result, becomes
// nullopt, which callers treat as unreadable.
std::optional<AnyCertificate> toCertificate(const QVariant &parsed)
{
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

bool signaturePending(const AnyCertificate &cert)
{
    return std::visit([](const auto &c) { return c.signatureState() == OrvoHealthCertificate::PendingSignature; },
                      cert);
}
} // namespace

// The mode depends on whether the checking thread was started. A std::thread stays joinable after
// its work is done, and only the destructor joins it, so after checkSignatures() this never goes
// back to decoding only.
std::optional<AnyCertificate> CertificatesModel::parseCertificate(const QByteArray &data) const
{
    // Before checkSignatures(), the stored rows are only decoded.
    return toCertificate(
        OrvoHealthCertificateParser::parse(data,
                                           m_signatureChecks == SignatureChecks::Later && !m_signatureCheck.joinable()
                                               ? OrvoHealthCertificateParser::Check::DecodeOnly
                                               : OrvoHealthCertificateParser::Check::Signature));
}

void CertificatesModel::checkSignatures()
{
    // Since the thread stays joinable, the check is started at most once in the model's life.
    if (m_signatureCheck.joinable()) {
        return;
    }
    // Raw bytes are copied here, on the model's thread, so the worker never reads m_certificates
    // while rows change.
    QVector<QByteArray> pending;
    for (const AnyCertificate &cert : qAsConst(m_certificates)) {
        if (signaturePending(cert)) {
            pending.append(certRawData(cert));
        }
    }
    // Started even with nothing to check: from now on every certificate is checked as it is read.
    m_signatureCheck = std::thread([this, pending] {
        // The parser is called directly, not through parseCertificate(), which would read
        // m_signatureCheck while this thread may still be being assigned to it.
        QVector<AnyCertificate> checked;
        for (const QByteArray &raw : pending) {
            if (const auto cert = toCertificate(OrvoHealthCertificateParser::parse(raw))) {
                checked.append(*cert);
            }
        }
        // Queued, so that rows change and signals are sent on the model's own thread. If the model
        // is gone before the call is delivered, Qt drops it.
        QMetaObject::invokeMethod(
            this, [this, checked] { takeCheckedSignatures(checked); }, Qt::QueuedConnection);
    });
}

// Results are matched by payload because rows may have moved, gone or been added since the check
// began. A result without a row is ignored, and equal rows are all updated. Each row is replaced
// in place, so no row signals are sent and an undo offer stays.
void CertificatesModel::takeCheckedSignatures(const QVector<AnyCertificate> &checked)
{
    for (const AnyCertificate &cert : checked) {
        const QByteArray raw = certRawData(cert);
        // Rows read again meanwhile (a trust list added, another window's change) are checked already.
        for (int row = 0; row < m_certificates.size(); ++row) {
            if (signaturePending(m_certificates.at(row)) && certRawData(m_certificates.at(row)) == raw) {
                m_certificates[row] = cert;
                Q_EMIT dataChanged(index(row), index(row));
            }
        }
    }
}

// Imports one certificate and reports it. A duplicate is stored nowhere and gives no
// certificateImported signal; it shows only in the batch's counts.
void CertificatesModel::addCertificate(const AnyCertificate &cert, ImportBatch &batch)
{
    const auto rows = addCertificates({ cert }, batch);
    if (!rows) {
        ++batch.failed;
        Q_EMIT importError(i18n("Certificate could not be stored: %1", rows.error()));
        return;
    }
    for (const int row : rows.value()) {
        Q_EMIT certificateImported(row);
    }
}

// Returns the rows of the newly added certificates, in the order they were given, and adds to the
// batch's counts. On failure neither the rows nor the batch are touched.
Expected<QVector<int>, QString> CertificatesModel::addCertificates(const QVector<AnyCertificate> &certs,
                                                                   ImportBatch &batch)
{
    QVector<AnyCertificate> added;
    QVector<AnyCertificate> duplicates;
    const auto stored = changeStored([&certs, &added, &duplicates](QVector<AnyCertificate> &rows) {
        // The lists are filled inside the callback, so they start empty each time it runs and
        // nothing can be listed twice.
        added.clear();
        duplicates.clear();
        for (const AnyCertificate &cert : certs) {
            // Certificates added earlier in this loop are already in rows, so one that occurs
            // twice in certs counts once as added and once as a duplicate.
            if (std::find(rows.cbegin(), rows.cend(), cert) != rows.cend()) {
                duplicates.append(cert);
                continue;
            }
            // Inserting at the lower bound keeps the list sorted, which needs it to be sorted on
            // entry; changeStored() sees to that.
            rows.insert(std::lower_bound(rows.begin(), rows.end(), cert, certLessThan), cert);
            added.append(cert);
        }
    });
    if (!stored) {
        return makeUnexpected(stored.error());
    }
    takeRows(stored.value());
    // Remembers the first new certificate of the whole batch, so the test must come before the
    // counts grow. If one call adds 2 and the next adds 1, shown stays with the first call's and
    // added ends at 3.
    if (!added.isEmpty() && batch.added == 0) {
        batch.shown = certRawData(added.first());
    }
    if (!duplicates.isEmpty() && batch.duplicates == 0) {
        batch.firstDuplicate = certRawData(duplicates.first());
    }
    batch.added += added.size();
    batch.duplicates += duplicates.size();
    QVector<int> rows;
    // Row numbers are looked up only when all rows are in place, as later insertions shift earlier
    // ones: a certificate put at row 0 is at row 1 once another goes in before it.
    for (const AnyCertificate &cert : qAsConst(added)) {
        const auto it = std::find(m_certificates.cbegin(), m_certificates.cend(), cert);
        if (it != m_certificates.cend()) {
            rows.append(int(it - m_certificates.cbegin()));
        }
    }
    return rows;
}

// Applies a change to the stored list rather than to the rows in memory, so certificates stored by
// another window are not overwritten. The model's rows are left alone: callers pass the returned
// list to takeRows().
Expected<QVector<AnyCertificate>, QString>
CertificatesModel::changeStored(const std::function<void(QVector<AnyCertificate> &)> &change)
{
    QVector<AnyCertificate> merged;
    if (m_testMode) {
        // Test mode changes a copy of the rows and writes nothing to the configuration.
        merged = m_certificates;
        change(merged);
        return merged;
    }
    QString error;
    const bool stored = m_generalConfig.updateEntry(
        certificatesKey,
        [&](const QStringList &onDisk) {
            // Rows already known are not decoded again.
            QHash<QByteArray, int> known;
            // Maps payload to row. Of equal payloads the last row wins, which does no harm as
            // their bytes are the same.
            known.reserve(m_certificates.size());
            for (int i = 0; i < m_certificates.size(); ++i) {
                known.insert(certRawData(m_certificates.at(i)), i);
            }
            QStringList unreadable;
            merged.clear();
            merged.reserve(onDisk.size() + 1);
            for (const QString &entry : onDisk) {
                const QByteArray raw = certFromStored(entry);
                const auto k = known.constFind(raw);
                if (k != known.cend()) {
                    // Reusing the row also keeps its signature state, so a check already done is
                    // not lost.
                    merged.append(m_certificates.at(k.value()));
                } else if (const auto cert = parseCertificate(raw)) {
                    merged.append(*cert);
                } else {
                    unreadable.append(entry);
                }
            }
            // Needed before the change runs, because addCertificates() searches this list by its
            // order and the stored order may be a different one.
            std::sort(merged.begin(), merged.end(), certLessThan);
            change(merged);
            // The entries are encoded anew from the raw bytes. With A, X and B stored and X
            // unreadable, A and B are written in sorted order, and X is added at the end only if
            // it could not be kept in the side file.
            QStringList list = toStringList(merged);
            if (!unreadable.isEmpty()
                && !certKeepUnreadable(m_config.filePath() + QStringLiteral(".unreadable"), unreadable)) {
                // Nowhere else to keep them: they stay in the list, skipped at load as before.
                list += unreadable;
            }
            return list;
        },
        &error);
    // The merged list is discarded, and since the model was not touched, it needs no undoing.
    if (!stored) {
        return makeUnexpected(error);
    }
    return merged;
}

// Both lists are in the order of certLessThan: one walk finds every row to remove and to insert.
void CertificatesModel::takeRows(const QVector<AnyCertificate> &rows)
{
    // r walks the model's rows and j the wanted ones. With A C D in the model and A B D wanted: A
    // matches, B is inserted at 1, C is removed at 2 and D matches.
    int r = 0;
    int j = 0;
    while (r < m_certificates.size() || j < rows.size()) {
        // Equal payloads keep the model's own row, without a signal, so selections and views are
        // not disturbed.
        if (r < m_certificates.size() && j < rows.size()
            && certRawData(m_certificates.at(r)) == certRawData(rows.at(j))) {
            ++r;
            ++j;
        } else if (j == rows.size() || (r < m_certificates.size() && certLessThan(m_certificates.at(r), rows.at(j)))) {
            // r stays where it is, because the next row moves up into its place. Changing one row
            // at a time lets persistent indexes follow the rows that remain.
            beginRemoveRows(QModelIndex(), r, r);
            m_certificates.remove(r);
            endRemoveRows();
        } else {
            // Reached when the model has no rows left or the wanted row sorts before the current
            // one. Both counters advance past the new row, which now matches.
            beginInsertRows(QModelIndex(), r, r);
            m_certificates.insert(r, rows.at(j));
            endInsertRows();
            ++r;
            ++j;
        }
    }
}
