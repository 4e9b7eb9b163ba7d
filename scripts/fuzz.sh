#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build over its corpus (fuzz/corpus/<target>) and then over a
# bounded number of new inputs. Usage: fuzz.sh BUILD_DIR [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
runs=${2:-20000}
targets=$(cat "$dir/fuzzers.txt" 2>/dev/null | tr ';' ' ')
if [ -z "$targets" ]; then echo "fuzz: no targets"; exit 0; fi
for t in $targets; do
  bin=$(find "$dir" -type f -name "$t" -perm -u+x | head -n1)
  [ -n "$bin" ] || { echo "fuzz: $t not built" >&2; exit 1; }
  corpus=fuzz/corpus/$t
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $t ($(ls "$work" | wc -l) corpus files, $runs new runs)"
  ASAN_OPTIONS=detect_leaks=1 "$bin" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=0 "$work" > "$work.log" 2>&1 || { tail -n 60 "$work.log"; echo "fuzz: $t FAILED" >&2; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz: all targets passed"
