#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build over its corpus (fuzz/corpus/<target>) and then on new
# inputs for a time budget per target (a run count finds too little: some faults take hundreds of
# thousands of runs). Usage: fuzz.sh BUILD_DIR [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
seconds=${2:-45}
targets=$(cat "$dir/fuzzers.txt" 2>/dev/null | tr ';' ' ')
if [ -z "$targets" ]; then echo "fuzz: no targets"; exit 0; fi
for t in $targets; do
  bin=$(find "$dir" -type f -name "$t" -perm -u+x | head -n1)
  [ -n "$bin" ] || { echo "fuzz: $t not built" >&2; exit 1; }
  corpus=fuzz/corpus/$t
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $t ($(ls "$work" | wc -l) corpus files, ${seconds}s)"
  ASAN_OPTIONS=detect_leaks=1 "$bin" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$work" > "$work.log" 2>&1 || { tail -n 60 "$work.log"; echo "fuzz: $t FAILED" >&2; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz: all targets passed"
