#!/usr/bin/env python3
"""Output that fails at every byte while input is still open, as a disk that fills up at byte L
under a terminal that stays open.

For several sessions of the transcript table and every limit L from 0 to the length of the full
output, the program runs with standard output a file limited to L bytes (RLIMIT_FSIZE, SIGXFSZ
ignored) and standard input a pipe that holds the session's bytes and stays open. Each run must
end without waiting for more input (see waiting.py); the file must hold the first L bytes of the
full output; where that is less than the full output, the status is 1 and standard error is
exactly the one write-error line; otherwise output and status are those of the table.

Each session is also run without its terminating pair, so that the program would wait for the
user if it did not stop asking once its output failed; there every limit short of the output
written before that wait must end the run in the same way. Both forms run once more with
standard output on /dev/full and closed. The sessions are the cases of the table named in
CASES, each run with the arguments the table gives it. The sweep stops after a few runs that
don't end.

usage: output_cut_anywhere.py PROGRAM TABLE [--jobs N]
"""

import argparse
import atexit
import concurrent.futures
import os
import resource
import signal
import subprocess
import shutil
import sys
import tempfile
import threading

# The table's reader is the grading kit's, which ships it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grade"))
from toposort_grade import transcript_table  # noqa: E402
import waiting  # noqa: E402

CASES = ["walkthrough", "letter-for-id", "bounds-then-duplicate", "count-negative",
         "explain-and-check", "walk-wrong-cross", "kahn-self-loop"]
WRITE_ERROR = b"toposort: write error on standard output\n"
PROMPT_END = b" (separated by a space, then return): "
# Runs that don't end, each of which takes a while to be sure of, before the sweep gives up.
MOST_UNENDED = 3


def limited(limit):
    def setup():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return setup


def run_held_open(command, data, limit=None, stdout="file"):
    """Runs with `data` in a stdin pipe that stays open; returns a waiting.Run."""
    setup = limited(limit)
    if stdout == "file":
        return waiting.run(command, data, True, None, setup)
    if stdout == "full":
        with open("/dev/full", "wb") as full:
            return waiting.run(command, data, True, full, setup)

    def closing(base=setup):  # the child's fd 1 is shut before the program starts
        base()
        os.close(1)
    return waiting.run(command, data, True, subprocess.DEVNULL, closing)


class Form:
    """One way of running a session: its input held open, the full output and status the table
    gives, and the output limits to try."""

    def __init__(self, name, command, data, full, status, limits):
        self.name, self.command, self.data = name, command, data
        self.full, self.status, self.limits = full, status, limits


def forms_of(program, table, folder):
    cases = {c.name: c for c in transcript_table.parse(table)}
    for name in CASES:
        case = cases[name]
        # The files a case reads are put in `folder` and named by their whole path.
        transcript_table.put_infiles(case, folder)
        command = [program] + [os.path.join(folder, a) if a in case.infiles else a
                               for a in case.args]
        # At a terminal the last line is ended by pressing return; without it the last number
        # could still grow, and the program would rightly wait for its next character.
        whole = case.input if case.input.endswith(b"\n") else case.input + b"\n"
        yield Form(name, command, whole, case.output, case.status, range(len(case.output) + 1))
        if PROMPT_END in case.output and case.status == 0:
            # Without the terminating pair the program writes up to its last prompt and waits.
            unfinished = whole[:whole.rstrip(b"\n").rindex(b"\n") + 1]
            waits_at = case.output.rindex(PROMPT_END) + len(PROMPT_END)
            yield Form(name + " without its last pair", command, unfinished, case.output, None,
                       range(waits_at))


def judge(form, limit):
    result = run_held_open(form.command, form.data, limit)
    if result.why:
        return result.why
    full = form.full
    if result.out != full[:limit]:
        return "the file doesn't hold the first %d bytes of the output: ends %r" % (
            limit, result.out[-60:])
    if limit < len(full):
        if (result.status, result.err) != (1, WRITE_ERROR):
            return "output cut at %d of %d bytes, yet status %d, stderr %r" % (
                limit, len(full), result.status, result.err)
    elif (result.status, result.err) != (form.status, b""):
        return "status %d, stderr %r; the table says %d" % (result.status, result.err,
                                                             form.status)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("table")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    folder = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, folder, True)
    forms = list(forms_of(args.program, args.table, folder))
    failures, unended, runs = [], [], 0
    giving_up = threading.Event()

    not_tried = "not tried"

    def one(form, limit, stdout):
        if giving_up.is_set():
            return not_tried
        if stdout == "file":
            return judge(form, limit)
        result = run_held_open(form.command, form.data, None, stdout)
        if result.why or (result.status, result.err) == (1, WRITE_ERROR):
            return result.why
        return "status %d, stderr %r" % (result.status, result.err)

    tries = [(form, limit, "file") for form in forms for limit in form.limits]
    tries += [(form, None, stdout) for form in forms for stdout in ("full", "closed")]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(one, *t): t for t in tries}
        for future in concurrent.futures.as_completed(futures):
            form, limit, stdout = futures[future]
            why = future.result()
            if why is not_tried:
                continue
            runs += 1
            if why:
                where = "limit %d" % limit if stdout == "file" else "stdout " + stdout
                failures.append("%s, %s: %s" % (form.name, where, why))
                if why.startswith(("no end", "waits")):
                    unended.append(why)
                    if len(unended) == MOST_UNENDED:
                        giving_up.set()

    for line in sorted(failures)[:40]:
        print("FAIL " + line)
    if giving_up.is_set():
        print("gave up after %d runs that didn't end; %d of %d runs not tried"
              % (len(unended), len(tries) - runs, len(tries)))
    print("%d runs over %d forms of %d sessions; %d failed"
          % (runs, len(forms), len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
