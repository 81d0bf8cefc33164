#!/usr/bin/env bash
# Copy and paste between the built editor and another program through the X clipboard, in a real
# X session (Xvfb with a small window manager, scripts/x_session.sh): xclip offers spreadsheet
# text with CR LF line ends, Ctrl+V in the grid pastes it at step 1, Shift+Down and Ctrl+C copy a
# block back, and xclip reads what the editor offers. Then, with LibreOffice Calc reading what the
# editor copies (a headless import): the HTML table the editor offers beside the text, a
# clipboard of HTML alone pasted, a block repeated over a selection of twice its size, and a cell
# holding a quote copied in quotes; Ctrl+N (Datei → Neu) leaves the table of a first start. Last,
# the first text is pasted again and blocks selected by keys alone (Shift with the arrows, Home and
# End, Shift+Space, Ctrl+Space, Ctrl+A) are copied and read back the same way. Saves a screenshot
# of the pasted block and one of the last block.
#   scripts/clipboard.sh [varolux binary] [screenshot.png]
# X_SESSION_NO_WM=1 runs it without a window manager.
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

# shellcheck source=scripts/x_session.sh
. "$root/scripts/x_session.sh"
for tool in xclip import soffice; do
    command -v "$tool" >/dev/null || { echo "CLIPBOARD FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "CLIPBOARD FAIL: no program at $program (build first)" >&2; exit 1; }

work="$(mktemp -d)"
export XDG_STATE_HOME="$work/state"
cleanup() {
    x_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
x_session_start "$work"

QT_QPA_PLATFORM=xcb "$program" >"$work/varolux.log" 2>&1 &
x_session_pids+=($!)
window="$(x_wait_window '^Varolux')" || fail "no window within ${wait_seconds} s"
xdo windowactivate --sync "$window" 2>>"$work/xdotool.log" ||
    xdo windowfocus --sync "$window" 2>>"$work/xdotool.log" || true
x_wait_focus "$window" || fail "the window does not get the keyboard"
sleep 0.5

# Reads what Ctrl+C put on the clipboard; xclip drops the last line feed as $(...) does.
copied_is() {
    local expected="$1" what="$2" copied="" _
    xdo key --clearmodifiers ctrl+c
    for _ in $(seq 1 $((wait_seconds * 10))); do
        copied="$(xclip -selection clipboard -o 2>/dev/null || true)"
        [ "$copied" = "$expected" ] && { echo "$what: copied as expected"; return 0; }
        sleep 0.1
    done
    fail "$what: the clipboard holds \"$copied\", expected \"$expected\""
}

# Two steps of hold time, dim time and channel 1 as a spreadsheet offers them; "300" is cut to
# 255 in the channel, a time keeps it. xclip serves the text until the editor owns the clipboard.
printf '11\t22\t300\r\n33\t44\t55\r\n' | xclip -selection clipboard -i >"$work/xclip.log" 2>&1
# The grid has the focus at the start, its editor open on step 1's hold time.
xdo key --clearmodifiers ctrl+v
sleep 0.5
xdo key --clearmodifiers shift+Down shift+Down
sleep 0.3
import -window root "$screenshot" 2>>"$work/import.log" || fail "no screenshot"
echo "screenshot: $screenshot"
copied_is "$(printf '11\n33\n0\n')" "pasted and copied back through the X clipboard"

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

# The first text again, at step 1's hold time, selected down to step 3 as at the start.
printf '11\t22\t300\r\n33\t44\t55\r\n' | xclip -selection clipboard -i >>"$work/xclip.log" 2>&1
sleep 0.3
key Up Up Up
key ctrl+v
key shift+Down shift+Down

# Blocks by keys. Up leaves the block, Up again goes back to step 1's hold time, whose editor opens
# with its text selected: Shift+Right at the end of the text reaches the next column.
x_key Up Up shift+Right shift+Right
copied_is "$(printf '11\t22\t255')" "Shift+Right twice from step 1's hold time"
x_key shift+Left
copied_is "$(printf '11\t22')" "then Shift+Left"
x_key Down shift+Home
copied_is "$(printf '33\t44')" "Shift+Home from step 2's dim time"
x_key Right Right shift+End
copied_is "$(printf '55\t0')" "Shift+End from step 2's channel 1"
x_key shift+space
copied_is "$(printf '33\t44\t55\t0')" "Shift+Space: step 2"
x_key shift+Down
copied_is "$(printf '33\t44\t55\t0\n0\t0\t0\t0')" "then Shift+Down: steps 2 and 3"
# Shift+End took the current cell to channel 2; Left goes back to channel 1.
x_key Up Left ctrl+space
copied_is "$(printf '255\n55\n0\n0')" "Ctrl+Space: channel 1"
x_key ctrl+a
copied_is "$(printf '11\t22\t255\t0\n33\t44\t55\t0\n0\t0\t0\t0\n0\t0\t0\t0')" "Ctrl+A: every cell"
block_shot="${screenshot%.png}-block.png"
import -window root "$block_shot" 2>>"$work/import.log" || fail "no screenshot of the block"
echo "every cell selected: $block_shot"
