#!/usr/bin/env bash
# Installs the Debian packages listed in tools/debian-packages.txt (needs root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=$(grep -v '^#' tools/debian-packages.txt | tr '\n' ' ')
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update
# shellcheck disable=SC2086
"${as_root[@]}" apt-get install -y --no-install-recommends $packages
