// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import QtQuick.Layouts 1.15
import org.sanivo.lattix 1.0

// Each child stands beside its FormData.label; a child with FormData.isSection opens a
// section titled by its label. A hidden child takes its label with it. Narrower than
// 22 grid units the labels stand above their fields.
Item {
    id: root

    default property alias formData: grid.data
    readonly property bool wideMode: width >= Units.gridUnit * 22

    property var _fields: []
    property var _labels: []
    property bool _completed: false

    // Assigned, not bound: wrapped texts change the grid's height while it lays out.
    implicitWidth: 0
    implicitHeight: 0
    Layout.fillWidth: true

    function _isField(item) {
        return item.__lattixFormLabel !== true && !(item instanceof Repeater);
    }

    function _sync() {
        const fields = [];
        for (let i = 0; i < grid.children.length; ++i) {
            const child = grid.children[i];
            if (_isField(child))
                fields.push(child);
        }
        const same = fields.length === _fields.length && fields.every((field, i) => field === _fields[i]);
        if (!same) {
            _labels.forEach(label => label.destroy());
            _labels = fields.map(field => labelComponent.createObject(grid, {
                "buddy": field
            }));
            _fields = fields;
        }
        _place();
    }

    // Without fillWidth a layout keeps an item at its implicit width, so long texts would not wrap;
    // a maximum keeps other fields, such as icons, at their own size.
    function _letShrink(field) {
        field.Layout.fillWidth = true;
        // Set, not implicit, so a right-to-left form turns it towards the labels whatever the text's script.
        if (field.horizontalAlignment !== undefined)
            field.horizontalAlignment = Text.AlignLeft;
        if (field.wrapMode === undefined)
            field.Layout.maximumWidth = Qt.binding(() => field.implicitWidth);
    }

    function _place() {
        const columns = wideMode ? 2 : 1;
        let row = 0;
        for (let i = 0; i < _fields.length; ++i) {
            const field = _fields[i];
            const label = _labels[i];
            if (field.FormData.isSection) {
                field.Layout.row = row;
                field.Layout.column = 0;
                field.Layout.columnSpan = columns;
                field.Layout.fillWidth = true;
                field.Layout.topMargin = i > 0 ? Units.largeSpacing : 0;
                label.Layout.row = row + 1;
                label.Layout.column = 0;
                label.Layout.columnSpan = columns;
                label.Layout.alignment = Qt.AlignLeft | Qt.AlignTop;
                row += 2;
            } else if (wideMode) {
                label.Layout.row = row;
                label.Layout.column = 0;
                label.Layout.columnSpan = 1;
                label.Layout.alignment = Qt.AlignRight | Qt.AlignTop;
                field.Layout.row = row;
                field.Layout.column = 1;
                field.Layout.columnSpan = 1;
                _letShrink(field);
                row += 1;
            } else {
                label.Layout.row = row;
                label.Layout.column = 0;
                label.Layout.columnSpan = 1;
                label.Layout.alignment = Qt.AlignLeft | Qt.AlignTop;
                field.Layout.row = row + 1;
                field.Layout.column = 0;
                field.Layout.columnSpan = 1;
                _letShrink(field);
                row += 2;
            }
        }
    }

    onWideModeChanged: {
        if (_completed)
            _place();
    }
    Component.onCompleted: {
        _completed = true;
        _sync();
        implicitWidth = grid.implicitWidth;
        implicitHeight = grid.implicitHeight;
    }

    GridLayout {
        id: grid

        width: root.width
        onImplicitWidthChanged: root.implicitWidth = implicitWidth
        onImplicitHeightChanged: root.implicitHeight = implicitHeight
        columns: root.wideMode ? 2 : 1
        rowSpacing: Units.smallSpacing
        columnSpacing: Units.largeSpacing
        onChildrenChanged: {
            if (root._completed)
                Qt.callLater(root._sync);
        }
    }

    Component {
        id: labelComponent

        QQC2.Label {
            property Item buddy
            readonly property bool __lattixFormLabel: true
            readonly property bool isSection: buddy ? buddy.FormData.isSection : false

            text: buddy ? buddy.FormData.label : ""
            visible: buddy !== null && buddy.visible && text !== ""
            font.weight: isSection ? Font.DemiBold : Font.Normal
            font.pointSize: isSection ? Qt.application.font.pointSize * 1.1 : Qt.application.font.pointSize
            color: Theme.textColor
            Accessible.role: isSection ? Accessible.Heading : Accessible.StaticText
            Accessible.name: text
            Layout.minimumWidth: isSection ? 0 : implicitWidth
        }
    }
}
