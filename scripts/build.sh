#!/usr/bin/env bash
# Configures and builds the project into ./build (or $KOVRA_BUILD_DIR).
# KOVRA_BUILD_TARGETS names the targets to build (default: everything).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KOVRA_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${KOVRA_BUILD_TYPE:-RelWithDebInfo} "$@"
targets=()
for t in ${KOVRA_BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
