#!/usr/bin/env bash
# Makes the handbook's pictures from the real program on its own X server (Xvfb with the evilwm
# window manager): the main window with a small colour animation, and with the preview showing
# it as RGB lamps. Run it after a change of the window and commit the pictures.
#   scripts/handbook-pictures.sh [varolux binary] [picture folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-${BUILD_DIR:-$root/build}/app/varolux}"
pictures="${2:-$root/docs/handbuch/bilder}"
wait_seconds=20

for tool in Xvfb evilwm xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "no program at $program (build first)" >&2; exit 1; }

# Window names are UTF-8 on X; xdotool matches them in the locale's character set.
xdo() { LC_ALL=C.UTF-8 xdotool "$@"; }
work="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# A fresh program: no settings, no session to offer.
export XDG_STATE_HOME="$work/state" XDG_CONFIG_HOME="$work/config"

# Eight steps of four RGB lamps, each step a colour further round the circle: records of 512
# bytes (hold, dim, marks, reserved, 504 channels), as an animation file holds them.
colours=(255,0,0 255,160,0 200,255,0 0,255,80 0,200,255 0,40,255 160,0,255 255,0,120)
animation="$work/farben.dmx"
for step in "${!colours[@]}"; do
    mark=0
    [ "$step" -eq 0 ] && mark=16
    [ "$step" -eq $((${#colours[@]} - 1)) ] && mark=32
    printf '\x0a\x00\x05\x00'"$(printf '\\x%02x' "$mark")"'\x00\x00\x00' >>"$animation"
    for lamp in 0 1 2 3; do
        IFS=, read -r red green blue <<<"${colours[$(((step + lamp * 2) % ${#colours[@]}))]}"
        printf "$(printf '\\x%02x\\x%02x\\x%02x' "$red" "$green" "$blue")" >>"$animation"
    done
    head -c $((504 - 12)) /dev/zero >>"$animation"
done

Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 $((wait_seconds * 10))); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
evilwm -fn fixed >"$work/evilwm.log" 2>&1 &
pids+=($!)
QT_QPA_PLATFORM=xcb "$program" "$animation" >"$work/varolux.log" 2>&1 &
pids+=($!)

find_window() {
    local name="$1" found=""
    for _ in $(seq 1 $((wait_seconds * 10))); do
        found="$(xdo search --onlyvisible --name "$name" 2>/dev/null | head -n 1 || true)"
        [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || { echo "no window \"$name\"" >&2; cat "$work/varolux.log" >&2; exit 1; }
    echo "$found"
}
shoot() {
    import -window "$1" "$work/shot.png"
    convert "$work/shot.png" -strip -define png:compression-level=9 "$pictures/$2"
    echo "$pictures/$2: $(identify -format '%wx%h' "$pictures/$2"), $(stat -c %s "$pictures/$2") bytes"
}

mkdir -p "$pictures"
window="$(find_window '^Varolux')"
xdo windowactivate --sync "$window" 2>/dev/null || true
sleep 1
shoot "$window" hauptfenster.png

# Ansicht → Vorschau by its mnemonics: the preview docks in the main window, which grows to hold
# it; there the RGB box is the third control.
xdo key --clearmodifiers alt+a
sleep 0.3
xdo key --clearmodifiers v
sleep 1.5
xdo key --clearmodifiers Tab Tab space
sleep 1
shoot "$window" vorschau.png
