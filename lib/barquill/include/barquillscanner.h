// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace Barquill {
/// Registers the Qt Quick module org.sanivo.barquill.scanner 1.0 (VideoScanner, Format, ScanResult)
/// from this library; the scanner plugin does so when loaded.
void registerScannerTypes();
} // namespace Barquill
