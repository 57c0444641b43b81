#!/usr/bin/env bash
# Builds if needed and runs every test under a virtual X server (the GUI tests need one).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -f build/build.ninja ]; then
    tools/build.sh
else
    CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1 cmake --build build -j"$(nproc)"
fi

xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build --output-on-failure --timeout 600 -j"$(nproc)"
