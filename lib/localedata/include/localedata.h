// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QQmlEngine;

namespace LocaleData {
/// Registers the Qt Quick module org.sanivo.localedata 1.0 with the singleton Country.
void initialize(QQmlEngine *engine);
} // namespace LocaleData
