#!/usr/bin/env bash
# Builds everything against JUCE 8 in ./build-juce8 (Release, warnings as errors) and runs every test
# under a virtual X server: the code must keep building and passing on the next JUCE, not only on
# Debian's JUCE 7.
#
# The JUCE checkout defaults to shared/juce-8.0.12 beside this checkout; ORVENNA_JUCE8_DIR names another.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/virtual-screen.sh

juce_dir="${ORVENNA_JUCE8_DIR:-../shared/juce-8.0.12}"
if [ ! -f "$juce_dir/CMakeLists.txt" ]; then
    echo "check-juce8: no JUCE checkout at $juce_dir (set ORVENNA_JUCE8_DIR)" >&2
    exit 1
fi
juce_dir="$(cd "$juce_dir" && pwd)"

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1
jobs="${ORVENNA_JOBS:-$(nproc)}"

cmake -S . -B build-juce8 -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVENNA_WARNINGS_AS_ERRORS=ON \
    -DORVENNA_JUCE_DIR="$juce_dir"
cmake --build build-juce8 -j"$jobs"
with_virtual_screen ctest --test-dir build-juce8 --output-on-failure --timeout 600 -j"$jobs"
