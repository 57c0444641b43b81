#!/usr/bin/env bash
# Configures and builds everything (plug-in formats, tools, tests) in ./build, Release.
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVENNA_WARNINGS_AS_ERRORS=ON "$@"
cmake --build build -j"$(nproc)"
