#!/usr/bin/env bash
# Installs what is missing, makes a release build into build-package/ (or $BUILD_DIR) and packs
# it as a Debian package there: varolux_<version>_<architecture>.deb, whose dependencies come
# from the libraries the program links.
#   scripts/package.sh        then: sudo apt install ./build-package/varolux_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-package}"
"$root/scripts/deps.sh"
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" \
    -DVAROLUX_BUILD_TESTS=OFF -DVAROLUX_BUILD_BENCH=OFF
rm -f "$build"/varolux_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(ls "$build"/varolux_*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Depends | sed 's/^/Depends: /'
