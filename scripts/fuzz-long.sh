#!/usr/bin/env bash
# The long fuzz run, for the record (not part of CI): builds the libFuzzer
# targets with clang 14 as the test script's fuzz stage does, runs each for
# SECONDS on a copy of its seed corpus, and prints the executions per target
# from libFuzzer's final statistics. Fails at the first crash, leak or
# time-out, keeping the target's log and the input that did it.
#
#   scripts/fuzz-long.sh SECONDS [TARGET...]     e.g. scripts/fuzz-long.sh 3600
#
# JOBS sets the build's parallelism (default: the number of cores); the
# build goes to build/fuzz. RUNS=N ends each target after N executions
# instead (SECONDS stays its limit): RUNS=1000000 for the record.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}

if [[ $# -lt 1 || ! $1 =~ ^[1-9][0-9]*$ || ! ${RUNS:-1} =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
SECONDS_EACH=$1
shift

cmake -S "$ROOT" -B build/fuzz -G Ninja -Wno-dev -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBROM_FUZZ=ON -DBROM_BUILD_TESTS=OFF -DBROM_BUILD_BENCH=OFF \
  -DBROM_BUILD_GUI=OFF >/dev/null
cmake --build build/fuzz -j "$JOBS" --target brom_fuzzers >/dev/null

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for f in build/fuzz/bin/fuzz_*; do
    [[ -x $f ]] && targets+=("$(basename "$f")")
  done
fi

# Targets that write files (the profile and list writers sync each one) run
# an order of magnitude faster when their temporary folders are in memory.
FUZZ_TMPDIR=${FUZZ_TMPDIR:-/dev/shm}
[[ -d $FUZZ_TMPDIR && -w $FUZZ_TMPDIR ]] || FUZZ_TMPDIR=${TMPDIR:-/tmp}

printf '%-24s %14s %10s %8s\n' target executions exec/s corpus
for name in "${targets[@]}"; do
  bin=build/fuzz/bin/$name
  [[ -x $bin ]] || { echo "no fuzz target $name" >&2; exit 2; }
  work=$(mktemp -d)
  corpus=$ROOT/fuzz/corpus/${name#fuzz_}
  [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
  log=$work.log
  if ! (cd "$work" && TMPDIR=$FUZZ_TMPDIR "$ROOT/$bin" -max_total_time="$SECONDS_EACH" ${RUNS:+-runs="$RUNS"} -print_final_stats=1 \
        -artifact_prefix="$work.crash-" "$work" 2>"$log"); then
    tail -60 "$log"
    echo "FAILED: $name (log: $log, input: $(ls "$work".crash-* 2>/dev/null | head -1))" >&2
    exit 1
  fi
  runs=$(awk '/stat::number_of_executed_units:/ {print $2}' "$log")
  rate=$(awk '/stat::average_exec_per_sec:/ {print $2}' "$log")
  printf '%-24s %14s %10s %8s\n' "$name" "${runs:-?}" "${rate:-?}" "$(ls "$work" | wc -l)"
  rm -rf "$work" "$log"
done
echo "No crash in ${#targets[@]} targets, ${SECONDS_EACH}s${RUNS:+ or $RUNS executions} each."
