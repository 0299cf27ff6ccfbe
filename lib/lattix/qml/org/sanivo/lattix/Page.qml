// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix.private 1.0 as Private

QQC2.Page {
    /// actions.main is the page's prominent action, actions.contextualActions further ones;
    /// the window's toolbar shows them while the page is on top.
    readonly property Private.PageActions actions: Private.PageActions {}
}
