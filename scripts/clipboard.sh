#!/usr/bin/env bash
# Copy and paste between the built editor and another program through the X clipboard, in a real
# X session (Xvfb with a small window manager): xclip offers spreadsheet text with CR LF line
# ends, Ctrl+V in the grid pastes it at step 1, Shift+Down and Ctrl+C copy a block back, and xclip
# reads what the editor offers. Then, with LibreOffice Calc reading what the editor copies (a
# headless import): the HTML table the editor offers beside the text, a clipboard of HTML alone
# pasted, a block repeated over a selection of twice its size, and a cell holding a quote copied
# in quotes; at the end Ctrl+N (Datei → Neu) leaves the table of a first start. Saves a screenshot
# of the pasted block.
#   scripts/clipboard.sh [varolux binary] [screenshot.png]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
program="${1:-$build/app/varolux}"
screenshot="${2:-$(dirname "$(dirname "$program")")/clipboard.png}"
wait_seconds=20

fail() {
    echo "CLIPBOARD FAIL: $*" >&2
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; tail -n 40 "$log" >&2; }
    done
    exit 1
}

for tool in Xvfb evilwm xdotool xclip import soffice; do
    command -v "$tool" >/dev/null || { echo "CLIPBOARD FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "CLIPBOARD FAIL: no program at $program (build first)" >&2; exit 1; }

work="$(mktemp -d)"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 $((wait_seconds * 10))); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
evilwm -fn fixed >"$work/evilwm.log" 2>&1 &
pids+=($!)

QT_QPA_PLATFORM=xcb "$program" >"$work/varolux.log" 2>&1 &
pids+=($!)
window=""
for _ in $(seq 1 $((wait_seconds * 10))); do
    window="$(xdotool search --onlyvisible --name '^Varolux' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no window within ${wait_seconds} s"
xdotool windowactivate --sync "$window" 2>>"$work/xdotool.log" ||
    xdotool windowfocus --sync "$window" 2>>"$work/xdotool.log" || true
sleep 0.5

# Two steps of hold time, dim time and channel 1 as a spreadsheet offers them; "300" is cut to
# 255 in the channel, a time keeps it. xclip serves the text until the editor owns the clipboard.
printf '11\t22\t300\r\n33\t44\t55\r\n' | xclip -selection clipboard -i >"$work/xclip.log" 2>&1
# The grid has the focus at the start, its editor open on step 1's hold time.
xdotool key --clearmodifiers ctrl+v
sleep 0.5
xdotool key --clearmodifiers shift+Down shift+Down
sleep 0.3
import -window root "$screenshot" 2>>"$work/import.log" || fail "no screenshot"
echo "screenshot: $screenshot"
xdotool key --clearmodifiers ctrl+c
copied=""
expected="$(printf '11\n33\n0\n')"
for _ in $(seq 1 $((wait_seconds * 10))); do
    copied="$(xclip -selection clipboard -o 2>/dev/null || true)"
    [ "$copied" = "$expected" ] && break
    sleep 0.1
done
[ "$copied" = "$expected" ] || fail "the clipboard holds \"$copied\", expected \"$expected\""
echo "pasted and copied back through the X clipboard"

# What the editor offers as text, and Calc's reading of what it offers as HTML and as text: each
# comes back as comma-separated lines.
offered() { xclip -selection clipboard -t "${1:-UTF8_STRING}" -o 2>/dev/null || true; }
calc_reads() {
    local kind=$1 file="$work/copied.$1" filter
    offered "$([ "$kind" = html ] && echo text/html || echo UTF8_STRING)" >"$file"
    case $kind in
        html) filter=calc_HTML_WebQuery ;;
        *) filter='Text - txt - csv (StarCalc):9,34,76,1' ;;
    esac
    rm -rf "$work/calc"
    HOME="$work" soffice -env:UserInstallation="file://$work/lo" --headless --infilter="$filter" \
        --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1' --outdir "$work/calc" "$file" \
        >>"$work/soffice.log" 2>&1 || fail "LibreOffice could not read the copied $kind"
    tr -d '\r' <"$work/calc/copied.csv"
}
expect_copy() {
    local want=$1 got=""
    for _ in $(seq 1 $((wait_seconds * 10))); do
        got="$(offered)"
        [ "$got" = "$want" ] && return 0
        sleep 0.1
    done
    fail "the clipboard holds \"$got\", expected \"$want\""
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

[ "$(calc_reads html)" = "$(printf '11\n33\n0')" ] ||
    fail "Calc reads the copied HTML as \"$(calc_reads html)\""
echo "Calc reads the copied HTML table as cells"

# A table copied from a web page offers HTML alone.
printf '<table><tr><td>5</td></tr><tr><td>6</td></tr></table>' |
    xclip -selection clipboard -t text/html -i >>"$work/xclip.log" 2>&1
sleep 0.3
key Up Up
key ctrl+v shift+Down ctrl+c
expect_copy "$(printf '5\n6\n')"
[ "$(calc_reads html)" = "$(printf '5\n6')" ] || fail "Calc reads \"$(calc_reads html)\""
echo "pasted a clipboard of HTML alone"

printf '7\r\n8\r\n' | xclip -selection clipboard -i >>"$work/xclip.log" 2>&1
sleep 0.3
key Up shift+Down shift+Down shift+Down
key ctrl+v ctrl+c
expect_copy "$(printf '7\n8\n7\n8\n')"
echo "two lines pasted over four steps repeat"

# A quote inside a cell: Calc reads the copied cell whole, its leading blank kept.
key Up End BackSpace
xdotool type --delay 50 ' "a'
sleep 0.3
key ctrl+c
expect_copy '" ""a"'
[ "$(calc_reads txt)" = '" ""a"' ] || fail "Calc reads the copied cell as \"$(calc_reads txt)\""
echo "a cell with a quote goes out quoted, and Calc reads it as it was"

# Ctrl+N under the window manager: the table of a first start, read back through the clipboard.
key ctrl+n
key shift+Down shift+Down shift+Down ctrl+c
expect_copy "$(printf '0\n0\n0\n0\n')"
echo "Ctrl+N gave the table of a first start"
