#!/usr/bin/env python3
"""Turns the results of run_all.sh into docs/benchmarks.md and the plot docs/benchmarks.png.

usage: report.py RESULTS_DIR DOCS_DIR

Writes nothing when a dialogue came out faster than its output floor: the floor writes the same
bytes with nothing else to do, so such a figure only says that the machine was busy.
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
        name = re.sub(r"(/iterations:\d+)?/real_time.*$", "", b["run_name"] if "run_name" in b else b["name"])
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


WALK_FILES = """
## Walk files of any size

`bench/walk_file_bench.py`: `--check-walk` on files of 1 MB to 400 MB, each read by the program
before a dialogue of two vertices, each just written and so in the page cache, the best of
three runs, with the peak resident size of the run (GNU time's `%%M`).
`comment`: one line without a newline, a `#` comment, read to its end
and passed over; `endless`: one line without a newline and without `#` or `:`, refused once 4096
bytes of it are read; `table`: lines `0 -> 1 tree`, 12 bytes each, every one an entry, read and
held (40 bytes each, and its text).

%s

The comment is read in time that grows with its size and in the same few megabytes whatever its
size; the endless line costs the same at every size, being refused after its first 4096 bytes;
the table's time and memory grow with the number of its lines.
"""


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
    dialogue_libcxx, ratio_libcxx = None, None
    if os.path.exists(os.path.join(results, "dialogue-libcxx.txt")):
        with open(os.path.join(results, "dialogue-libcxx.txt")) as f:
            dialogue_libcxx = f.read().strip()
        ratio_libcxx = float(re.search(r"ratio toposort/floor: ([\d.]+)",
                                       dialogue_libcxx).group(1))
    below = ["%s at %.3f" % (which, r) for which, r in
             (("the dialogue", ratio), ("the libc++ dialogue", ratio_libcxx))
             if r is not None and r < 1.0]
    if below:
        print("not written: %s of its floor, faster than the floor, which only a busy machine "
              "gives; run again on a quiet one" % " and ".join(below))
        return 1
    if dialogue_libcxx is None:
        libcxx_text = ("The same session built with clang and LLVM's libc++ was not measured in "
                       "this run:\nclang with libc++ was not installed.")
    else:
        libcxx_text = """The same session and floor with both built by clang with LLVM's libc++
(`CXX=clang++ CXXFLAGS=-stdlib=libc++ LDFLAGS=-stdlib=libc++`), where the output goes through the
plain `std::cout`, since the stream buffer of GNU's library that the GNU build uses isn't there:

```text
%s
```

Ratio toposort/floor with libc++: **%.3f**.""" % (dialogue_libcxx, ratio_libcxx)

    with open(os.path.join(results, "explain.txt")) as f:
        explain = f.read().strip()
    figure = {k: float(v) for k, v in re.findall(r"^(\w+_ratio) ([\d.]+)$", explain, re.M)}
    with open(os.path.join(results, "kahn.txt")) as f:
        kahn = f.read().strip()
    figure.update({k: float(v) for k, v in re.findall(r"^(\w+_ratio) ([\d.]+)$", kahn, re.M)})

    walk_files = ""
    if os.path.exists(os.path.join(results, "walk-files.md")):
        with open(os.path.join(results, "walk-files.md")) as f:
            walk_files = WALK_FILES % f.read().strip()

    rows = []
    for key, label in SHAPES:
        bo, bb = shapes["build/ours/" + key], shapes["build/boost/" + key]
        oo, ob = shapes["order/ours/" + key], shapes["order/boost/" + key]
        to, tb = shapes["teardown/ours/" + key], shapes["teardown/boost/" + key]
        mo, mb = memory[("ours", key)], memory[("boost", key)]
        rows.append("| %s | %.1f | %.1f | %.2f | %.1f | %.1f | %.2f | %.3g | %.1f | %.2g | %.1f | %.1f | %.2f |"
                    % (label, bo, bb, bo / bb, oo, ob, oo / ob, to, tb, to / tb, mo, mb, mo / mb))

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

The figures come from one command, run in a clean clone on a quiet machine: other work on the
machine moves the timings (the report refuses a dialogue that comes out faster than its floor,
which only a busy machine gives). A full run takes several minutes and rewrites this page and
its plot, `docs/benchmarks.png`. It needs CMake, g++, Python 3, Google Benchmark, Boost.Graph
and gnuplot, and for the libc++ figure clang with libc++, without which it leaves that figure
out and says so:

```sh
sudo apt-get install -y cmake make g++ python3 libbenchmark-dev libboost-graph-dev gnuplot-nox clang libc++-dev libc++abi-dev
```

<!-- not run by CI: several minutes, and it wants a quiet machine; CI runs the smoke line below -->
```sh
bench/run_all.sh
```

With `--smoke` it runs every benchmark once at a small size and writes nothing, as CI does:

```sh
bench/run_all.sh --smoke
```

## The graph and the order against Boost.Graph

Ours: `Graph::addEdge` for every pair, then `DepthFirstOrder`. Boost:
`adjacency_list<vecS, vecS, directedS>` with `add_edge` on the same pairs in the same order, then
`depth_first_search` with the finish order pushed onto a `std::stack<int>`. Time per list entry
(per pair), median of 5 repetitions of Google Benchmark, interleaved at random so that a slow
spell of the machine falls on both sides alike; ratio is ours/Boost. Building includes the
duplicate check of every pair that our graph prescribes; Boost stores parallel edges instead.
Teardown is the release of a built graph (3 runs, each on a graph built untimed). Peak memory
is the growth of the peak resident size of a process that builds and orders one structure
(`bench/peak_memory`), per entry.

| shape | build ours ns | build Boost ns | build ratio | order ours ns | order Boost ns | order ratio | teardown ours ns | teardown Boost ns | teardown ratio | peak ours B | peak Boost B | peak ratio |
|---|---|---|---|---|---|---|---|---|---|---|---|---|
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

%s

## The learning mode on a large graph

`bench/explain_bench`: a random graph of 1,000,000 vertices and 5,000,000 pairs (cycles,
self-loops and repeats, as random pairs give). The search with and without its record (the
record's arrays made inside the timing), and the walk that `--explain` writes, sent to a file,
against writing the same bytes, made beforehand, to the same file in 64 KiB blocks with
`write`; medians of 9 interleaved runs:

```text
%s
```

Recording costs the search **%.3fx** (at most 1.3x wanted); the explanation costs **%.3fx** the
time of writing its bytes (at most 2x wanted).

## Kahn's algorithm on a large graph

`bench/kahn_bench`: the block that `--kahn` writes, sent to a file, from counting the in-degrees
to its last line, beside the plain search of the same graph (`DepthFirstOrder` without a record)
and beside writing the same bytes, made beforehand, to the same file in 64 KiB blocks with
`write`; and the algorithm alone, writing nothing (in-degrees, queue, and the cycle where
vertices are left over), as `--check` runs it. Two kinds of graph, each of 250,000, 500,000 and
1,000,000 vertices with five pairs a vertex: a random DAG, where every vertex is taken and the
block is mostly steps, and random pairs, whose cycles leave all but a few thousand vertices
over, so that the block is mostly in-degrees and vertices left over. Medians of 9 interleaved
runs:

```text
%s
```

At 1,000,000 vertices the block costs **%.3fx** the plain search on the DAG and **%.3fx** with
the cycles. From 250,000 to 1,000,000 vertices its time grows **%.3fx** on the DAG and **%.3fx**
with the cycles, where the plain search's grows %.3fx and %.3fx: four times the entries, and
each costs more once the graph outgrows the caches, in the block as in the search.

Where the time goes: counting the in-degrees follows every list once, and the algorithm follows
them again in the queue's order, all over memory, each step's line made between one entry and
the next; so the reads of the lists and in-degrees, which miss the cache at nearly every entry,
seldom overlap, and they are most of the block's time. The code stays as plain as the page's
pseudo-code, which a learner reads beside it; the block need not come near the floor of writing
its bytes (its ratio to that floor is `*_kahn_ratio` above).

%s
## Reading the figures

- Each list grows inside blocks of its own, carved from chunks that the graph owns: 4 nodes
  (one 64-byte cache line), then 8, 16, 32 and 64. Following `next` along a list stays within
  a line, or within a few adjacent lines, so with pairs in random order a list of ten entries
  is two cache misses instead of ten, and the duplicate check that building does on every pair
  walks the same short run of memory.
- Ordering touches each list entry once and checks one byte per vertex, where Boost keeps a
  colour per vertex and a larger frame per pending call. On the random graph with cycles, whose
  lists are longest (ten entries on average), the two are closest: there Boost reads its
  entries from one array per vertex, we from two blocks.
- Teardown frees the head array and the chunks, a few hundred allocations for millions of
  entries, where Boost frees one vector per vertex.
- Peak memory: a block of 4 serves even a list of one entry, so the chain, whose lists all have
  one entry, takes 64 bytes of nodes per entry; the random shapes fill their blocks better, and
  no node carries an allocator's header of its own, as a node allocated by itself would.
""" % (when, machine(context), "\n".join(rows), dialogue, ratio, libcxx_text, explain,
       figure["recording_ratio"], figure["explanation_ratio"], kahn,
       figure["random_dag_search_ratio"], figure["random_cyclic_search_ratio"],
       figure["random_dag_growth_ratio"], figure["random_cyclic_growth_ratio"],
       figure["random_dag_search_growth_ratio"], figure["random_cyclic_search_growth_ratio"],
       walk_files)
    # The web page's figures come from its browser test, and the picture's layout from
    # bench/layout_bench.py, not from this run: kept as they stand.
    page = os.path.join(docs, "benchmarks.md")
    if os.path.exists(page):
        with open(page) as f:
            earlier = f.read()
        for heading in ("The web page", "The picture's layout"):
            kept = re.search(r"^## %s\n.*?(?=^## |\Z)" % re.escape(heading), earlier, re.M | re.S)
            if kept:
                text += "\n" + kept.group(0).rstrip("\n") + "\n"
    with open(page, "w") as f:
        f.write(text)
    print("wrote %s and %s" % (os.path.join(docs, "benchmarks.md"), plot))


if __name__ == "__main__":
    sys.exit(main())
