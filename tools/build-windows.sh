#!/usr/bin/env bash
# Cross-builds Orvenna for 64-bit Windows with mingw-w64 in ./build-windows, Release: the VST3
# bundle, orvenna-render.exe and the test programs that tools/windows-tests.sh runs under Wine, all
# linked statically (they need only Windows's own DLLs). Then zips the VST3, the renderer and the
# README's user sections into build-windows/Orvenna-<version>-windows-x64.zip.
# The first run also builds the static codec libraries (tools/build-mingw-deps.sh, cached).
set -euo pipefail
cd "$(dirname "$0")/.."

# Paths relative to the checkout let ccache reuse objects across clones and worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

prefix=$(tools/build-mingw-deps.sh | tail -n 1)
# Debian's JUCE package lies outside the Windows search root; its juceaide is the Linux program.
juce_dir=$(dirname "$(find /usr/lib -path '*/cmake/JUCE-*/JUCEConfig.cmake' -print -quit)")

cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MinGW-w64-x86_64.cmake" -DORVENNA_MINGW_PREFIX="$prefix" \
    -DJUCE_DIR="$juce_dir" -DORVENNA_WARNINGS_AS_ERRORS=ON -DORVENNA_BUILD_BENCHMARKS=OFF "$@"
cmake --build build-windows -j"$(nproc)" --target Orvenna_VST3 orvenna-render \
    orvenna_parameter_tests orvenna_dsp_tests orvenna_preset_tests orvenna_render_tests orvenna_windows_host_tests

# The package: the bundle, the renderer, and the README without its building and testing parts.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name="Orvenna-$version-windows-x64"
staging="build-windows/package/$name"
rm -rf build-windows/package "build-windows/$name.zip"
mkdir -p "$staging/docs"
cp -r build-windows/Orvenna_artefacts/Release/VST3/Orvenna.vst3 "$staging/"
cp build-windows/tools/render/orvenna-render.exe "$staging/"
cp docs/orvenna-window.png "$staging/docs/"
awk '
    /^## / { keep = ($0 ~ /^## (The window|Parameters|Presets|Rendering files from the command line|Using it in a DAW|Windows)$/) }
    /^## / && !started { started = 1 }
    !started || keep' README.md > "$staging/README.md"
(cd build-windows/package && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "Windows package: build-windows/$name.zip"
