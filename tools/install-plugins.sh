#!/usr/bin/env bash
# Copies the built VST3 and LV2 bundles into the current user's plug-in folders.
set -euo pipefail
cd "$(dirname "$0")/.."

artefacts=build/Orvenna_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Orvenna.vst3" "$HOME/.lv2/Orvenna.lv2"
cp -R "$artefacts/VST3/Orvenna.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Orvenna.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Orvenna.vst3 and $HOME/.lv2/Orvenna.lv2"
echo "Standalone program: $artefacts/Standalone/Orvenna"
