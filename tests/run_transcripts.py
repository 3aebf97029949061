#!/usr/bin/env python3
"""Runs every case of the transcript table through the program and compares bytes exactly.

usage: run_transcripts.py PROGRAM TABLE [--wrapper "valgrind ..."] [--only NAME]
"""

import argparse
import difflib
import os
import shlex
import subprocess
import sys
import tempfile

# The table's reader is the grading kit's, which ships it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grade"))
from toposort_grade import transcript_table  # noqa: E402
import waiting  # noqa: E402


def show(data):
    """Lines made readable for a diff: escapes for odd bytes, '$' marks where each line ends."""
    lines = data.split(b"\n")
    shown = [transcript_table.escape_line(l) + "$" for l in lines[:-1]]
    shown.append(transcript_table.escape_line(lines[-1]) + ("  (no newline at end)" if lines[-1] else ""))
    return shown


def differs(what, expected, actual):
    diff = difflib.unified_diff(show(expected), show(actual), "expected", "actual", lineterm="")
    return what + " differs:\n" + "\n".join(diff)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("table")
    parser.add_argument("--wrapper", default="", help="command put in front of the program")
    parser.add_argument("--only", help="run only the case of this name")
    # Long enough for any machine, however busy: a case that needs it is stuck, not slow.
    parser.add_argument("--timeout", type=float, default=waiting.DEADLINE)
    args = parser.parse_args()

    cases = transcript_table.parse(args.table)
    if args.only:
        cases = [c for c in cases if c.name == args.only]
        if not cases:
            print("no case named %r" % args.only)
            return 2
    command = shlex.split(args.wrapper) + [os.path.abspath(args.program)]
    failed = 0
    for case in cases:
        # Each case runs in a folder of its own, where the files it writes are looked at.
        with tempfile.TemporaryDirectory() as folder:
            transcript_table.put_infiles(case, folder)
            try:
                run = waiting.run_started(
                    command + case.args, case.input, case.status, bool(args.wrapper),
                    lambda first: print("again %s: status %d and nothing written under the "
                                        "wrapper" % (case.name, first.returncode)),
                    timeout=args.timeout, cwd=folder)
            except subprocess.TimeoutExpired:
                print("FAIL %s (line %d): no end within %gs" % (case.name, case.line, args.timeout))
                failed += 1
                continue
            written = {}
            for name in case.files:
                path = os.path.join(folder, name)
                written[name] = open(path, "rb").read() if os.path.exists(path) else None
        problems = []
        if run.stdout != case.output:
            problems.append(differs("standard output", case.output, run.stdout))
        for name, expected in case.files.items():
            if written[name] is None:
                problems.append("no file %s was written" % name)
            elif written[name] != expected:
                problems.append(differs("file " + name, expected, written[name]))
        if run.returncode != case.status:
            problems.append("status %d, expected %d" % (run.returncode, case.status))
        if case.stderr is not None and not args.wrapper:
            if run.stderr != case.stderr:
                problems.append(differs("standard error", case.stderr, run.stderr))
        elif run.stderr and not args.wrapper:
            problems.append("unexpected standard error: %r" % run.stderr[:500])
        if run.returncode != case.status and args.wrapper:
            problems.append("standard error:\n" + run.stderr.decode("utf-8", "replace")[-4000:])
        if problems:
            failed += 1
            print("FAIL %s (line %d): %s" % (case.name, case.line, case.why))
            for p in problems:
                print("  " + p.replace("\n", "\n  "))
        else:
            print("ok   %s" % case.name)
    print("%d of %d cases passed" % (len(cases) - failed, len(cases)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
