#!/usr/bin/env bash
# Builds with clang and runs the tests under the sanitizers:
#   asan  every test program (unit, host-level, LV2 through lilv, stress) under AddressSanitizer
#         and UndefinedBehaviorSanitizer, in build-asan
#   tsan  the stress tests' concurrency cases under ThreadSanitizer, in build-tsan
# Usage: tools/run-sanitizer-tests.sh [asan] [tsan]      (both when none is named)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/sanitizer-builds.sh
source tools/virtual-screen.sh

jobs=$(nproc)

run_asan() {
    configure_asan_build
    cmake --build build-asan -j"$jobs"
    # The LV2 tool tests and the Ardour tests run Debian's uninstrumented programs (jalv, lv2info,
    # Ardour), which cannot load an instrumented plug-in; the lilv and JUCE-hosted tests cover the
    # bundles here. The recorded output digests are those of the GCC build, not of clang's.
    with_virtual_screen \
        ctest --test-dir build-asan --output-on-failure --timeout 900 -j"$jobs" \
            -E '^lv2_tools\.|Ardour|^ReferenceOutput\.'
}

run_tsan() {
    configure_tsan_build
    cmake --build build-tsan -j"$jobs" --target orvenna_stress_tests
    build-tsan/tests/stress/orvenna_stress_tests --gtest_filter='ConcurrentHost.*:RepeatedPrepare.*:InstanceLifetime.*'
}

configurations=("$@")
[ ${#configurations[@]} -gt 0 ] || configurations=(asan tsan)

for configuration in "${configurations[@]}"; do
    case "$configuration" in
        asan) run_asan ;;
        tsan) run_tsan ;;
        *) echo "unknown configuration: $configuration (asan or tsan)" >&2; exit 2 ;;
    esac
done
