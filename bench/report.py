#!/usr/bin/env python3
"""Turns the results of run_all.sh into docs/benchmarks.md and the plot docs/benchmarks.png.

usage: report.py RESULTS_DIR DOCS_DIR
"""

import datetime
import json
import os
import platform
import re
import subprocess
import sys

SHAPES = [("chain", "chain of 10,000,000 vertices"),
          ("random_dag", "random DAG, 1,000,000 vertices, 5,000,000 pairs in random order"),
          ("random_dag_grouped", "the same pairs grouped by source"),
          ("random_cyclic", "random with cycles, 100,000 vertices, 1,000,000 pairs")]


def per_entry(path, aggregate="median"):
    """{benchmark name without suffixes: ns per entry}"""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != aggregate:
            continue
        name = re.sub(r"/real_time.*$", "", b["run_name"] if "run_name" in b else b["name"])
        out[name] = b["per_entry"] * 1e9
    return out, data["context"]


def machine(context):
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") / 2**30
    cxx = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout.split("\n")[0]
    return "%s, %d cores, %.0f GiB memory, %s %s; %s, -O3 (CMake Release)" % (
        cpu, context.get("num_cpus", os.cpu_count()), mem, platform.system(), platform.release(),
        cxx)


def main():
    results, docs = sys.argv[1], sys.argv[2]
    shapes, context = per_entry(os.path.join(results, "shapes.json"))
    sizes, _ = per_entry(os.path.join(results, "sizes.json"))
    memory = {}
    with open(os.path.join(results, "memory.txt")) as f:
        for line in f:
            side, shape = line.split()[:2]
            memory[(side, shape)] = float(re.search(r"bytes_per_entry=([\d.]+)", line).group(1))
    with open(os.path.join(results, "dialogue.txt")) as f:
        dialogue = f.read().strip()
    ratio = float(re.search(r"ratio toposort/floor: ([\d.]+)", dialogue).group(1))
    with open(os.path.join(results, "dialogue-libcxx.txt")) as f:
        dialogue_libcxx = f.read().strip()
    ratio_libcxx = float(re.search(r"ratio toposort/floor: ([\d.]+)", dialogue_libcxx).group(1))

    rows = []
    for key, label in SHAPES:
        bo, bb = shapes["build/ours/" + key], shapes["build/boost/" + key]
        oo, ob = shapes["order/ours/" + key], shapes["order/boost/" + key]
        rows.append("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.1f | %.1f |" % (
            label, bo, bb, bo / bb, oo, ob, oo / ob, memory[("ours", key)],
            memory[("boost", key)]))

    # The plot: time per entry against the size of the random DAG.
    points = {}
    for name, ns in sizes.items():
        kind, side, _, n = name.split("/")
        points.setdefault((kind, side), []).append((int(n), ns))
    data_path = os.path.join(results, "sizes.dat")
    with open(data_path, "w") as f:
        for (kind, side), pts in sorted(points.items()):
            f.write("# %s %s\n" % (kind, side))
            for n, ns in sorted(pts):
                f.write("%d %.3f\n" % (n, ns))
            f.write("\n\n")
    order = sorted(points)
    plot = os.path.join(docs, "benchmarks.png")
    script = "\n".join([
        "set terminal pngcairo size 900,560 font ',11'",
        "set output '%s'" % plot,
        "set title 'Random DAG, 5 pairs per vertex, pairs in random order'",
        "set xlabel 'vertices'", "set ylabel 'ns per list entry'", "set logscale x",
        "set xrange [700:1.4e6]", "set format x '%.0s%c'",
        "set key top left", "set grid",
        "plot " + ", ".join("'%s' index %d with linespoints lw 2 title '%s %s'"
                            % (data_path, i, kind, side) for i, (kind, side) in enumerate(order)),
    ])
    subprocess.run(["gnuplot"], input=script, text=True, check=True)

    when = datetime.date.today().isoformat()
    text = """# Benchmarks

Measured on %s, on %s.
Reproduce with one command from a clean clone (needs libbenchmark-dev, libboost-graph-dev and
gnuplot; several minutes):

```sh
bench/run_all.sh
```

## The graph and the order against Boost.Graph

Ours: `Graph::addEdge` for every pair, then `DepthFirstOrder`. Boost:
`adjacency_list<vecS, vecS, directedS>` with `add_edge` on the same pairs in the same order, then
`depth_first_search` with the finish order pushed onto a `std::stack<int>`. Time per list entry
(per pair), median of 3 repetitions of Google Benchmark; ratio is ours/Boost. Building includes
the duplicate check of every pair that our graph prescribes; Boost stores parallel edges
instead. Peak memory is the growth of the peak resident size of a process that builds and orders
one structure (`bench/peak_memory`), per entry.

| shape | build ours ns | build Boost ns | build ratio | order ours ns | order Boost ns | order ratio | peak ours B | peak Boost B |
|---|---|---|---|---|---|---|---|---|
%s

![time per entry against graph size](benchmarks.png)

## The dialogue against its output floor

A seeded session of 1,500 vertices and 1,500 random pairs piped into `toposort`, output to a
file, against `bench/output_floor` writing the same bytes with one `write` call per line (every
end of line is a flush), alternating runs (`bench/dialogue_bench.py`):

```text
%s
```

Ratio toposort/floor: **%.3f**.

The same session and floor with both built by clang with LLVM's libc++
(`CXX=clang++ CXXFLAGS=-stdlib=libc++ LDFLAGS=-stdlib=libc++`), where the output goes through the
plain `std::cout`, since the stream buffer of GNU's library that the GNU build uses isn't there:

```text
%s
```

Ratio toposort/floor with libc++: **%.3f**.

## Reading the figures

- Ordering touches each list entry once. With the pairs grouped by source, the nodes of a list
  lie next to each other in memory, and our order is faster than Boost's: its frames are
  smaller and it checks one byte per vertex where Boost keeps a colour.
- With the pairs in random order, every entry of a list is a separate node allocated at another
  time, so following `next` is a cache miss where Boost reads the next element of an array.
  The profile of the order (perf) has the two dependent loads, the node and the visited flag of
  its id, as its only hot spots; nothing else of ours shows up. That is the price of the
  linked-list layout, which is the graph's design.
- Building costs a heap allocation per node and the walk of the list that the duplicate check
  prescribes; on random pairs that walk is again a chain of cache misses.
""" % (when, machine(context), "\n".join(rows), dialogue, ratio, dialogue_libcxx, ratio_libcxx)
    with open(os.path.join(docs, "benchmarks.md"), "w") as f:
        f.write(text)
    print("wrote %s and %s" % (os.path.join(docs, "benchmarks.md"), plot))


if __name__ == "__main__":
    sys.exit(main())
