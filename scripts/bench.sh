#!/usr/bin/env bash
# Builds a release build into build-release/ (or $BUILD_DIR) and runs every benchmark: the core
# (Google Benchmark), the window (Qt Test, offscreen) and the memory probe.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
"$root/scripts/deps.sh"
BUILD_DIR="$build" BUILD_TYPE=Release "$root/scripts/build.sh" -DVAROLUX_BUILD_TESTS=OFF
export QT_QPA_PLATFORM=offscreen
"$build/bench/core_bench" "$@"
"$build/bench/window_bench" 2>&1 | grep -A1 "^RESULT"
"$build/bench/memory_probe"
