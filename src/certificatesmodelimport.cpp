// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatesmodel.h"
#include "filereader.h"

#include <backupfile.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>
#include <tripdoc/extractordocumentnode.h>

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QMimeData>

#include <algorithm>

// Every way into the store: files (through the import queue), codes, the clipboard, and what
// each import is announced as.

namespace {

// A file whose read blocks (a FIFO behind a name, a special file) is given up after this.
constexpr int readTimeLimitMs = 2000;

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

} // namespace

void CertificatesModel::importCertificate(const QUrl &path)
{
    importFile(path, false);
}

void CertificatesModel::importFile(const QUrl &path, bool temporary)
{
    m_imports.add(path, temporary);
}

void CertificatesModel::setParallelReads(int count)
{
    m_imports.setParallelReads(count);
}

void CertificatesModel::waitForImports()
{
    m_imports.waitForAll();
}

bool CertificatesModel::isImporting() const
{
    return m_imports.isImporting();
}

QString CertificatesModel::importingFile() const
{
    return m_imports.importingFile();
}

void CertificatesModel::cancelImport()
{
    m_imports.cancel();
}

// What can be done at once: every check, reading the file, a payload or a list of them, a backup
// or a trust list. Anything else goes to the document reader.
bool CertificatesModel::readImport(FileImport &import)
{
    const QUrl &url = import.url;
    if (url.isEmpty()) {
        import.error = i18n("Empty file url");
        return false;
    }
    if (!url.isValid()) {
        import.error = i18n("File URL not valid: %1", url.toDisplayString());
        return false;
    }
    const QString localPath = toLocalFile(url);
    import.localPath = localPath;
    switch (FileReader(maximumFileSize, readTimeLimitMs).read(localPath, &import.content)) {
    case FileReader::Result::Read:
        break;
    case FileReader::Result::CannotOpen:
        import.error = i18n("Could not open file: %1", localPath);
        return false;
    case FileReader::Result::CannotRead:
        import.error = i18n("File cannot be read: %1", localPath);
        return false;
    case FileReader::Result::TooLarge:
        import.error = i18n("File is too large to hold a certificate: %1", localPath);
        return false;
    }
    const QByteArray &content = import.content;

    if (const auto cert = parseCertificate(content)) {
        import.found.append(*cert);
        return false;
    }
    if (Backup::isBackup(content, localPath)) {
        import.backup = true;
        const auto restored = restoreBackup(content);
        if (restored) {
            import.found = restored.value();
        } else {
            import.error = restored.error();
        }
        return false;
    }
    if (m_addsTrustLists && OrvoTrustLists::isTrustList(content)) {
        const auto added = addTrustList(content, localPath);
        if (added) {
            import.trustList = true;
        } else {
            import.error = added.error();
            import.trustListFailed = true;
        }
        return false;
    }

    bool truncated = false;
    // Each line through the same decoder as a scanned payload.
    for (const QByteArray &line : certPayloadLines(content, &truncated)) {
        if (const auto cert = parseCertificate(line)) {
            import.found.append(*cert);
        }
    }
    if (truncated) {
        qWarning() << "Read only the first" << maximumPayloadLines << "lines of" << localPath;
    }
    return import.found.isEmpty();
}

int CertificatesModel::findRecursive(const Tripdoc::ExtractorDocumentNode &node, QVector<AnyCertificate> *found) const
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
            found->append(*cert);
            return 1;
        }
    }

    int count = 0;
    for (const auto &child : children) {
        count += findRecursive(child, found);
    }
    return count;
}

void CertificatesModel::findCertificates(const Tripdoc::ExtractorDocumentNode &root, QVector<AnyCertificate> *found)
{
    findRecursive(root, found);
}

bool CertificatesModel::storeImport(FileImport &import, ImportBatch &batch)
{
    const auto rows = addCertificates(import.found, batch);
    if (!rows) {
        import.error = i18n("Certificate could not be stored: %1", rows.error());
        return false;
    }
    for (const int row : rows.value()) {
        Q_EMIT certificateImported(row);
    }
    if (import.backup) {
        Q_EMIT backupRestored(i18np("Restored %1 certificate", "Restored %1 certificates", rows.value().size()));
    }
    return true;
}

void CertificatesModel::announceImports(const ImportBatch &batch)
{
    announce(batch);
}

int CertificatesModel::announcedRow() const
{
    const ImportBatch &batch = m_imports.batch();
    return rowOf(batch.added > 0 ? batch.shown : batch.firstDuplicate);
}

void CertificatesModel::announce(const ImportBatch &batch, bool restored)
{
    const int row = rowOf(batch.added > 0 ? batch.shown : batch.firstDuplicate);
    if (batch.added > 0) {
        Q_EMIT importAnnounced(restored               ? Restored
                                   : batch.added == 1 ? Imported
                                                      : ImportedSeveral,
                               row, batch.added, batch.failed);
    } else if (batch.duplicates > 0) {
        Q_EMIT importAnnounced(AlreadyStored, row, batch.duplicates, batch.failed);
    } else if (batch.trustLists > 1) {
        m_trustListMessage = announcementText(TrustListsAdded, batch.trustLists, QString());
        Q_EMIT trustListAdded(m_trustListMessage);
        Q_EMIT importAnnounced(TrustListsAdded, -1, batch.trustLists, batch.failed);
    }
}

QString CertificatesModel::announcementText(int announcement, int count, const QString &entry)
{
    switch (announcement) {
    case Imported:
        return i18n("Imported: %1", entry);
    case ImportedSeveral:
        return i18np("Imported %1 certificate", "Imported %1 certificates", count);
    case AlreadyStored:
        return i18n("Already stored: %1", entry);
    case Restored:
        return i18n("Restored: %1", entry);
    case TrustListsAdded:
        return i18np("%1 trust list added", "%1 trust lists added", count);
    }
    return QString();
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
    ImportBatch batch;
    addCertificate(*cert, batch);
    announce(batch);
    // Recognised, whether or not it could be stored: that failure has been reported.
    return true;
}

bool CertificatesModel::restoreCertificate(const QByteArray &data)
{
    const auto cert = parseCertificate(data);
    if (!cert) {
        return false;
    }
    ImportBatch batch;
    addCertificate(*cert, batch);
    announce(batch, true);
    return true;
}

bool CertificatesModel::importCertificateFromText(const QString &text)
{
    return importCertificateFromData(text.toUtf8());
}

QString CertificatesModel::toLocalFile(const QUrl &url)
{
    return url.toLocalFile();
}
