#!/usr/bin/env bash
# Starts the built editor in a real X session (Xvfb with a small window manager), waits for its
# window, checks that the window becomes active with the application title as its caption, saves
# a screenshot, opens the file dialog of "laden" and checks its German caption (a second
# screenshot), opens the menu Ansicht by its mnemonic (a third) and the preview from it (a fourth,
# with its DMX output panel), closes the window as a user would and checks that the program ends
# with 0.
#   scripts/smoke.sh [varolux binary] [screenshot.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
program="${1:-$build/app/varolux}"
screenshot="${2:-$(dirname "$(dirname "$program")")/smoke.png}"
title="Varolux Version 1.02"
wait_seconds=20

fail() {
    echo "SMOKE FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

# xdotool matches window names as regular expressions in the locale's character set: in the
# POSIX locale (nothing set, as in a fresh container) "Öffnen" would never match. Titles are UTF-8
# on X, so its searches and reads run in a UTF-8 locale whatever the caller has.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }

for tool in Xvfb evilwm xdotool import; do
    command -v "$tool" >/dev/null || { echo "SMOKE FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "SMOKE FAIL: no program at $program (build first)" >&2; exit 1; }

work="$(mktemp -d)"
# Recovery files of the run stay in the scratch folder, away from the user's state folder.
export XDG_STATE_HOME="$work/state"
pids=()
program_pid=""
cleanup() {
    local pid
    if [ -n "$program_pid" ] && [ ! -s "$work/status" ]; then kill "$program_pid" 2>/dev/null || true; fi
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display and names it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 $((wait_seconds * 10))); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# Activation and closing go through a window manager, as on a desktop. Without X font packages
# only the server's built-in "fixed" is there, and evilwm ends when its own font is missing.
evilwm -fn fixed >"$work/evilwm.log" 2>&1 &
pids+=($!)

# The program's status lands in a file: a finished child stays visible to kill -0 until waited for.
(
    QT_QPA_PLATFORM=xcb "$program" >"$work/varolux.log" 2>&1 &
    echo $! >"$work/pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$work/status"
) &
pids+=($!)
for _ in $(seq 1 50); do
    [ -s "$work/pid" ] && break
    sleep 0.1
done
program_pid="$(cat "$work/pid")"

window=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    [ -s "$work/status" ] && fail "the program ended with $(cat "$work/status") before showing a window"
    window="$(xdo search --onlyvisible --name '^Varolux' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window within ${wait_seconds} s"

xdo windowactivate --sync "$window" 2>>"$work/xdotool.log" ||
    xdo windowfocus --sync "$window" 2>>"$work/xdotool.log" || true
caption=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    caption="$(xdo getwindowname "$window" 2>/dev/null || true)"
    [ "$caption" = "$title" ] && break
    sleep 0.1
done
[ "$caption" = "$title" ] || fail "caption is \"$caption\", expected \"$title\""
echo "window $window: \"$caption\", $(xdo getwindowgeometry "$window" | sed -n 's/ *Geometry: //p')"

mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot" 2>>"$work/import.log" || fail "no screenshot"
echo "screenshot: $screenshot"

# Qt's own dialogs speak German: the open dialog of "laden" comes up as "Öffnen". The button lies
# at (8, 8) in the panel below the menu bar; Escape closes the dialog again.
dialog_title="Öffnen"
xdo mousemove --window "$window" 45 38 click 1
dialog=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    dialog="$(xdo search --onlyvisible --name "^${dialog_title}\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$dialog" ] && break
    sleep 0.1
done
[ -n "$dialog" ] || fail "no dialog \"$dialog_title\" after a click on \"laden\""
dialog_shot="${screenshot%.png}-dialog.png"
import -window root "$dialog_shot" 2>>"$work/import.log" || fail "no screenshot of the dialog"
echo "dialog \"$dialog_title\": $dialog_shot"
xdo windowactivate --sync "$dialog" 2>>"$work/xdotool.log" || true
xdo key --clearmodifiers Escape
for _ in $(seq 1 $((wait_seconds * 10))); do
    xdo search --onlyvisible --name "^${dialog_title}\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdo search --onlyvisible --name "^${dialog_title}\$" >/dev/null 2>&1 && fail "the dialog stays open after Escape"
xdo windowactivate --sync "$window" 2>>"$work/xdotool.log" || true

# Ansicht opens by its mnemonic Alt+A wherever it lies in the menu bar, its entry Vorschau by V.
# The output stays off: a click on it would send to whatever olad runs on this machine.
window_size() { xdo getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p'; }
size_before="$(window_size)"
xdo key --clearmodifiers alt+a
sleep 0.5
menu_shot="${screenshot%.png}-menu.png"
import -window root "$menu_shot" 2>>"$work/import.log" || fail "no screenshot of the menu"
echo "menu \"Ansicht\": $menu_shot"
# The preview docks in the window, which grows to hold it.
xdo key --clearmodifiers v
size_after=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    size_after="$(window_size)"
    [ -n "$size_after" ] && [ "$size_after" != "$size_before" ] && break
    sleep 0.1
done
[ "$size_after" != "$size_before" ] ||
    fail "the window made no room for the preview from Ansicht (still $size_before)"
echo "the window grew from $size_before to $size_after for the preview"
sleep 0.5
preview_shot="${screenshot%.png}-preview.png"
import -window root "$preview_shot" 2>>"$work/import.log" || fail "no screenshot of the preview"
echo "preview \"Vorschau\": $preview_shot"
xdo windowactivate --sync "$window" 2>>"$work/xdotool.log" || true

# evilwm's close key asks the window to close, as its close button would elsewhere. A key that
# the window manager missed is pressed once more, and the output says so.
ended() {
    for _ in $(seq 1 "$1"); do
        [ -s "$work/status" ] && return 0
        sleep 0.1
    done
    return 1
}
xdo key --clearmodifiers ctrl+alt+Escape
if ! ended 20; then
    echo "no end 2 s after the close key: pressing it again"
    xdo key --clearmodifiers ctrl+alt+Escape
    ended 50 || fail "the program still runs 7 s after its window was asked to close"
fi
status="$(cat "$work/status")"
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "closed, exit 0"
