#!/usr/bin/env bash
# Builds if needed and runs every test under a virtual X server (the GUI tests need one).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/virtual-screen.sh

if [ ! -f build/build.ninja ]; then
    tools/build.sh
else
    CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1 cmake --build build -j"$(nproc)"
fi

with_virtual_screen ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"

# The Windows cross-build, tested under Wine.
tools/windows-tests.sh
