#!/usr/bin/env bash
# Installs what is needed, builds the player (only the program, no tests or
# benchmarks) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
KOVRA_BUILD_TARGETS=kovra "$root/scripts/build.sh"
build=${KOVRA_BUILD_DIR:-$root/build}
exec "$build/app/kovra" "$@"
