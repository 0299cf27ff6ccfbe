// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QLoggingCategory>

namespace Tripdoc {

Q_DECLARE_LOGGING_CATEGORY(lcExtractor)

} // namespace Tripdoc
