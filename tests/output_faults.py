#!/usr/bin/env python3
"""Faults from outside the program: output that can't be written, a reader that has gone, and
memory that runs out at each allocation in turn.

usage: output_faults.py PROGRAM ALLOC_LIMIT_PROGRAM
"""

import os
import signal
import subprocess
import sys

SESSION = b"4\n0 1\n1 2\n0 2\n2 3\n3 3\n-1 -1\n"
WRITE_ERROR = b"toposort: write error on standard output\n"
OUT_OF_MEMORY = b"Out of memory: the graph is too large for this machine.\n"
failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


def run(program, **kwargs):
    return subprocess.run([program], input=SESSION, capture_output=False, timeout=20, **kwargs)


def main():
    program, limited = sys.argv[1], sys.argv[2]

    with open("/dev/full", "wb") as full:
        r = run(program, stdout=full, stderr=subprocess.PIPE)
    check("stdout on /dev/full gives status 1 and one line on stderr",
          r.returncode == 1 and r.stderr == WRITE_ERROR, "%d %r" % (r.returncode, r.stderr))

    r = subprocess.run("exec %s >&-" % program, shell=True, input=SESSION,
                       stderr=subprocess.PIPE, timeout=20)
    check("closed stdout gives status 1 and one line on stderr",
          r.returncode == 1 and r.stderr == WRITE_ERROR, "%d %r" % (r.returncode, r.stderr))

    # A reader that has gone: SIGPIPE ends the run, or, where it is ignored, the failed write.
    big = b"2000\n" + b"".join(b"%d %d\n" % (i, i + 1) for i in range(1999)) + b"-1 -1\n"
    for ignore in (False, True):
        read_end, write_end = os.pipe()
        os.close(read_end)

        def setup(ignore=ignore):
            signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore else signal.SIG_DFL)

        r = subprocess.run([program], input=big, stdout=write_end, stderr=subprocess.PIPE,
                           preexec_fn=setup, timeout=20)
        os.close(write_end)
        expected = (1, WRITE_ERROR) if ignore else (-signal.SIGPIPE, b"")
        check("gone reader, SIGPIPE %s, ends promptly" % ("ignored" if ignore else "default"),
              (r.returncode, r.stderr) == expected, "%d %r" % (r.returncode, r.stderr))

    # The whole session with every allocation point made to fail in turn.
    normal = subprocess.run([program], input=SESSION, capture_output=True, timeout=20).stdout
    limit, reached_end = 0, False
    while not reached_end and limit < 10000:
        env = dict(os.environ, TOPOSORT_ALLOC_LIMIT=str(limit))
        r = subprocess.run([limited], input=SESSION, capture_output=True, env=env, timeout=20)
        if r.returncode == 0:
            reached_end = True
            check("with %d allocations allowed the session runs as usual" % limit,
                  r.stdout == normal and not r.stderr)
        elif not (r.returncode == 1 and r.stdout.endswith(OUT_OF_MEMORY)
                  and normal.startswith(r.stdout[:-len(OUT_OF_MEMORY)]) and not r.stderr):
            check("allocation %d fails cleanly" % limit, False,
                  "status %d, stderr %r, end of stdout %r" % (r.returncode, r.stderr[-300:],
                                                               r.stdout[-200:]))
            break
        limit += 1
    check("out of memory at each of %d allocations: the output so far, one line, status 1"
          % (limit - 1), reached_end and not failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
