// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QQmlEngine;

namespace Barquill {
/// Registers the Qt Quick module org.sanivo.barquill 1.0 (Barcode).
void initialize(QQmlEngine *engine);

/// Lets @p engine find the module org.sanivo.barquill.scanner 1.0 (VideoScanner, Format, ScanResult)
/// as a plugin, which with it loads Qt Multimedia only when a document first imports it.
void addScannerImportPath(QQmlEngine *engine);
} // namespace Barquill
