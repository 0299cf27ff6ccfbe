#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sanivo developers <developers@sanivo.org>
# SPDX-License-Identifier: GPL-2.0-or-later
# Starts sanivo --testmode on the current X server (xvfb-run's) and checks what
# a desktop sees of its window: the class matches the desktop file's
# StartupWMClass, and the window carries an icon (_NET_WM_ICON).
#   check-window.sh SANIVO DESKTOP_FILE
set -eu
sanivo=$1
desktop=$2
home=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$home"' EXIT
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$sanivo" --testmode &
pid=$!
window=""
tries=0
while [ -z "$window" ] && [ $tries -lt 200 ]; do
    for id in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$"; then
            window=$id
        fi
    done
    [ -n "$window" ] || { sleep 0.1; tries=$((tries + 1)); }
done
[ -n "$window" ] || { echo "no window of sanivo appeared"; exit 1; }
# The window is mapped before its properties are all set; the icon comes after the
# first frame, which takes a while on a busy machine.
tries=0
until xprop -id "$window" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (' || [ $tries -ge 150 ]; do
    sleep 0.1
    tries=$((tries + 1))
done

expected=$(sed -n 's/^StartupWMClass=//p' "$desktop")
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
[ -n "$expected" ] && [ "$class" = "$expected" ] \
    || { echo "window class \"$class\", StartupWMClass \"$expected\""; exit 1; }
xprop -id "$window" _NET_WM_ICON | grep -q 'Icon (' || { echo "the window has no _NET_WM_ICON"; exit 1; }
echo "window $window: class $class, with an icon"
