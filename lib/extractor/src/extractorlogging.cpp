// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#include "extractorlogging.h"

namespace Tripdoc {

Q_LOGGING_CATEGORY(lcExtractor, "sanivo.extractor", QtInfoMsg)

} // namespace Tripdoc
