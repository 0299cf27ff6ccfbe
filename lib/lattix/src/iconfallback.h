// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QStringList>

namespace Lattix {

/// The names of @p names that the icon theme @p theme (or a theme it inherits) lacks, looked up
/// by exact name in @p searchPaths: Qt's own lookup would settle for a shorter name's icon.
QStringList missingIcons(const QString &theme, const QStringList &names, const QStringList &searchPaths);

/// Makes every icon of the compiled-in theme found where the desktop's theme lacks it, one by
/// one, while the desktop's theme keeps every icon it has. Call once, after the application.
void installIconFallback();

} // namespace Lattix
