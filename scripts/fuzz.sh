#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for the
# given number of seconds (default 30), one after the other. Fails on the first finding; the input
# that caused it is left in the build folder as crash-*, timeout-*, leak-* or oom-*.
#   scripts/fuzz.sh [seconds]
# VAROLUX_WERROR=ON makes every compiler warning an error, as the test command does.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-30}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"

CXX="${FUZZ_CXX:-clang++}" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVAROLUX_FUZZ=ON -DVAROLUX_BUILD_APP=OFF -DVAROLUX_BUILD_TESTS=OFF -DVAROLUX_BUILD_BENCH=OFF \
    -DVAROLUX_WERROR="${VAROLUX_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "${JOBS:-2}"

# target, longest input: the loader gets up to eight records, the reading rule short texts, the
# recovery reader a few steps of a few channels with their texts.
targets=("animation_file_fuzz 4096" "value_rules_fuzz 64" "clipboard_text_fuzz 1024"
    "recovery_file_fuzz 4096" "show_file_fuzz 4096")
for entry in "${targets[@]}"; do
    read -r target max_len <<<"$entry"
    seeds="$root/tests/fuzz/corpus/${target%_fuzz}"
    # New inputs go to the build folder; the committed seeds stay as they are.
    corpus="$build/corpus/${target%_fuzz}"
    mkdir -p "$corpus"
    log="$build/$target.log"
    echo "fuzzing $target for ${seconds} s"
    status=0
    (cd "$build" && "$build/tests/fuzz/$target" "$corpus" "$seeds" -max_len="$max_len" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1) \
        >"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 || true)"
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log" >&2
        echo "FAIL: $target found a fault (exit $status); see $log" >&2
        exit 1
    fi
    echo "  ${runs:-?} runs, ${done_line#*DONE   }"
done
