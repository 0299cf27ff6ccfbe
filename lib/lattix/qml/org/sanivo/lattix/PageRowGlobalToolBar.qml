// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15

QtObject {
    /// Where page actions stand in the window's toolbar: Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight (default).
    property int toolbarActionAlignment: Qt.AlignRight
}
