#!/usr/bin/env bash
# Builds the core library (with the live-channel and cipher code), the libVLC
# wrapper, the heap give-back and their tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/), the core, the listener list, the
# heap give-back and the frame pool with ThreadSanitizer (build-tsan/), and,
# when clang is there, the fuzz targets with libFuzzer, ASan and UBSan
# (build-fuzz/); then runs them. Only those
# targets are built; libVLC itself is not instrumented, so ThreadSanitizer
# runs only the tests that do not use it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# Undefined behaviour stops the program (-fno-sanitize-recover); say where.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

configure() {  # build-dir sanitizer
  cmake -S "$root" -B "$root/$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKOVRA_SANITIZER="$2" -DKOVRA_BUILD_BENCHMARKS=OFF >/dev/null
}

core_targets=(kovra_core_unit_test kovra_core_entry_test kovra_core_driver
              kovra_server_requests_test kovra_listing_entry_test kovra_cntv_test
              kovra_encrypt_test)
core_labels='^(core|server_requests|cntv|encrypt)$'
# The request tests' test media server runs on cpp-httplib, whose library is
# not instrumented: ThreadSanitizer reports races inside it that it cannot judge.
core_thread_targets=(kovra_core_unit_test kovra_core_entry_test kovra_core_driver kovra_cntv_test
                     kovra_encrypt_test)
core_thread_labels='^(core|cntv|encrypt)$'

configure build-asan address,undefined
# The core: discovery thread, entry calls, the store, the requests to media
# servers, the live-channel lookups and the ciphers.
cmake --build "$root/build-asan" -j"$jobs" --target "${core_targets[@]}"
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
  ctest -L "$core_labels" -j"$jobs" --output-on-failure --timeout 600
)
cmake --build "$root/build-asan" -j"$jobs" --target vlc_callbacks_holder_tests vlc_wrapper_tests \
    kovra_heap_tests
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
  ctest -L '^vlc' -j"$jobs" --output-on-failure --timeout 600
  # Giving freed heap back from several threads at once.
  ctest -L '^heap$' -j"$jobs" --output-on-failure --timeout 600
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

# The bridge on the real core: every text result the core hands over is freed.
# The file listing: its parse tasks outlive the object they report to.
cmake --build "$root/build-asan" -j"$jobs" --target app_bridge_tests app_file_listing_tests
(
  cd "$root/build-asan"
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
  ctest -R '^app\.(Bridge|FileListing)' -j"$jobs" --output-on-failure --timeout 600
)

configure build-tsan thread
cmake --build "$root/build-tsan" -j"$jobs" --target vlc_callbacks_holder_tests qmlav_frame_pool_tests \
    kovra_heap_tests "${core_thread_targets[@]}"
(
  cd "$root/build-tsan"
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  # The core's threads: discovery, the entry calls' callbacks, the store.
  ctest -L "$core_thread_labels" -j"$jobs" --output-on-failure --timeout 600
  ctest -L '^vlc_holder$' -j"$jobs" --output-on-failure --timeout 600
  ctest -L '^heap$' -j"$jobs" --output-on-failure --timeout 600
  # The frame pool with decoding threads, libVLC not started.
  ctest -R '^FramePoolTest\.' -j"$jobs" --output-on-failure --timeout 600
)

# Fuzzing: each target for a short while, all at once, from its seed corpus.
# New inputs go to a scratch folder; the committed corpus is only read.
if command -v clang++ >/dev/null 2>&1; then
  fuzz_seconds=${KOVRA_FUZZ_SECONDS:-15}
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVRA_BUILD_BENCHMARKS=OFF -DKOVRA_BUILD_FUZZERS=ON \
      "-DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
      "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
      >/dev/null
  cmake --build "$root/build-fuzz" -j"$jobs" --target kovra_fuzz_targets
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  pids=()
  for corpus in "$root"/tests/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    mkdir -p "$scratch/$name"
    # -close_fd_mask=1: the readers' diagnostic lines on standard output are noise here.
    ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$root/build-fuzz/tests/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" -close_fd_mask=1 \
      -artifact_prefix="$scratch/$name-" "$scratch/$name" "$corpus" \
      >"$scratch/$name.log" 2>&1 &
    pids+=("$!:$name")
  done
  failed=0
  for entry in "${pids[@]}"; do
    if ! wait "${entry%%:*}"; then
      echo "fuzz target ${entry#*:} found a fault:" >&2
      tail -n 40 "$scratch/${entry#*:}.log" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || exit 1
  echo "fuzz targets ran ${fuzz_seconds} s each without a finding"
else
  echo "clang++ not found: fuzz targets skipped"
fi
