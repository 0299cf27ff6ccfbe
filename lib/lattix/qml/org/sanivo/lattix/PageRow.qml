// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

import QtQuick 2.15
import QtQuick.Controls 2.15 as QQC2
import org.sanivo.lattix.private 1.0 as Private

Item {
    id: root

    component GlobalToolBarSettings: QtObject {
        /// Where page actions stand in the window's toolbar: Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight (default).
        property int toolbarActionAlignment: Qt.AlignRight
    }

    /// The first page: a document location (resolved against the document that sets it), a Component or an Item.
    property var initialPage
    readonly property alias depth: stack.depth
    readonly property alias currentItem: stack.currentItem
    readonly property GlobalToolBarSettings globalToolBar: GlobalToolBarSettings {}
    // The object whose document resolves relative page locations.
    property QtObject locationScope: root

    /// Shows a new page made from @p page (Component, location or Item) on top and returns it.
    function push(page, properties) {
        return stack.push(resolve(page), properties || {});
    }

    /// Removes the top page unless it is the only one; returns whether a page was removed.
    function goBack() {
        if (stack.depth <= 1)
            return false;
        stack.pop();
        return true;
    }

    function pop() {
        return stack.depth > 1 ? stack.pop() : null;
    }

    function clear() {
        stack.clear();
    }

    function resolve(page) {
        if (typeof page === "string" || page instanceof String)
            return Private.WindowRegistry.resolvedUrl(locationScope, page);
        return page;
    }

    function showInitialPage() {
        started = true;
        stack.clear();
        if (initialPage)
            stack.push(resolve(initialPage), {}, QQC2.StackView.Immediate);
    }

    // The window shows the initial page once it is complete; later changes replace the whole stack.
    property bool started: false
    onInitialPageChanged: {
        if (started)
            showInitialPage();
    }

    QQC2.StackView {
        id: stack

        anchors.fill: parent
        focus: true
    }
}
