// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class CertificatesModel;

// The window's paper copies and backups: export as PDF, print with a preview, back up.
// Published as the Qt Quick singleton CertificateCopies.
class CertificateCopies : public QObject
{
    Q_OBJECT
    /// Test mode shows samples only, which are never backed up.
    Q_PROPERTY(bool canBackUp READ canBackUp CONSTANT)
    Q_PROPERTY(QString backUpUnavailableReason READ backUpUnavailableReason CONSTANT)
public:
    CertificateCopies(CertificatesModel *model, bool testMode, QObject *parent = nullptr);

    bool canBackUp() const { return !m_testMode; }
    QString backUpUnavailableReason() const;

    /// Writes the certificate of @p row (all for -1) in @p layout ("page" or "card"); the error, or empty.
    Q_INVOKABLE QString exportPdf(const QUrl &file, int row, const QString &layout);
    /// Opens the print dialog with a preview.
    Q_INVOKABLE void print(int row, const QString &layout);
    /// Writes every stored certificate and the trust lists the user added; the error, or empty.
    Q_INVOKABLE QString backUp(const QUrl &file);

    /// A file name to propose: the holder's name for one certificate, nothing personal for all.
    Q_INVOKABLE QString proposedPdfName(int row) const;
    Q_INVOKABLE static QString proposedBackupName();
    /// The path of a file URL, as a message shows it.
    Q_INVOKABLE static QString localFile(const QUrl &file) { return file.toLocalFile(); }

private:
    CertificatesModel *m_model;
    bool m_testMode;
};
