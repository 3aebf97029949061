#!/usr/bin/env python3
"""Cuts the inputs of several transcript cases after every byte and runs each prefix: the run
must end within a second, with status 0 (1 when the count itself is refused), its output must
start with the greeting and, where the count was accepted, end with the report, which holds
every vertex exactly once.

usage: input_cut_anywhere.py PROGRAM TABLE
"""

import re
import subprocess
import sys

import transcript_table

CASES = ["walkthrough", "out-of-bounds", "letter-for-id", "digits-then-letters", "count-word",
         "id-below-int-range", "crlf", "nul-byte", "eof-after-failed-read", "count-too-large",
         "count-underflow"]
GREETING = (b"Directed Graphs - Topological Sort via DFS (Solution) \n"
            b" How many nodes do you want in your graph(ex: 3)? ")
REFUSAL = b"The number of nodes must be from 0 to 10000000.\n"
HEADING = b"\nReady to perform topological sort\nThe Topological order is: \n"
NOTE = re.compile(rb"NOTE: All vertex IDs must be from zero to (-?\d+) \(inclusive\)\n")


def problem(prefix, program):
    try:
        run = subprocess.run([program], input=prefix, capture_output=True, timeout=1.0)
    except subprocess.TimeoutExpired:
        return "no end within a second"
    out = run.stdout
    if not out.startswith(GREETING):
        return "output doesn't start with the greeting"
    if out == GREETING + REFUSAL:
        return None if run.returncode == 1 else "refused with status %d" % run.returncode
    if run.returncode != 0 or run.stderr:
        return "status %d, stderr %r" % (run.returncode, run.stderr)
    note = NOTE.search(out)
    if not note or HEADING not in out:
        return "no NOTE line or no report"
    order = out[out.rindex(HEADING) + len(HEADING):]
    if order and not order.endswith(b", "):
        return "order %r doesn't end in ', '" % order[-20:]
    ids = [int(x) for x in order.split(b", ")[:-1]] if order else []
    if sorted(ids) != list(range(int(note.group(1)) + 1)):
        return "order %r doesn't hold every vertex once" % order
    return None


def main():
    program, table = sys.argv[1], sys.argv[2]
    cases = {c.name: c for c in transcript_table.parse(table)}
    failed = runs = 0
    for name in CASES:
        data = cases[name].input
        for cut in range(len(data) + 1):
            runs += 1
            why = problem(data[:cut], program)
            if why:
                failed += 1
                print("FAIL %s cut after %d bytes (%r): %s" % (name, cut, data[:cut], why))
    print("%d passed, %d failed" % (runs - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
