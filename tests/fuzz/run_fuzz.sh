#!/usr/bin/env bash
# Fuzzes the real program with AFL++ (Debian's afl++), built with AddressSanitizer and
# UndefinedBehaviorSanitizer, feeding each input on standard input.
#
#   tests/fuzz/run_fuzz.sh SECONDS [INSTANCES] [SEED]
#
# Exits 1 when any instance saved a crash or a hang (see OUT/*/crashes and OUT/*/hangs), 2 when
# AFL++ is missing. The fuzz build accepts at most 64 vertices and inputs of at most 4 KiB, so
# the longest legitimate run (a listing of every vertex after each of ~1000 pairs) stays far
# below the 2 s timeout and only a real hang is reported as one.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:-60}
instances=${2:-1}
seed=${3:-1}
build=${FUZZ_BUILD:-$root/build-fuzz}
out=${FUZZ_OUT:-$build/findings}

if ! command -v afl-fuzz >/dev/null || ! command -v afl-clang-fast++ >/dev/null; then
  echo "skipped: fuzzing needs AFL++ (Debian package afl++)"
  exit 2
fi

mkdir -p "$build"
# The version as project() in CMakeLists.txt gives it, as the CMake build passes it.
version=$(sed -n 's/^project(toposort VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 AFL_QUIET=1 afl-clang-fast++ -std=c++17 -O1 -g \
  -fno-sanitize-recover=all -DTOPOSORT_MAX_VERTEX_COUNT=64 -DTOPOSORT_VERSION="\"$version\"" \
  "$root/src/main.cpp" -o "$build/toposort_fuzz"

rm -rf "$out"
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_NO_AFFINITY=1 AFL_QUIET=1
# Leaks are valgrind's and the sanitizer build's job; the leak check at exit would halve the speed.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
pids=()
for i in $(seq 1 "$instances"); do
  if [ "$i" = 1 ]; then role=(-M main); else role=(-S "s$i"); fi
  afl-fuzz "${role[@]}" -i "$here/seeds" -o "$out" -V "$seconds" -s "$((seed + i - 1))" \
    -t 2000 -G 4096 -- "$build/toposort_fuzz" >"$build/afl-$i.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
if [ "$status" != 0 ]; then
  echo "afl-fuzz failed (status $status); its log:"
  tail -30 "$build/afl-1.log"
  exit 1
fi

found=0
for dir in "$out"/*/; do
  stats="$dir/fuzzer_stats"
  [ -f "$stats" ] || continue
  get() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
  crashes=$(find "$dir/crashes" -name 'id:*' 2>/dev/null | wc -l)
  hangs=$(find "$dir/hangs" -name 'id:*' 2>/dev/null | wc -l)
  echo "$(basename "$dir"): $(get execs_done) executions in $(get run_time) s," \
    "$(get corpus_count) corpus entries, $(get edges_found) of $(get total_edges) edges" \
    "($(get bitmap_cvg)),"  \
    "crashes $crashes, hangs $hangs"
  found=$((found + crashes + hangs))
done
if [ "$found" != 0 ]; then
  echo "FAIL: $found crashing or hanging inputs saved under $out"
  exit 1
fi
echo "no crash and no hang"
