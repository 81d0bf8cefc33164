#!/usr/bin/env bash
# Installs what is missing, makes a release build into build-package/ (or $BUILD_DIR) and packs
# it as a Debian package there: varolux_<version>_<architecture>.deb, whose dependencies come
# from the libraries the program links.
#   scripts/package.sh        then: sudo apt install ./build-package/varolux_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-package}"
"$root/scripts/deps.sh"
# Debian's hardening flags (stack protector, fortified functions, read-only relocations bound at
# start), as a package built by Debian's own tools has them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" \
    -DVAROLUX_BUILD_TESTS=OFF -DVAROLUX_BUILD_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
    "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
rm -f "$build"/varolux_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(ls "$build"/varolux_*.deb)"
echo "package: $deb"
dpkg-deb --field "$deb" Depends | sed 's/^/Depends: /'
lintian --no-cfg "$deb" 2>/dev/null || true
