#!/usr/bin/env bash
# Renders the installed man page varolux(1) as man does, with groff's warnings on: it must render
# without a warning, hold its sections, and name the version the program prints.
#   check_man_page.sh ROOT VERSION
set -euo pipefail
root="$1" version="$2"
page="$root/usr/share/man/man1/varolux.1.gz"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
command -v man >/dev/null || { echo "FAIL: man is missing (scripts/deps.sh)" >&2; exit 1; }
[ -f "$page" ] || { echo "FAIL: no $page" >&2; exit 1; }
gzip -t "$page" || fail "$page is no gzip file"

# C.UTF-8 is there on every Debian system, so the page renders the same whatever the caller's
# locale, and man has no locale of its own to complain about.
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$errors")" || fail "man ended with $?"
[ ! -s "$errors" ] || fail "man warned:"$'\n'"$(cat "$errors")"
for section in BEZEICHNUNG ÜBERSICHT BESCHREIBUNG OPTIONEN RÜCKGABEWERT UMGEBUNG DATEIEN; do
    grep -qx "$section" <<<"$text" || fail "no section $section"
done
grep -q -- '--version' <<<"$text" || fail "no --version"
tr -s " " <<<"$text" | grep -qF "Varolux Version $version" || fail "the page does not name Varolux Version $version"
grep -qF '~/.local/state/varolux/' <<<"$text" || fail "the page does not name the recovery folder"
[ "$failures" -eq 0 ] || exit 1
echo "man page: $page"
