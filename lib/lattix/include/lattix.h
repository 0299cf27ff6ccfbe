// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

class QQmlEngine;
class QString;

namespace Lattix {

/// Makes the Qt Quick module org.sanivo.lattix 1.0 importable in @p engine and installs the
/// global applicationWindow() function there; call once per engine before loading documents.
void initialize(QQmlEngine *engine);

/// The toolkit's own Qt Quick Controls 2 style, as QQuickStyle::setStyle() takes it; drawn in the
/// colours of Theme and compiled in, so it loads no picture and no document from disk.
QString style();

} // namespace Lattix
