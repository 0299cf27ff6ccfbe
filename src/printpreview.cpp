// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "printpreview.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

void PrintPreview::preview(const QString &title, const QString &documentName, const QPageSize &paper,
                           const std::function<void(QPagedPaintDevice *)> &paint) const
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(&printer, paper);
    printer.setDocName(documentName);
    printer.setCreator(QStringLiteral("Sanivo"));
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter *target) { paint(target); });
    dialog.exec();
}

void PrintPreview::setUpPrinter(QPrinter *printer, const QPageSize &paper)
{
    printer->setPageSize(paper);
    // Measured from the paper's corner: the code keeps its place and size whatever the margins.
    printer->setFullPage(true);
}
