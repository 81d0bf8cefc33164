#!/usr/bin/env bash
# Installs what is missing, builds and starts the editor.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start the editor on a desktop, or without one: xvfb-run -a $0" >&2
    exit 1
fi
exec "${BUILD_DIR:-$root/build}/app/varolux"
