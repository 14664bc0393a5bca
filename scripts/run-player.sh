#!/usr/bin/env bash
# Installs what building and running the player needs, builds the player
# (only the program: no tests or benchmarks, whose packages it does not
# install) and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" player
KOVRA_BUILD_TARGETS=kovra "$root/scripts/build.sh" -DKOVRA_BUILD_TESTS=OFF -DKOVRA_BUILD_BENCHMARKS=OFF
build=${KOVRA_BUILD_DIR:-$root/build}
exec "$build/app/kovra" "$@"
