#!/usr/bin/env bash
# Renders the demo drum loop through every factory preset into build/demo/: one 32-bit float WAV
# (the presets add 3 dB of output gain, which a 16-bit file would clip) and one PNG
# plot (input above output, detected transients marked) per preset, and the report of each.
set -euo pipefail
cd "$(dirname "$0")/.."

renderer=${ORVENNA_RENDERER:-build/tools/render/orvenna-render}
loop=demo/drum-loop.wav
out=${ORVENNA_DEMO_DIR:-build/demo}

if [ ! -x "$renderer" ]; then
    echo "render-demo: $renderer is missing; run tools/build.sh first" >&2
    exit 1
fi

mkdir -p "$out"
rendered=0
while IFS= read -r preset; do
    # "Punchy Drums" becomes punchy-drums.wav and punchy-drums.png
    name=$(printf '%s' "$preset" | tr '[:upper:]' '[:lower:]' | tr -c 'a-z0-9' '-')
    "$renderer" "$loop" "$out/$name.wav" --preset "$preset" --plot "$out/$name.png" --float
    echo
    rendered=$((rendered + 1))
done < <("$renderer" --list-presets | sed -n 's/[[:space:]]\{1,\}factory$//p') # factory lines, name only

if [ "$rendered" -eq 0 ]; then
    echo "render-demo: the renderer listed no factory preset" >&2
    exit 1
fi
echo "Demo renders are in $out/"
