#!/usr/bin/env bash
# Starts the built editor in a real X session (Xvfb with a small window manager, scripts/
# x_session.sh), waits for its window, checks that the window becomes active with the application
# title as its caption, saves a screenshot, opens the file dialog of "laden" and checks its German
# caption (a second screenshot). Then it works with the keyboard alone, as a user without a mouse
# does, and reads what the window shows back through the X clipboard (Ctrl+C, xclip): menus used
# by keys and closed again, a failed load, the boxes of refused requests closed with Return while
# the pointer is outside the window, the windows "Über Varolux", "Geräte" and "Gerät hinzufügen"
# with its file dialog closed by Escape, two menus in a row by keys and a dialog opened from the
# menu bar, and a scrolled table that shrinks (a third screenshot). It
# opens the menu Ansicht by its mnemonic (a fourth) and the preview from it (a fifth, with its DMX
# output panel), closes the window as a user would and checks that the program ends with 0.
#   scripts/smoke.sh [varolux binary] [screenshot.png]
# X_SESSION_NO_WM=1 runs it without a window manager; the program is then ended with SIGTERM, as
# nothing else closes a window there.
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

# shellcheck source=scripts/x_session.sh
. "$root/scripts/x_session.sh"
for tool in xclip import; do
    command -v "$tool" >/dev/null || { echo "SMOKE FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "SMOKE FAIL: no program at $program (build first)" >&2; exit 1; }

work="$(mktemp -d)"
# Recovery files of the run stay in the scratch folder, away from the user's state folder.
export XDG_STATE_HOME="$work/state"
program_pid=""
cleanup() {
    if [ -n "$program_pid" ] && [ ! -s "$work/status" ]; then kill "$program_pid" 2>/dev/null || true; fi
    x_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
x_session_start "$work"

# The program's status lands in a file: a finished child stays visible to kill -0 until waited for.
(
    QT_QPA_PLATFORM=xcb "$program" >"$work/varolux.log" 2>&1 &
    echo $! >"$work/pid"
    status=0
    wait $! || status=$?
    echo "$status" >"$work/status"
) &
x_session_pids+=($!)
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

# The window has the X input focus again after a box over it closed.
has_keyboard() {
    x_wait_focus "$window" ||
        fail "$1: the keyboard is not with the editor's window $window but with $(x_describe "$(xdo getwindowfocus 2>/dev/null || true)")"
}
# Qt's own dialogs speak German: the open dialog of "laden" comes up as "Öffnen". The button lies
# at (8, 8) in the panel below the menu bar; Escape closes the dialog again.
dialog_title="Öffnen"
xdo mousemove --window "$window" 45 38 click 1
dialog="$(x_wait_window "^${dialog_title}\$")" ||
    fail "no dialog \"$dialog_title\" after a click on \"laden\""
dialog_shot="${screenshot%.png}-dialog.png"
import -window root "$dialog_shot" 2>>"$work/import.log" || fail "no screenshot of the dialog"
echo "dialog \"$dialog_title\": $dialog_shot"
xdo windowactivate --sync "$dialog" 2>>"$work/xdotool.log" || true
# Without a window manager the dialog takes the keyboard itself, a moment after it is shown.
x_wait_focus "$dialog" || fail "the dialog \"$dialog_title\" does not get the keyboard"
xdo key --clearmodifiers Escape
x_wait_gone "^${dialog_title}\$" || fail "the dialog stays open after Escape"

# From here on the keyboard alone. The pointer leaves the window, so that a window manager whose
# focus follows the pointer gives the window nothing: the program has to take the keyboard back
# after each box itself.
xdo mousemove 1 1
# The keyboard comes back to the window a moment after the dialog is gone (later still in a
# slow build): what is typed before that goes to no window.
has_keyboard "after the dialog of \"laden\""

# What the window shows, read back: Ctrl+C copies the selected cells, here the current one.
copied_is() {
    local expected="$1" what="$2" copied="" _
    : | xclip -selection clipboard -i 2>>"$work/xclip.log"
    xdo key --clearmodifiers ctrl+c
    for _ in $(seq 1 $((wait_seconds * 10))); do
        copied="$(xclip -selection clipboard -o 2>/dev/null || true)"
        [ "$copied" = "$expected" ] && { echo "$what: \"$copied\""; return 0; }
        sleep 0.1
    done
    fail "$what: the cell copied is \"$copied\", expected \"$expected\""
}
# Waits for a box over the window (the window that has the keyboard then), closes it with Return.
close_box() {
    local focus="" _
    for _ in $(seq 1 $((wait_seconds * 10))); do
        focus="$(xdo getwindowfocus 2>/dev/null || true)"
        [ -n "$focus" ] && [ "$focus" != "$window" ] && break
        sleep 0.1
    done
    [ -n "$focus" ] && [ "$focus" != "$window" ] || fail "$1: no box came up"
    echo "$1: box \"$(xdo getwindowname "$focus" 2>/dev/null || true)\" closed with Return"
    x_key Return
    has_keyboard "$1"
}

# The editor is open on step 1's hold time since the start, and the closed dialog gave the
# keyboard back to it.
x_key 4 2
copied_is 42 "typed into step 1's hold time"
# A menu closed unused hands the keyboard back to the editor; Right moves on to the dim time.
x_key alt+b Escape Escape Right 7
copied_is 7 "after Bearbeiten, Escape, Escape: the dim time"
# An entry chosen by keys ("Kanäle nach links schieben") leaves the editor open on the cell, its
# text selected as after any operation, so the next key replaces it.
x_key alt+s Down Return 8
copied_is 8 "after Schritt, Down, Return: typing on"

# A file whose length is not a whole number of records: the load fails with a box, and after it
# every cell move brings typed values into their limits again.
printf '%0700d' 0 >"$work/kurz.dmx"
x_key ctrl+o
dialog="$(x_wait_window "^${dialog_title}\$")" || fail "no dialog \"$dialog_title\" from Ctrl+O"
x_wait_focus "$dialog" || fail "the dialog \"$dialog_title\" from Ctrl+O does not get the keyboard"
xdo type --delay 20 "$work/kurz.dmx"
x_key Return
# The box comes up once the dialog is gone; until then the dialog still has the keyboard.
x_wait_gone "^${dialog_title}\$" || fail "the dialog stays open after Return"
close_box "a failed load"
x_key Down 7 0 0 0 0 Down Up
copied_is 65535 "70000 typed after the failed load, then Down and Up"

# The refusals of the generators and of the colour fill. A panel opened by keys has the keyboard in
# its first field; Tab goes on to "Verlauf erzeugen", and from there to "abbrechen", which hands
# the keyboard back to the grid.
x_key alt+v F Tab Tab Tab space
close_box "Farbverlauf with two channels"
x_key Tab space 5
copied_is 5 "the grid after the Farbverlauf box"
x_key alt+v L 9 Tab Tab Tab Tab Tab space
close_box "Lauflicht, first channel after the last"
x_key Tab space 6
copied_is 6 "the grid after the Lauflicht box"
x_key ctrl+alt+f
close_box "the colour fill with two channels"
# A window manager may put the keyboard on the root window once a box is gone, after the window
# took it back (evilwm does, now and then): for a moment after a box the window takes it again.
xdo windowfocus "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')"
has_keyboard "the keyboard put on the root window after the colour fill box"
x_key 3
copied_is 3 "the grid after the colour fill box"
# Windows that are no modal box hand the keyboard back too: "Über Varolux" closed with Escape, and
# "Gerät hinzufügen" closed with Escape (after its file dialog) hands it to "Geräte", which hands
# it to the grid. (The
# window keeps an eye on the keyboard for 3 s after a box; the wait shows that this is not what
# brings it back.)
sleep 3.5
x_key alt+h v
about="$(x_wait_window '^Über Varolux$')" || fail "no window \"Über Varolux\" from Alt+H V"
x_wait_focus "$about" || fail "\"Über Varolux\" does not get the keyboard"
x_key Escape
has_keyboard "after \"Über Varolux\""
x_key 2
copied_is 2 "the grid after \"Über Varolux\""
x_key alt+g v
devices="$(x_wait_window '^Geräte$')" || fail "no window \"Geräte\" from Alt+G V"
x_wait_focus "$devices" || fail "\"Geräte\" does not get the keyboard"
x_key Return
adding="$(x_wait_window '^Gerät hinzufügen$')" || fail "no window \"Gerät hinzufügen\" from Return"
x_wait_focus "$adding" || fail "\"Gerät hinzufügen\" does not get the keyboard"
x_key alt+d
definition="$(x_wait_window '^Gerätedefinition öffnen$')" ||
    fail "no dialog from Alt+D in \"Gerät hinzufügen\""
x_wait_focus "$definition" || fail "\"Gerätedefinition öffnen\" does not get the keyboard"
x_key Escape
x_wait_gone '^Gerätedefinition öffnen$' || fail "\"Gerätedefinition öffnen\" stays open after Escape"
x_wait_focus "$adding" ||
    fail "after \"Gerätedefinition öffnen\" the keyboard is with $(x_describe "$(xdo getwindowfocus 2>/dev/null || true)")"
x_key Escape
x_wait_focus "$devices" ||
    fail "after \"Gerät hinzufügen\" the keyboard is with $(x_describe "$(xdo getwindowfocus 2>/dev/null || true)")"
x_key Escape
has_keyboard "after \"Geräte\""
x_key 1
copied_is 1 "the grid after \"Geräte\""
# A menu closed by Escape leaves the keyboard on the bar: a second menu opened from there, and a
# dialog opened from there, hand it back to the cell all the same.
x_key alt+h Escape alt+h Escape Escape 5
copied_is 5 "after Hilfe twice by keys"
x_key alt+h Escape ctrl+o
dialog="$(x_wait_window "^${dialog_title}\$")" || fail "no dialog \"$dialog_title\" from the menu bar"
x_wait_focus "$dialog" || fail "the dialog \"$dialog_title\" from the menu bar does not get the keyboard"
x_key Escape
x_wait_gone "^${dialog_title}\$" || fail "the dialog stays open after Escape"
has_keyboard "after the dialog opened from the menu bar"
x_key 6
copied_is 6 "after Hilfe, Escape, Ctrl+O, Escape"

# A scrolled table that shrinks: 504 channels, Ctrl+End to the last cell, 9 channels. Ctrl+Tab
# leaves the grid for "laden", Tab goes on to the step count and the channel count and back to the
# grid. A click on step 1's hold time, where it stands in an unscrolled view, lands in it.
x_key ctrl+Tab Tab Tab 5 0 4 Tab Tab ctrl+End
x_key ctrl+Tab Tab Tab 9 Tab Tab
sleep 0.3
shrunk_shot="${screenshot%.png}-shrunk.png"
import -window root "$shrunk_shot" 2>>"$work/import.log" || fail "no screenshot of the shrunk table"
echo "504 channels, scrolled right, then 9: $shrunk_shot"
xdo mousemove --window "$window" 130 174 click 1
sleep 0.3
copied_is 42 "a click on step 1's hold time after the shrink"
xdo mousemove 1 1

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

ended() {
    for _ in $(seq 1 "$1"); do
        [ -s "$work/status" ] && return 0
        sleep 0.1
    done
    return 1
}
if [ -n "${X_SESSION_NO_WM:-}" ]; then
    kill -TERM "$program_pid"
    ended 50 || fail "the program still runs 5 s after SIGTERM"
    echo "ended by SIGTERM (no window manager to close the window)"
    exit 0
fi
# evilwm's close key (its modifier moved to Super) asks the window to close, as its close button
# would elsewhere. A key that the window manager missed is pressed once more, and the output says
# so.
xdo key --clearmodifiers super+Escape
if ! ended 20; then
    echo "no end 2 s after the close key: pressing it again"
    xdo key --clearmodifiers super+Escape
    ended 50 || fail "the program still runs 7 s after its window was asked to close"
fi
status="$(cat "$work/status")"
[ "$status" -eq 0 ] || fail "the program ended with $status"
echo "closed, exit 0"
