#!/usr/bin/env bash
# Installs what is needed, builds, and passes every test: the plain build, AddressSanitizer +
# UndefinedBehaviorSanitizer, ThreadSanitizer for the engine, effects, stream and bridge tests, and each libFuzzer
# target over its corpus plus new inputs for a time budget each. Fails loudly on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}

bash scripts/deps.sh

stage() { printf '\n==== %s ====\n' "$*"; }

run_ctest() {   # build dir, extra ctest args...
  local dir=$1; shift
  local log; log=$(mktemp)
  set +e
  ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$jobs" "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  if grep -q 'No tests were found' "$log"; then echo "no tests found in $dir" >&2; rc=1; fi
  grep -E 'tests passed|tests failed' "$log" | tail -n1 >> "$root/build/.test-summary" || true
  rm -f "$log"
  return "$rc"
}

# Line tables are enough for the sanitizers' reports and cost far less to compile and link than
# full debug information: CI has two cores.
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUNELUME_PCH=ON
       "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")

stage "plain build"
cmake -S . -B build -G Ninja "${flags[@]}" >/dev/null
cmake --build build -j "$jobs"
rm -f build/.test-summary
stage "tests"
run_ctest build

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja "${flags[@]}" -DTUNELUME_SANITIZE=address >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest build-asan

# Only the programs with threads: the engine, effects and streams, and the window's bridge (engine
# threads posting into the Qt event loop).
stage "ThreadSanitizer (engine, effects, streams and the window's bridge)"
cmake -S . -B build-tsan -G Ninja "${flags[@]}" -DTUNELUME_SANITIZE=thread -DTUNELUME_GUI=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target threaded_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest build-tsan -L 'engine|effects|stream|bridge'

stage "fuzz targets"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja "${flags[@]}" -DTUNELUME_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers
# About twenty targets, two at a time, 30 s each: about five minutes.
bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-30}"

# One closing line over the plain, ASan and TSan runs.
awk '/tests passed/ {
       for (i = 1; i <= NF; i++) { if ($i == "failed" && $(i+1) == "out") { f += $(i-2) } if ($i == "of") { t += $(i+1) } }
     } END { printf "tests: %d passed, %d failed\n", t - f, f }' build/.test-summary
