#!/usr/bin/env bash
# Cross-builds Orvenna for 64-bit Windows with mingw-w64 in ./build-windows, Release: the VST3
# bundle, orvenna-render.exe and the test programs that tools/run-tests.sh runs under Wine, all
# linked statically. Then zips the VST3, the renderer and the README's user sections into
# build-windows/Orvenna-<version>-windows-x64.zip.
# The first run also builds the static codec libraries (tools/build-mingw-deps.sh, cached).
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

prefix=$(tools/build-mingw-deps.sh | tail -n 1)
# Debian's JUCE package is found outside the Windows search root; its juceaide is the Linux program.
juce_dir=$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' -print -quit)")

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64-x86_64.cmake" -DORVENNA_MINGW_PREFIX="$prefix" -DJUCE_DIR="$juce_dir" \
    -DORVENNA_WARNINGS_AS_ERRORS=ON -DORVENNA_BUILD_BENCHMARKS=OFF "$@"
cmake --build build-windows -j"$(nproc)" --target orvenna_windows_package
