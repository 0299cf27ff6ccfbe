// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import org.sanivo.lattix 1.0

T.StackView {
    id: control

    readonly property real _sign: mirrored ? -1 : 1

    popEnter: Transition {
        XAnimator {
            from: -control._sign * control.width / 4
            to: 0
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }

    popExit: Transition {
        XAnimator {
            from: 0
            to: control._sign * control.width
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }

    pushEnter: Transition {
        XAnimator {
            from: control._sign * control.width
            to: 0
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }

    pushExit: Transition {
        XAnimator {
            from: 0
            to: -control._sign * control.width / 4
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }

    replaceEnter: Transition {
        XAnimator {
            from: control._sign * control.width
            to: 0
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }

    replaceExit: Transition {
        XAnimator {
            from: 0
            to: -control._sign * control.width / 4
            duration: Units.longDuration
            easing.type: Easing.OutCubic
        }
    }
}
