#!/bin/sh
# Builds the Ardour tests' drum loop from recorded CC0 hits of the Audiophob kit (Debian package
# hydrogen-drumkits): two bars of eighth notes at 120 BPM, kick, snare and closed hat, 4.0 s of
# 32-bit float stereo at 44.1 kHz.
#
#   make-drum-loop.sh KIT_FOLDER OUT.wav OUT.f32
#
# OUT.f32 holds the same samples as raw interleaved floats, for Ardour's test player.
set -eu

kit=$1
wav=$2
raw=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

hit() { sox "$kit/$1" -r 44100 -b 32 -e floating-point -c 2 "$scratch/$2.wav" remix 1 "$3"; }
hit 86335__zgump__tom-0105.wav kick 2
hit 25671__walter-odington__garage-city-snare-snappy.wav snare 2
hit 116973__cbeeching__hat-light.wav hat 1

# Each hit at its place and level in a file of its own, then all of them mixed at unity gain.
count=0
add() {
    count=$((count + 1))
    sox -v "$2" "$scratch/$1.wav" "$scratch/event-$count.wav" pad "$(awk "BEGIN { print $3 * 0.25 }")"
}
for step in 0 6 8 11 14; do add kick 0.6 "$step"; done
for step in 4 12; do add snare 0.6 "$step"; done
for step in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do add hat 0.25 "$step"; done

set --
for event in "$scratch"/event-*.wav; do set -- "$@" -v 1 "$event"; done
sox -m "$@" -b 32 -e floating-point "$wav" pad 0 1 trim 0 4.0
sox "$wav" -t f32 "$raw"
