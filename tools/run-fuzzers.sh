#!/usr/bin/env bash
# Builds the libFuzzer targets (in build-asan, shared with run-sanitizer-tests.sh) and runs each
# for a bounded time on a copy of its seed corpus in tests/fuzz/corpus/<name>/. A crash, a hang, a
# sanitizer report or a broken invariant fails the run; the input that caused it is kept in
# build-asan/fuzz-findings/ and can be replayed with: build-asan/tests/fuzz/orvenna_fuzz_<name> <file>
# Usage: tools/run-fuzzers.sh [seconds per target, default 60] [name...]
#        names: preset_document state_blob audio_path (all when none is named)
# ORVENNA_FUZZ_SEED=N fixes libFuzzer's random seed, so that a run retraces the same inputs (as far
# as the time allows); CI uses a fixed seed so that its verdict does not depend on luck. Without it
# each run explores new ground.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizer-builds.sh

seconds="${1:-60}"
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(preset_document state_blob audio_path)

configure_asan_build
cmake --build build-asan -j"$(nproc)" --target "${names[@]/#/orvenna_fuzz_}"

findings=build-asan/fuzz-findings
mkdir -p "$findings"
status=0

for name in "${names[@]}"; do
    # New inputs go to a scratch copy; the committed seeds stay as they are.
    scratch=$(mktemp -d)
    cp tests/fuzz/corpus/"$name"/* "$scratch"/
    options=()
    [ -f tests/fuzz/dictionaries/"$name".dict ] && options+=(-dict=tests/fuzz/dictionaries/"$name".dict)
    [ -n "${ORVENNA_FUZZ_SEED:-}" ] && options+=(-seed="$ORVENNA_FUZZ_SEED")

    echo "=== fuzzing $name for ${seconds}s"
    if ! build-asan/tests/fuzz/orvenna_fuzz_"$name" "$scratch" "${options[@]}" \
            -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=16384 \
            -artifact_prefix="$findings/$name-" -print_final_stats=1; then
        echo "=== $name FAILED; see $findings/" >&2
        status=1
    fi
    rm -rf "$scratch"
done

exit $status
