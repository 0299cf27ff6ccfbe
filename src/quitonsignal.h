// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

/// SIGTERM, SIGINT and SIGPIPE end the event loop instead of the process at once, so that what the
/// run made for itself (its temporary folders, the screen's brightness) is undone as at a normal
/// end; the process then ends by that signal all the same. A second signal ends it at once.
namespace QuitOnSignal {
/// Call once the event loop's application object exists.
void install();
} // namespace QuitOnSignal
