// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

// The codec linked in, for the programs that read codes on every run (the PDF reader).
#include "barcodecodec.h"

extern "C" const Barquill::BarcodeCodec *sanivoBarcodeCodec();

namespace Barquill {

const BarcodeCodec *barcodeCodec(QString *error)
{
    if (error) {
        error->clear();
    }
    return sanivoBarcodeCodec();
}

} // namespace Barquill
