#!/usr/bin/env bash
# Checks an installed tree as the desktop reads it: every file where it belongs and nothing
# else, icons of the size their folder names, the entries valid to the desktop's own tools and
# naming each other, and the file type known to the MIME database once it is rebuilt.
#   check_desktop_files.sh ROOT
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$1"
share="$root/usr/share"
desktop="$share/applications/varolux.desktop"
metainfo="$share/metainfo/de.varolux.Varolux.metainfo.xml"
mime_type="application/x-varolux-animation"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for tool in desktop-file-validate appstreamcli update-mime-database update-desktop-database identify; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done

installed="$(cd "$root" && find . -type f -printf '%P\n' | LC_ALL=C sort)"
expected="$("$here/expected_files.sh")"
[ "$installed" = "$expected" ] ||
    fail "installed files differ from installed_files.txt:"$'\n'"$(diff <(echo "$expected") <(echo "$installed"))"
[ -x "$root/usr/bin/varolux" ] || fail "usr/bin/varolux is not executable"

for png in "$share"/icons/hicolor/*x*/apps/varolux.png; do
    folder="$(basename "$(dirname "$(dirname "$png")")")"
    size="$(identify -format '%wx%h' "$png")"
    [ "$size" = "$folder" ] || fail "$png is $size"
done

report="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate says: $report"
report="$(appstreamcli validate --no-net "$metainfo" 2>&1)" || fail "appstreamcli: $report"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Name)" = "Varolux" ] || fail "Name is \"$(entry Name)\""
[ "$(entry Exec)" = "varolux %f" ] || fail "Exec is \"$(entry Exec)\""
[ -x "$root/usr/bin/$(entry TryExec)" ] || fail "TryExec names no installed program"
[ -f "$share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] || fail "Icon names no installed icon"
[ "$(entry MimeType)" = "$mime_type;" ] || fail "MimeType is \"$(entry MimeType)\""
grep -q '<launchable type="desktop-id">varolux.desktop</launchable>' "$metainfo" ||
    fail "the AppStream metadata does not launch varolux.desktop"

# The databases the desktop reads, rebuilt from the installed files in a scratch folder.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cp -r "$share/mime" "$share/applications" "$scratch/"
report="$(XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime" 2>&1)" || fail "update-mime-database: $report"
[ -z "$report" ] || fail "update-mime-database says: $report"
grep -qx "50:$mime_type:\*\.dmx" "$scratch/mime/globs2" || fail "*.dmx is not $mime_type in globs2"
grep -q '<comment>Varolux-Lichtanimation</comment>' "$scratch/mime/$mime_type.xml" ||
    fail "the file type has not its German comment"
update-desktop-database "$scratch/applications"
grep -qx "$mime_type=varolux.desktop;" "$scratch/applications/mimeinfo.cache" ||
    fail "the desktop database does not open $mime_type with varolux.desktop"

[ "$failures" -eq 0 ] || exit 1
echo "desktop files: all in place and valid"
