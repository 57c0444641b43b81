#!/usr/bin/env bash
# One command for a fresh Debian machine: install the packages, build, install the plug-ins, then
# render the demo loop through every factory preset into build/demo/.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/install-dependencies.sh
tools/build.sh
tools/install-plugins.sh
tools/render-demo.sh
