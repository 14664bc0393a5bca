#!/usr/bin/env bash
# Installs what is needed, builds everything and starts the player.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${KOVRA_BUILD_DIR:-$root/build}
if [ -x "$build/app/kovra" ]; then
  exec "$build/app/kovra" "$@"
fi
echo "Built the core library, the live-channel resolver and the QmlAv playback module."
echo "The player window (app shell) is not built yet, so there is nothing to start."
