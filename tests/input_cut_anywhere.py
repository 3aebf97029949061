#!/usr/bin/env python3
"""Cuts the inputs of several transcript cases after every byte and runs each prefix: the run
must end (see waiting.py), with status 0 (1 when the count itself is refused), its output must
start with the greeting and, where the count was accepted, end with the report, which holds
every vertex exactly once. The sweep stops after a few runs that don't end of themselves.

usage: input_cut_anywhere.py PROGRAM TABLE
"""

import os
import re
import resource
import signal
import sys

# The table's reader is the grading kit's, which ships it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grade"))
from toposort_grade import transcript_table  # noqa: E402
import waiting  # noqa: E402

CASES = ["walkthrough", "out-of-bounds", "letter-for-id", "digits-then-letters", "count-word",
         "id-below-int-range", "crlf", "nul-byte", "eof-after-failed-read", "count-too-large",
         "count-underflow"]
GREETING = (b"Directed Graphs - Topological Sort via DFS (Solution) \n"
            b" How many nodes do you want in your graph(ex: 3)? ")
REFUSAL = b"The number of nodes must be from 0 to 10000000.\n"
HEADING = b"\nReady to perform topological sort\nThe Topological order is: \n"
NOTE = re.compile(rb"NOTE: All vertex IDs must be from zero to (-?\d+) \(inclusive\)\n")
# Far more than any of these sessions writes: a run that goes on writing is stopped there
# (SIGXFSZ) instead of filling the disk until the deadline.
MOST_OUTPUT = 16 << 20
MOST_UNENDED = 3


def bounded_output():
    resource.setrlimit(resource.RLIMIT_FSIZE, (MOST_OUTPUT, MOST_OUTPUT))


def problem(prefix, program):
    run = waiting.run([program], prefix, preexec_fn=bounded_output)
    if run.why:
        return run.why
    if run.status == -signal.SIGXFSZ:
        return "went on writing past %d MiB" % (MOST_OUTPUT >> 20)
    out = run.out
    if not out.startswith(GREETING):
        return "output doesn't start with the greeting"
    if out == GREETING + REFUSAL:
        return None if run.status == 1 else "refused with status %d" % run.status
    if run.status != 0 or run.err:
        return "status %d, stderr %r" % (run.status, run.err)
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
    failed = runs = unended = 0
    for name in CASES:
        data = cases[name].input
        for cut in range(len(data) + 1):
            if unended == MOST_UNENDED:
                break
            runs += 1
            why = problem(data[:cut], program)
            if why:
                failed += 1
                unended += why.startswith(("no end", "went on writing"))
                print("FAIL %s cut after %d bytes (%r): %s" % (name, cut, data[:cut], why))
    if unended == MOST_UNENDED:
        print("gave up after %d runs that didn't end" % unended)
    print("%d passed, %d failed" % (runs - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
