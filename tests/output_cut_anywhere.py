#!/usr/bin/env python3
"""Output that fails at every byte while input is still open, as a disk that fills up at byte L
under a terminal that stays open.

For several sessions of the transcript table and every limit L from 0 to the length of the full
output, the program runs with standard output a file limited to L bytes (RLIMIT_FSIZE, SIGXFSZ
ignored) and standard input a pipe that holds the session's bytes and stays open. Each run must
end within a second; the file must hold the first L bytes of the full output; where that is less
than the full output, the status is 1 and standard error is exactly the one write-error line;
otherwise output and status are those of the table.

Each session is also run without its terminating pair, so that the program would wait for the
user if it did not stop asking once its output failed; there every limit short of the output
written before that wait must end the run in the same way. Both forms run once more with
standard output on /dev/full and closed.

usage: output_cut_anywhere.py PROGRAM TABLE [--jobs N]
"""

import argparse
import concurrent.futures
import os
import resource
import signal
import subprocess
import sys
import tempfile

import transcript_table

CASES = ["walkthrough", "letter-for-id", "bounds-then-duplicate", "count-negative"]
WRITE_ERROR = b"toposort: write error on standard output\n"
PROMPT_END = b" (separated by a space, then return): "
DEADLINE = 1.0


def limited(limit):
    def setup():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        if limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return setup


def run_held_open(program, data, limit=None, stdout="file"):
    """Runs with `data` in a stdin pipe that stays open; returns (status, stdout, stderr), or
    None when the run didn't end in time."""
    read_end, write_end = os.pipe()
    with tempfile.TemporaryFile() as out:
        if stdout == "file":
            target = out
        elif stdout == "full":
            target = open("/dev/full", "wb")
        else:  # closed: the child's fd 1 is shut before the program starts
            target = None
        setup = limited(limit)
        if stdout == "closed":
            def setup(base=setup):
                base()
                os.close(1)
        proc = subprocess.Popen([program], stdin=read_end, stdout=target,
                                stderr=subprocess.PIPE, preexec_fn=setup)
        os.close(read_end)
        if stdout == "full":
            target.close()
        try:
            os.write(write_end, data)  # a few hundred bytes: the pipe takes them at once
            try:
                _, err = proc.communicate(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.communicate()
                return None
        finally:
            os.close(write_end)
        out.seek(0)
        return proc.returncode, out.read(), err


def sessions(table):
    """(name, input held open, full output, status, limits to try) for every run form."""
    cases = {c.name: c for c in transcript_table.parse(table)}
    for name in CASES:
        case = cases[name]
        # At a terminal the last line is ended by pressing return; without it the last number
        # could still grow, and the program would rightly wait for its next character.
        whole = case.input if case.input.endswith(b"\n") else case.input + b"\n"
        yield name, whole, case.output, case.status, range(len(case.output) + 1)
        if PROMPT_END in case.output and case.status == 0:
            # Without the terminating pair the program writes up to its last prompt and waits.
            unfinished = whole[:whole.rstrip(b"\n").rindex(b"\n") + 1]
            waits_at = case.output.rindex(PROMPT_END) + len(PROMPT_END)
            yield name + " without its last pair", unfinished, case.output, None, range(waits_at)


def judge(program, form, limit):
    name, data, full, status, _ = form
    result = run_held_open(program, data, limit)
    if result is None:
        return "no end within %gs of the session's bytes" % DEADLINE
    code, got, err = result
    if got != full[:limit]:
        return "the file doesn't hold the first %d bytes of the output: ends %r" % (
            limit, got[-60:])
    if limit < len(full):
        if (code, err) != (1, WRITE_ERROR):
            return "output cut at %d of %d bytes, yet status %d, stderr %r" % (
                limit, len(full), code, err)
    elif (code, err) != (status, b""):
        return "status %d, stderr %r; the table says %d" % (code, err, status)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("table")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()

    forms = list(sessions(args.table))
    failures, runs = [], 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {}
        for form in forms:
            for limit in form[4]:
                futures[pool.submit(judge, args.program, form, limit)] = (form[0], limit)
        for future in concurrent.futures.as_completed(futures):
            runs += 1
            why = future.result()
            if why:
                failures.append("%s, limit %d: %s" % (futures[future] + (why,)))

    for form in forms:
        for stdout in ("full", "closed"):
            runs += 1
            result = run_held_open(args.program, form[1], None, stdout)
            if result is None or result[0] != 1 or result[2] != WRITE_ERROR:
                failures.append("%s, stdout %s: %s" % (
                    form[0], stdout, "no end within %gs" % DEADLINE if result is None
                    else "status %d, stderr %r" % (result[0], result[2])))

    for line in sorted(failures)[:40]:
        print("FAIL " + line)
    print("%d runs over %d forms of %d sessions; %d failed"
          % (runs, len(forms), len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
