#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the benchmarks need, and only those
# that are missing: a second run only checks. Qt's translations put Qt's own dialogs in German.
# clang and its runtime build the fuzz targets; the X server, the window manager, xdotool and
# ImageMagick run the window in a real X session (xprop of x11-utils sees the window manager
# start), xclip is the other program its clipboard test copies to and from, and LibreOffice Calc
# (headless) reads what it copies (xauth lets xvfb-run start one for scripts/run.sh); dbus-daemon
# (dbus-run-session), at-spi2-core and python3-pyatspi read it over the accessibility bus as a
# screen reader does; locales lets a test make a German locale of its own. rsvg-convert draws
# the icon sizes; dpkg-dev and file let CPack find the package dependencies; the desktop tools
# check the installed files, man renders the man page with groff's warnings and lintian judges
# the package as Debian does. ola brings olad, which the DMX output sends to and its tests start
# privately; libola-dev is its client library. libxcb1-dev lets the window take the X input
# focus back after a box. nlohmann-json reads and writes the show file beside an animation;
# qlcplus-data is the library of fixture definitions the fixture tests and the library benchmark
# read.
# Qt Multimedia reads and plays the music through GStreamer's plugins (base: Ogg Vorbis; good:
# WAV, FLAC, MP3) and aubio finds its beats; sox, with its MP3 writer, makes the music the tests
# and benchmarks read.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    qt6-base-dev qt6-translations-l10n
    nlohmann-json3-dev
    qt6-multimedia-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good libaubio-dev
    sox libsox-fmt-mp3
    ola libola-dev qlcplus-data
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    libxcb1-dev
    xvfb xauth evilwm xdotool x11-utils imagemagick xclip libreoffice-calc-nogui
    dbus-daemon at-spi2-core python3-pyatspi
    locales
    librsvg2-bin dpkg-dev file desktop-file-utils appstream shared-mime-info
    man-db groff-base lintian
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

# The ola package starts the system's olad as it installs, and that daemon makes itself a
# configuration with every plugin on, the network ones included. Nothing here uses it: hold
# service starts back during the installation, as Docker images do, unless a policy is set.
policy=/usr/sbin/policy-rc.d
if [[ " ${missing[*]} " == *" ola "* ]] && [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
    $sudo chmod 755 "$policy"
    trap '$sudo rm -f "$policy"' EXIT
fi

$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
