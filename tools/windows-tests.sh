#!/usr/bin/env bash
# The Windows build's tests under Wine (tools/run-tests.sh runs this after the Linux tests): builds
# build-windows (tools/build-windows.sh), records what the Linux build makes of the inputs the
# Windows tests compare with (from ./build, which must be built), creates a fresh Wine prefix in a
# temporary folder and runs the Windows tests' CTest under a virtual X server.
# Without Wine or mingw-w64 this fails under CI (CI set) and is skipped elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/virtual-screen.sh

wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    message="the Windows tests need wine64 and mingw-w64 (tools/install-dependencies.sh installs them)"
    if [ -n "${CI:-}" ]; then
        echo "windows-tests: FAILED: $message" >&2
        exit 1
    fi
    echo "windows-tests: SKIPPED: $message"
    exit 0
fi

tools/build-windows.sh

# The Linux references: the Linux VST3's render of every factory program over recorded drums, the
# Linux renderer's render of the demo loop, and its answer to an input that is not audio (with the
# input's path replaced by <input>, then the exit status).
references="$PWD/build-windows/linux-reference"
rm -rf "$references"
mkdir -p "$references"
with_virtual_screen build/tests/host/orvenna_vst3_reference_renders "$references"
build/tools/render/orvenna-render demo/drum-loop.wav "$references/render-punchy-drums.wav" \
    --preset "Punchy Drums" --float >/dev/null
printf 'these are words, not samples' > "$references/not-audio.wav"
status=0
refusal=$(build/tools/render/orvenna-render "$references/not-audio.wav" "$references/out.wav" 2>&1) || status=$?
printf '%s\nexit status %s\n' "${refusal//"$references/not-audio.wav"/<input>}" "$status" > "$references/render-refusal.txt"

wine_home=$(mktemp -d)
trap 'rm -rf "$wine_home"' EXIT
export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all
# No prompts to install Wine's Mono or Gecko: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

# The prefix is created and its server ended inside the X server's lifetime, so no Wine process
# is left holding a display that is gone.
with_virtual_screen bash -c '
    "$1" wineboot --init >/dev/null 2>&1 || { echo "windows-tests: cannot create a Wine prefix" >&2; exit 1; }
    status=0
    # Under Wine a child process now and then fails to start or stalls (a renderer test once got no
    # exit status at all, then passed every time again): a failed test program gets one more run.
    ctest --test-dir build-windows --output-on-failure --timeout 900 --repeat until-pass:2 || status=$?
    "$(dirname "$1")/wineserver" -k || true
    exit $status' windows-tests "$wine"
