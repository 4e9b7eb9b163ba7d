#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build over its corpus (fuzz/corpus/<target>) and then on new
# inputs for a time budget per target (a run count finds too little: some faults take hundreds of
# thousands of runs). Targets run side by side, one per core.
# Usage: fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
export FUZZ_DIR=$1
export FUZZ_SECONDS=${2:-45}
targets=$(cat "$FUZZ_DIR/fuzzers.txt" 2>/dev/null | tr ';' ' ')
if [ -z "$targets" ]; then echo "fuzz: no targets"; exit 0; fi

fuzz_one() {
  local t=$1 bin corpus work rc
  bin=$(find "$FUZZ_DIR" -type f -name "$t" -perm -u+x | head -n1)
  [ -n "$bin" ] || { echo "fuzz: $t not built" >&2; return 1; }
  corpus=fuzz/corpus/$t
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $t ($(ls "$work" | wc -l) corpus files, ${FUZZ_SECONDS}s)"
  rc=0
  ASAN_OPTIONS=detect_leaks=1 "$bin" -max_total_time="$FUZZ_SECONDS" -max_len=65536 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=0 "$work" > "$work.log" 2>&1 || rc=$?
  if [ "$rc" -ne 0 ]; then
    tail -n 60 "$work.log"
    echo "fuzz: $t FAILED" >&2
  fi
  rm -rf "$work" "$work.log"
  return "$rc"
}
export -f fuzz_one

# xargs reports any failed target with a non-zero status once all have run.
if printf '%s\n' $targets | xargs -P "${FUZZ_JOBS:-$(nproc)}" -I{} bash -c 'fuzz_one "$@"' _ {}; then
  echo "fuzz: all targets passed"
else
  echo "fuzz: a target FAILED" >&2
  exit 1
fi
