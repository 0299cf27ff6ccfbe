// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "printing.h"

class QPrinter;

// The print module's printing: Qt's print dialog with a preview.
class PrintPreview : public Printing
{
public:
    void preview(const QString &title, const QString &documentName, const QPageSize &paper,
                 const std::function<void(QPagedPaintDevice *)> &paint) const override;

    /// @p paper, drawn on from its corner, as preview() sets a printer up.
    static void setUpPrinter(QPrinter *printer, const QPageSize &paper);
};
