#!/usr/bin/env bash
# Runs the installed program as a user would from a terminal: --version, --help, wrong options,
# and the window (offscreen) started with an animation file, with a missing one and with none.
# window_probe prints what the window and its message box show and closes them.
#   check_installed_program.sh ROOT PROBE VERSION
set -euo pipefail
root="$1" probe="$2" version="$3"
program="$root/usr/bin/varolux"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Recovery files stay in the scratch folder, away from the user's state folder.
export XDG_STATE_HOME="$scratch/state"

# Help and version need no display.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version)" ||
    fail "--version ended with $?"
[ "$out" = "Varolux Version $version" ] || fail "--version printed \"$out\""
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help)" || fail "--help ended with $?"
[ "$(head -n 1 <<<"$out")" = "Aufruf: varolux [Optionen] [DATEI]" ] || fail "--help printed \"$out\""
grep -q '^  DATEI  *Animationsdatei' <<<"$out" || fail "--help does not explain DATEI"

# A wrong option, or a second file, says so and ends with 1, with a display and without one.
refused() {
    local what="$1" want="$2" status=0 err
    shift 2
    err="$("$@" 2>&1 >/dev/null)" || status=$?
    [ "$status" -eq 1 ] || fail "$what ended with $status: $err"
    grep -qx "$want" <<<"$err" || fail "$what said \"$err\""
}
refused "a wrong option" 'Unbekannte Option: --abspielen' \
    env QT_QPA_PLATFORM=offscreen "$program" --abspielen
refused "a wrong option without a display" 'Unbekannte Option: --abspielen' \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --abspielen
refused "a wrong option after Qt's own without a display" 'Unbekannte Option: --abspielen' \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" -style fusion --abspielen
refused "two files without a display" 'Zu viele Argumente: nur eine DATEI kann geladen werden.' \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" a.dmx b.dmx

# Three steps, the highest channel that is not 0 is channel 7.
show="$scratch/show.dmx"
head -c 1536 /dev/zero >"$show"
put() { printf "%b" "$2" | dd of="$show" bs=1 seek="$1" conv=notrunc status=none; }
put 0 '\012'
put 8 '\377'
put 526 '\007'
put 1026 '\005'

window() {
    local status=0
    LD_PRELOAD="$probe" QT_QPA_PLATFORM=offscreen timeout 30 "$program" "$@" \
        >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 0 ] || fail "varolux $* ended with $status: $(cat "$scratch/err")"
    cat "$scratch/out"
}
expect() {
    local what="$1" got="$2" want="$3"
    [ "$got" = "$want" ] || fail "$what shows:"$'\n'"$got"$'\n'"expected:"$'\n'"$want"
}

expect "the window with show.dmx" "$(window "$show")" "steps: 3
channels: 7
|Haltezeit|Dimmzeit|Kanal 1|Kanal 2|Kanal 3|Kanal 4|Kanal 5|Kanal 6|Kanal 7
Schritt 1|10|0|255|0|0|0|0|0|0
Schritt 2|0|0|0|0|0|0|0|0|7
Schritt 3|0|5|0|0|0|0|0|0|0"

usual_table="steps: 4
channels: 2
|Haltezeit|Dimmzeit|Kanal 1|Kanal 2
Schritt 1|0|0|0|0
Schritt 2|0|0|0|0
Schritt 3|0|0|0|0
Schritt 4|0|0|0|0"
expect "the window with a missing file" "$(window "$scratch/missing.dmx")" \
    "box: Datei nicht gefunden.
$usual_table"
expect "the window without a file" "$(window)" "$usual_table"

[ "$failures" -eq 0 ] || exit 1
echo "installed program: version, help, and the window with and without a file"
