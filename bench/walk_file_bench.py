#!/usr/bin/env python3
"""The time and peak memory of reading a --check-walk file, against the file's size.

Three kinds of file, each of SIZES megabytes:
  comment   one line without a newline, a '#' comment: read to its end, and passed over
  endless   one line without a newline, no '#' or ':': refused once 4096 bytes of it are read
  table     lines "0 -> 1 tree" (12 bytes each): every one an entry, read and held
Each runs the program once per size (the best of --runs) with a session of two vertices and
the edge 0 -> 1, and the peak resident size of that run is its own (GNU time's %M).

Two more kinds, apart from the sizes: --lines table lines on a vertex whose list holds --degree
edges (0 -> 1 to 0 -> DEGREE), each line naming its first edge or its last, so that the time
a line's edge takes to be looked up shows as the difference:
  first     lines "0 -> 1 tree"
  last      lines "0 -> DEGREE tree"

usage: walk_file_bench.py PROGRAM [--sizes 1,4,...] [--runs N] [--kinds comment,endless,table]
                          [--lines N] [--degree D] [--dir FOLDER] [--out FILE]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

SESSION = b"2\n0 1\n-1 -1\n"
MB = 1 << 20
GNU_TIME = "/usr/bin/time"


def write_file(path, kind, size):
    block = 1 << 20
    with open(path, "wb") as f:
        if kind == "comment":
            f.write(b"# ")
            left = size - 2
            while left > 0:
                f.write(b"x" * min(block, left))
                left -= block
        elif kind == "endless":
            left = size
            while left > 0:
                f.write(b"x" * min(block, left))
                left -= block
        else:
            line = b"0 -> 1 tree\n"
            chunk = line * (block // len(line))
            left = size // len(line)
            while left > 0:
                n = min(left, block // len(line))
                f.write(chunk if n == block // len(line) else line * n)
                left -= n


def write_wide(path, kind, lines, degree):
    line = b"0 -> %d tree\n" % (1 if kind == "first" else degree)
    with open(path, "wb") as f:
        for start in range(0, lines, 65536):
            f.write(line * min(65536, lines - start))


def wide_session(degree):
    return (b"%d\n" % (degree + 1) + b"".join(b"0 %d\n" % v for v in range(1, degree + 1))
            + b"-1 -1\n")


def run_once(program, path, folder, session=SESSION):
    """Seconds, peak resident kilobytes, status and standard error of one run. The peak is
    taken by GNU time where it is there: a child's own rusage counts the memory of the Python
    process it was forked from, before the program replaced it."""
    peak_file = os.path.join(folder, "peak")
    command = [program, "--check-walk", path]
    if os.path.exists(GNU_TIME):
        command = [GNU_TIME, "-f", "%M", "-o", peak_file, "--quiet"] + command
    start = time.perf_counter()
    p = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    p.stdin.write(session)
    p.stdin.close()
    err = p.stderr.read()
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    peak_kb = usage.ru_maxrss
    if os.path.exists(GNU_TIME):
        with open(peak_file) as f:
            peak_kb = int(f.read().split()[-1])
    return seconds, peak_kb, os.waitstatus_to_exitcode(status), err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--sizes", default="1,4,16,64,100,200,400", help="megabytes")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--kinds", default="comment,endless,table")
    parser.add_argument("--lines", type=int, default=666666, help="of the kinds first and last")
    parser.add_argument("--degree", type=int, default=2000)
    parser.add_argument("--dir", help="where the files are written (a temporary folder)")
    parser.add_argument("--out", help="also write the table to this file")
    args = parser.parse_args()
    sizes = [int(s) for s in args.sizes.split(",")]
    lines = ["| file | MB | seconds | peak resident MB | status |", "|---|---:|---:|---:|---:|"]
    print("\n".join(lines), flush=True)
    with tempfile.TemporaryDirectory(dir=args.dir) as folder:
        for kind in args.kinds.split(","):
            wide = kind in ("first", "last")
            for size in [args.lines] if wide else sizes:
                path = os.path.join(folder, "%s-%d.txt" % (kind, size))
                if wide:
                    write_wide(path, kind, size, args.degree)
                    session = wide_session(args.degree)
                else:
                    write_file(path, kind, size * MB)
                    session = SESSION
                best = None
                for _ in range(args.runs):
                    seconds, peak_kb, status, err = run_once(args.program, path, folder, session)
                    if best is None or seconds < best[0]:
                        best = (seconds, peak_kb, status, err)
                megabytes = os.path.getsize(path) / MB if wide else size
                os.unlink(path)
                seconds, peak_kb, status, err = best
                row = "| %s | %.1f | %.3f | %.1f | %d |" % (kind, megabytes, seconds,
                                                           peak_kb / 1024.0, status)
                lines.append(row)
                print(row, flush=True)
                if status not in (0, 2, 3):
                    print("  unexpected status; standard error: %r" % err[:300])
    if args.out:
        with open(args.out, "w") as f:
            f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
