#pragma once

class QQmlEngine;

namespace Lattix {

/// Makes the Qt Quick module org.sanivo.lattix 1.0 importable in @p engine and installs the
/// global applicationWindow() function there; call once per engine before loading documents.
void initialize(QQmlEngine *engine);

} // namespace Lattix
