#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need, and only those
# that are missing: a second run only checks. Qt's translations put Qt's own dialogs in German. clang and its runtime build the fuzz targets; the X
# server, the window manager, xdotool and ImageMagick run the window in a real X session (xauth
# lets xvfb-run start one for scripts/run.sh). rsvg-convert draws the icon sizes; dpkg-dev and
# file let CPack find the package dependencies; the desktop tools check the installed files.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-translations-l10n
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth evilwm xdotool imagemagick
    librsvg2-bin dpkg-dev file desktop-file-utils appstream shared-mime-info
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
