#!/usr/bin/env bash
# Builds the libVLC wrapper and its tests with AddressSanitizer (build-asan/)
# and the listener list with ThreadSanitizer (build-tsan/), then runs them.
# Only those targets are built; libVLC itself is not instrumented, so
# ThreadSanitizer runs only the tests that do not use it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

configure() {  # build-dir sanitizer
  cmake -S "$root" -B "$root/$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKOVRA_SANITIZER="$2" -DKOVRA_BUILD_BENCHMARKS=OFF >/dev/null
}

configure build-asan address
cmake --build "$root/build-asan" -j"$jobs" --target vlc_callbacks_holder_tests vlc_wrapper_tests
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
  ctest -L '^vlc' -j"$jobs" --output-on-failure --timeout 600
)
# The player types with real windows on $DISPLAY: players and surfaces made
# and destroyed while playing. The programs that open windows switch the leak
# check off themselves (the X and OpenGL libraries keep blocks till exit).
cmake --build "$root/build-asan" -j"$jobs" --target qmlav_player_tests
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=halt_on_error=1
  ctest -L '^qmlav_player$' -j"$jobs" --output-on-failure --timeout 600
)

configure build-tsan thread
cmake --build "$root/build-tsan" -j"$jobs" --target vlc_callbacks_holder_tests
(
  cd "$root/build-tsan"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  ctest -L '^vlc_holder$' -j"$jobs" --output-on-failure --timeout 600
)
