// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>

// Display names of the EU DCC value sets; an unknown code is returned as it stands.
namespace ValueSets {
QString disease(const QString &code);
QString vaccineType(const QString &code);
QString product(const QString &code);
QString manufacturer(const QString &code);
QString testType(const QString &code);
QString testResult(const QString &code);
QString testDevice(const QString &code);
} // namespace ValueSets
