#!/usr/bin/env bash
# Installs the built VST3 and LV2 bundles into the current user's plug-in folders (~/.vst3, ~/.lv2).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --install build --component vst3
cmake --install build --component lv2
echo "Standalone program: build/Orvenna_artefacts/Release/Standalone/Orvenna"
