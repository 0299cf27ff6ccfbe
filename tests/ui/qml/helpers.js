// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

.pragma library

// The first item below (or at) root whose objectName is name, through the visual children.
function find(root, name) {
    if (!root)
        return null;
    if (root.objectName === name)
        return root;
    const children = root.children || [];
    let contentItemSeen = false;
    for (let i = 0; i < children.length; ++i) {
        contentItemSeen = contentItemSeen || children[i] === root.contentItem;
        const found = find(children[i], name);
        if (found)
            return found;
    }
    if (root.contentItem && root.contentItem !== root && !contentItemSeen)
        return find(root.contentItem, name);
    return null;
}

function days(n) {
    return n * 24 * 60 * 60 * 1000;
}

// Text items keep their colour as plain RGB, the theme in whatever form it worked it out.
function sameColour(a, b) {
    return String(a) === String(b);
}

// The first object of a list (such as an item's resources) whose objectName is name; an object
// a loader of the list has made counts as well.
function findObject(list, name) {
    for (let i = 0; i < list.length; ++i) {
        if (list[i] && list[i].objectName === name)
            return list[i];
        if (list[i] && list[i].item && list[i].item.objectName === name)
            return list[i].item;
    }
    return null;
}

// text without the directional isolates the documents put around certificate texts.
function plain(text) {
    return String(text).replace(/[\u2066-\u2069]/g, "");
}
