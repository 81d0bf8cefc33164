#!/usr/bin/env bash
# Installs the build into a fresh folder, as a package would install it into /usr.
#   install_tree.sh CMAKE BUILD_DIR ROOT
set -euo pipefail
cmake="$1" build="$2" root="$3"
rm -rf "$root"
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >/dev/null
