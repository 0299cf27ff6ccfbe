// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QPageSize>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

class CertificatesModel;
class QLocale;
class QPagedPaintDevice;

// Draws certificates on paper or into a PDF document: a page of its own for each, with its
// code and everything its detail sheet says, or wallet cards with crop marks, several a page.
// The code is drawn as vector rectangles, never as a picture.
class PaperRenderer
{
public:
    enum class Layout
    {
        Page,
        Card,
    };

    struct Certificate
    {
        /// The record, as the store's certificate role gives it.
        QVariant record;
        QByteArray payload;
    };

    /// The certificate of @p row, or all of them for -1.
    static QVector<Certificate> fromModel(const CertificatesModel &model, int row = -1);

    /// "page" or "card".
    static std::optional<Layout> layoutFromName(const QString &name);

    /// Letter where the locale's country uses it, else A4.
    static QPageSize::PageSizeId paperSize(const QLocale &locale);

    /// Side of the code with its quiet zone, in millimetres.
    static constexpr double pageCodeSize = 70;
    static constexpr double cardCodeSize = 48;
    static constexpr double cardWidth = 85.6;
    static constexpr double cardHeight = 54;

    /// Draws on @p device, whose page size is kept (a printer's choice) and whose origin must be
    /// the paper's corner (no margins, or a printer's full page); false when nothing could be drawn.
    static bool paint(QPagedPaintDevice *device, const QVector<Certificate> &certificates, Layout layout);

    /// Writes a PDF document atomically; on failure no file is left and @p error says why.
    static bool writePdf(const QString &path, const QVector<Certificate> &certificates, Layout layout, QString *error);
};
