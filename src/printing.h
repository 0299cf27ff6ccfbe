// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPageSize>
#include <QString>

#include <functional>

class QPagedPaintDevice;

// Printing, in a module loaded when first used (PrintPreview): most starts print nothing, and
// then load no print support.
class Printing
{
public:
    virtual ~Printing() = default;

    /// The print dialog with a preview of what @p paint draws, on @p paper drawn on from its corner.
    virtual void preview(const QString &title, const QString &documentName, const QPageSize &paper,
                         const std::function<void(QPagedPaintDevice *)> &paint) const = 0;

    /// The module beside the program, loaded on first use; null, with the reason in @p error,
    /// when it cannot be.
    static const Printing *module(QString *error = nullptr);
};
