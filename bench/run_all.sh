#!/usr/bin/env bash
# Builds the benchmarks and runs them all: ours against Boost.Graph on the four shapes, the
# random DAG at growing sizes, the peak memory of each structure, a piped dialogue against
# its output floor, also as built with clang and LLVM's libc++ where they are installed, and
# --check-walk on files of 1 MB to 400 MB. A full run rewrites docs/benchmarks.md and
# docs/benchmarks.png, and wants a quiet machine.
#
#   bench/run_all.sh            full sizes (several minutes)
#   bench/run_all.sh --smoke    every benchmark once at a small size; writes no docs
#
# The picture's layout (bench/layout_bench.py, native and in the web page) is run apart: see
# docs/benchmarks.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
smoke=false
[ "${1:-}" = "--smoke" ] && smoke=true

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target toposort output_floor graph_bench peak_memory explain_bench kahn_bench >/dev/null
results=$build/bench-results
mkdir -p "$results"

# The dialogue once more as built with clang and LLVM's libc++, where the plain standard stream
# writes the output; left out where clang can't build a program with libc++.
libcxx_build=${BENCH_LIBCXX_BUILD:-$root/build-bench-libcxx}
libcxx=false
rm -f "$results/dialogue-libcxx.txt"
if command -v clang++ >/dev/null &&
  printf '#include <ciso646>\n#ifndef _LIBCPP_VERSION\n#error\n#endif\nint main() {}\n' |
  clang++ -stdlib=libc++ -x c++ - -o "$results/libcxx-probe" 2>/dev/null; then
  libcxx=true
  CXX=clang++ CXXFLAGS=-stdlib=libc++ LDFLAGS=-stdlib=libc++ \
    cmake -S "$root" -B "$libcxx_build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$libcxx_build" -j"$(nproc)" --target toposort output_floor >/dev/null
else
  echo "libc++ dialogue left out: it needs clang, libc++-dev and libc++abi-dev"
fi
rm -f "$results/libcxx-probe"

if $smoke; then
  scale=0.001
  "$build/bench/graph_bench" --scale=$scale --benchmark_min_time=0.001 --benchmark_format=console
  "$build/bench/graph_bench" --scale=$scale --sizes --benchmark_min_time=0.001 \
    --benchmark_format=console | tail -4
  for shape in chain random_dag random_dag_grouped random_cyclic; do
    for side in ours boost; do "$build/bench/peak_memory" $side $shape $scale; done
  done
  python3 "$root/bench/dialogue_bench.py" "$build/toposort" "$build/bench/output_floor" \
    --vertices 100 --pairs 100 --runs 1
  if $libcxx; then
    python3 "$root/bench/dialogue_bench.py" "$libcxx_build/toposort" "$libcxx_build/bench/output_floor" \
      --vertices 100 --pairs 100 --runs 1
  fi
  "$build/bench/explain_bench" 1000 5000 1 "$results/explanation.txt"
  "$build/bench/kahn_bench" 1000 5000 1 "$results/kahn-block.txt"
  python3 "$root/bench/walk_file_bench.py" "$build/toposort" --sizes 1 --runs 1
  # The picture's layout, natively, in one line and in columns: the printed order kept, and
  # 100 vertices within 1 s.
  if command -v dot >/dev/null; then
    python3 "$root/bench/layout_bench.py" "$build/toposort" --sizes 30x60,100x300 --runs 1 --limit 1
  else
    echo "layout benchmark left out: it needs Graphviz (graphviz)"
  fi
  echo "benchmarks ran (smoke sizes; timing not judged but for the layout's 1 s)"
  exit 0
fi

"$build/bench/graph_bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$results/shapes.json" --benchmark_out_format=json
"$build/bench/graph_bench" --sizes --benchmark_out="$results/sizes.json" \
  --benchmark_out_format=json
: >"$results/memory.txt"
for shape in chain random_dag random_dag_grouped random_cyclic; do
  for side in ours boost; do
    "$build/bench/peak_memory" $side $shape | tee -a "$results/memory.txt"
  done
done
python3 "$root/bench/dialogue_bench.py" "$build/toposort" "$build/bench/output_floor" \
  --runs 11 --dir "$results" | tee "$results/dialogue.txt"
if $libcxx; then
  python3 "$root/bench/dialogue_bench.py" "$libcxx_build/toposort" "$libcxx_build/bench/output_floor" \
    --runs 11 --dir "$results" | tee "$results/dialogue-libcxx.txt"
fi
# The walk of --explain sent to a file in the results folder, beside the same bytes written plainly.
"$build/bench/explain_bench" 1000000 5000000 9 "$results/explanation.txt" | tee "$results/explain.txt"
# The block of --kahn on the same size of graph, beside its bytes written plainly.
"$build/bench/kahn_bench" 1000000 5000000 9 "$results/kahn-block.txt" | tee "$results/kahn.txt"
# --check-walk on files of 1 MB to 400 MB: time and peak memory against the file's size.
python3 "$root/bench/walk_file_bench.py" "$build/toposort" --out "$results/walk-files.md" | tee "$results/walk-files.txt"
python3 "$root/bench/report.py" "$results" "$root/docs"
