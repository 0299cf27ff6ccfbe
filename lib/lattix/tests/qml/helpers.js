// SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
// SPDX-License-Identifier: GPL-2.0-or-later

.pragma library

// Every item below @p item (visual children only) whose objectName is @p name.
function findAll(item, name) {
    let found = [];
    for (let i = 0; i < item.children.length; ++i) {
        const child = item.children[i];
        if (child.objectName === name)
            found.push(child);
        found = found.concat(findAll(child, name));
    }
    return found;
}
