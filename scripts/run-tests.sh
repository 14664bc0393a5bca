#!/usr/bin/env bash
# Installs what the player, the tests and the benchmarks need, builds
# everything and runs every test.
# Without a display it starts its own Xvfb for the window tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" tests
"$root/scripts/check-format.sh"
# On: the player command may have configured the same folder without them.
"$root/scripts/build.sh" -DKOVRA_BUILD_TESTS=ON -DKOVRA_BUILD_BENCHMARKS=ON
build=${KOVRA_BUILD_DIR:-$root/build}

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  # -noreset: the tests come and go all the time, and a reset after the
  # last one leaves would drop a connection that another is making.
  Xvfb "$display" -noreset -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY=$display
fi

cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 600 "$@"
"$root/scripts/run-sanitizer-tests.sh"
