#!/usr/bin/env bash
# Installs what is missing, then runs every test three ways: built with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-sanitize/), the fuzz targets for a short while (build-fuzz/),
# and the normal build (build/) last, so that CTest's summary ends the output. Every build treats
# a compiler warning as an error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"

# Each CTest run includes window_smoke and window_accessibility only when the tools for them were
# found. The tests against a real olad skip themselves where olad cannot run; here it is
# installed, so a skip is a fault.
export VAROLUX_REQUIRE_OLAD=1
run_ctest() {
    (cd "$1" &&
        if ! ctest -N -R '^window_smoke$' | grep -q 'Total Tests: 1'; then
            echo "window_smoke is not registered in $1: are Xvfb, evilwm, xdotool, import, xclip and xprop installed?" >&2
            exit 1
        fi &&
        if ! ctest -N -R '^window_accessibility$' | grep -q 'Total Tests: 1'; then
            echo "window_accessibility is not registered in $1: are dbus-run-session, at-spi2-core and python3-pyatspi installed?" >&2
            exit 1
        fi &&
        ctest --output-on-failure -j 2)
}

sanitize="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
BUILD_DIR="$sanitize" "$root/scripts/build.sh" -DVAROLUX_SANITIZE=ON -DVAROLUX_BUILD_BENCH=OFF \
    -DVAROLUX_WERROR=ON
# What the system libraries keep until the end (a sound server's connection, the session bus) is
# no leak of the program's.
UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp" \
    run_ctest "$sanitize"

echo "== fuzzing"
VAROLUX_WERROR=ON "$root/scripts/fuzz.sh" "${FUZZ_SECONDS:-30}"

echo "== tests"
"$root/scripts/build.sh" -DVAROLUX_WERROR=ON
run_ctest "${BUILD_DIR:-$root/build}"
