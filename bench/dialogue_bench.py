#!/usr/bin/env python3
"""Times a whole piped session of toposort against the floor that its output contract sets: the
same bytes written with one write call per line (every end of line is a flush), by
output_floor. Runs alternate between the two; the medians and their ratio are printed.

usage: dialogue_bench.py TOPOSORT OUTPUT_FLOOR [--vertices N] [--pairs M] [--runs R] [--dir D]
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("toposort")
    parser.add_argument("floor")
    parser.add_argument("--vertices", type=int, default=1500)
    parser.add_argument("--pairs", type=int, default=1500)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--dir", default=None, help="where the output files go")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    n = args.vertices
    lines = [str(n)] + ["%d %d" % (rng.randrange(n), rng.randrange(n))
                        for _ in range(args.pairs)] + ["-1 -1"]
    session = ("\n".join(lines) + "\n").encode()

    work = tempfile.mkdtemp(dir=args.dir)
    session_path = os.path.join(work, "session.txt")
    expected_path = os.path.join(work, "expected.txt")
    out_path = os.path.join(work, "out.txt")
    with open(session_path, "wb") as f:
        f.write(session)
    with open(session_path, "rb") as inp, open(expected_path, "wb") as out:
        subprocess.run([args.toposort], stdin=inp, stdout=out, check=True)
    size = os.path.getsize(expected_path)
    with open(expected_path, "rb") as f:
        line_count = f.read().count(b"\n")

    def timed(command, stdin_path):
        with open(stdin_path, "rb") as inp, open(out_path, "wb") as out:
            start = time.perf_counter()
            subprocess.run(command, stdin=inp, stdout=out, check=True)
            return time.perf_counter() - start

    ours, floor = [], []
    for _ in range(args.runs):
        ours.append(timed([args.toposort], session_path))
        with open(out_path, "rb") as f:
            if f.read() != open(expected_path, "rb").read():
                print("toposort's output changed between runs")
                return 1
        floor.append(timed([args.floor, expected_path], os.devnull))
        if os.path.getsize(out_path) != size:
            print("the floor wrote another number of bytes")
            return 1
    m_ours, m_floor = statistics.median(ours), statistics.median(floor)
    print("session: %d vertices, %d pairs; output %d bytes in %d lines"
          % (n, args.pairs, size, line_count))
    print("toposort median %.3f s, floor median %.3f s over %d alternating runs each"
          % (m_ours, m_floor, args.runs))
    print("ratio toposort/floor: %.3f" % (m_ours / m_floor))
    for path in (session_path, expected_path, out_path):
        os.remove(path)
    os.rmdir(work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
