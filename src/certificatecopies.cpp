// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "certificatecopies.h"

#include "certificatesmodel.h"
#include "paperrenderer.h"
#include "printing.h"
#include "sanivo-version.h"

#include <backupfile.h>
#include <orvolocalizedstring.h>
#include <orvotrustlists.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMetaProperty>
#include <QRegularExpression>

// Turns rows of the certificates model into PDF files, printed pages and backups, and proposes
// file names for them. Export, printing and the PDF name take their certificates from
// PaperRenderer::fromModel, while a backup takes the raw data of each row and adds the removable
// trust lists. Export and backup return an error text, empty on success; printing shows a message
// box when its module is missing. The model is held as a plain pointer and has to outlive the
// calls made here.
CertificateCopies::CertificateCopies(CertificatesModel *model, bool testMode, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_testMode(testMode)
{ }

QString CertificateCopies::backUpUnavailableReason() const
{
    return m_testMode ? i18n("Test mode shows sample certificates only; they are not backed up.") : QString();
}

QString CertificateCopies::exportPdf(const QUrl &file, int row, const QString &layout)
{
    const auto chosen = PaperRenderer::layoutFromName(layout);
    const QString path = file.toLocalFile();
    if (!chosen || path.isEmpty()) {
        return i18n("Could not write %1: %2", file.toDisplayString(), i18n("Not a local file."));
    }
    QString error;
    PaperRenderer::writePdf(path, PaperRenderer::fromModel(*m_model, row), *chosen, &error);
    return error;
}

void CertificateCopies::print(int row, const QString &layout)
{
    const auto chosen = PaperRenderer::layoutFromName(layout);
    const auto certificates = PaperRenderer::fromModel(*m_model, row);
    if (!chosen || certificates.isEmpty()) {
        return;
    }
    QString missing;
    const Printing *printing = Printing::module(&missing);
    if (!printing) {
        qWarning("Cannot print: %s", qPrintable(missing));
        QMessageBox::warning(nullptr, i18n("Print"), i18n("A part of Sanivo is missing: %1", missing));
        return;
    }
    // The painter captures certificates and chosen by reference, so it may run only until this
    // method returns.
    printing->preview(i18n("Print"), certificates.size() == 1 ? proposedPdfName(row) : i18n("Health certificates"),
                      QPageSize(PaperRenderer::paperSize(QLocale())),
                      [&](QPagedPaintDevice *target) { PaperRenderer::paint(target, certificates, *chosen); });
}

QString CertificateCopies::backUp(const QUrl &file)
{
    // Checked here as well, so that a caller that did not ask canBackUp still gets the reason
    // instead of a file of samples.
    if (m_testMode) {
        return backUpUnavailableReason();
    }
    QString path = file.toLocalFile();
    if (path.isEmpty()) {
        return i18n("Could not write %1: %2", file.toDisplayString(), i18n("Not a local file."));
    }
    if (!path.endsWith(Backup::fileSuffix)) {
        path += Backup::fileSuffix;
    }
    Backup::Contents contents;
    contents.programVersion = QStringLiteral(SANIVO_VERSION_STRING);
    contents.date = QDateTime::currentDateTimeUtc();
    for (int row = 0; row < m_model->rowCount(QModelIndex()); ++row) {
        contents.certificates.append(m_model->rawData(row));
    }
    for (const OrvoTrustLists::Entry &entry : OrvoTrustLists::list()) {
        if (!entry.removable) {
            continue;
        }
        QFile trust(entry.path);
        // One list that fails here ends the backup before Backup::write is reached, so no file
        // lacking a list is written.
        if (!trust.open(QIODevice::ReadOnly) || trust.size() > Backup::maxEntrySize) {
            return i18n("Could not read %1: %2", entry.path, trust.errorString());
        }
        // Only the file name goes into the backup, not the folder it has on this machine.
        contents.trustLists.append({ QFileInfo(entry.path).fileName(), trust.readAll() });
    }
    QString error;
    Backup::write(path, contents, &error);
    return error;
}

QString CertificateCopies::proposedPdfName(int row) const
{
    const auto certificates = PaperRenderer::fromModel(*m_model, row);
    // Row -1 with a single stored certificate also gives a list of one, so the row is tested too:
    // a file meant for all does not carry the holder's name.
    if (row < 0 || certificates.size() != 1) {
        return i18n("Health certificates") + QStringLiteral(".pdf");
    }
    // Only what a file name can hold.
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    const QVariant &record = certificates.first().record;
    // Reading the name through the meta-object serves each record type alike; a type without that
    // property leaves the name empty.
    const QMetaObject *meta = QMetaType::metaObjectForType(record.userType());
    const int index = meta ? meta->indexOfProperty("name") : -1;
    QString name = index < 0 ? QString() : meta->property(index).readOnGadget(record.constData()).toString();
    // Each unsuitable character becomes a space and runs of spaces shrink to one: "A:/B" gives "A
    // B".
    name = name.replace(unsafe, QStringLiteral(" ")).simplified();
    // A leading dot would make the file hidden on Unix.
    if (name.startsWith(QLatin1Char('.'))) {
        name = name.mid(1);
    }
    // A name can be empty from the start or after the replacements, and the suffix alone would be
    // no usable file name.
    return (name.isEmpty() ? i18n("Health certificate") : name) + QStringLiteral(".pdf");
}

QString CertificateCopies::proposedBackupName()
{
    return QStringLiteral("certificates") + Backup::fileSuffix;
}
