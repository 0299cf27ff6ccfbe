// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The module Printing loads when a certificate is first printed.
#include "printpreview.h"

extern "C" Q_DECL_EXPORT const Printing *sanivoPrinting()
{
    static const PrintPreview printing;
    return &printing;
}
