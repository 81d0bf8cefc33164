#!/usr/bin/env bash
# Packs the build as a Debian package and checks it: its name and version, dependencies that
# dpkg-shlibdeps found for the libraries the program links, olad recommended for the DMX output,
# exactly the installed files, a packed program that runs, and lintian's verdict: no error and no
# warning but those tests/install/lintian-accepted.txt names (docs/packaging.md says why).
#   check_package.sh BUILD_DIR OUT_DIR VERSION REVISION
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$1" out="$2" version="$3" revision="$4"
package_version="$version-$revision"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/deps.sh)" >&2; exit 1; }
done

rm -rf "$out"
mkdir -p "$out"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
deb="$out/varolux_${package_version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $deb; cpack made: $(ls "$out")" >&2; exit 1; }

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = "varolux" ] || fail "Package is \"$(field Package)\""
[ "$(field Version)" = "$package_version" ] || fail "Version is \"$(field Version)\""
depends="$(field Depends)"
libraries=(libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6)
dmx_output="$(grep -q '^VAROLUX_DMX:BOOL=ON$' "$build/CMakeCache.txt" && echo yes || echo no)"
[ "$dmx_output" = yes ] && libraries+=(libola1)
for library in "${libraries[@]}"; do
    [[ ", $depends," == *", $library (>= "*")"* ]] || fail "Depends lacks $library: $depends"
done
recommends="$(field Recommends)"
if [ "$dmx_output" = yes ]; then
    [ "$recommends" = "ola" ] || fail "Recommends is \"$recommends\", expected \"ola\" (olad)"
else
    [ -z "$recommends" ] || fail "Recommends \"$recommends\" in a build without the DMX output"
fi
[ -n "$(field Description)" ] || fail "no Description"

packed="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' |
    LC_ALL=C sort)"
expected="$("$here/expected_files.sh")"
[ "$packed" = "$expected" ] ||
    fail "packed files differ from installed_files.txt:"$'\n'"$(diff <(echo "$expected") <(echo "$packed"))"

dpkg-deb --extract "$deb" "$out/extracted"
got="$(env -u DISPLAY -u WAYLAND_DISPLAY "$out/extracted/usr/bin/varolux" --version)" ||
    fail "the packed program ended with $?"
[ "$got" = "Varolux Version $version" ] || fail "the packed program printed \"$got\""

# Every error (E) and warning (W) of lintian fails, but a tag accepted on purpose.
verdict="$(lintian --no-cfg --display-level '>=warning' "$deb" 2>&1)" || true
accepted="$(sed 's/#.*//; /^[[:space:]]*$/d' "$here/lintian-accepted.txt")"
while read -r level package tag rest; do
    case "$level" in E: | W:) ;; *) continue ;; esac
    grep -qxF "$tag" <<<"$accepted" || fail "lintian: $level $package $tag $rest"
done <<<"$verdict"

[ "$failures" -eq 0 ] || exit 1
echo "package: $deb"
echo "Depends: $depends"
echo "Recommends: $recommends"
echo "lintian: ${verdict:-clean}"
