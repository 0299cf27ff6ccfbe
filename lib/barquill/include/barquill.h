#pragma once

class QQmlEngine;

namespace Barquill {
/// Registers the Qt Quick modules org.sanivo.barquill 1.0 (Barcode) and
/// org.sanivo.barquill.scanner 1.0 (VideoScanner, Format, ScanResult).
void initialize(QQmlEngine *engine);
} // namespace Barquill
