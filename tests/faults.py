#!/usr/bin/env python3
"""Faults from outside the program: output that can't be written, a reader that has gone,
memory that runs out (at each allocation in turn, and under a bounded address space), hostile
input, and answer files that are no answer or longer than a read.

usage: faults.py PROGRAM [--alloc-limit-program P] [--no-address-limit] [--wrapper W] [--windows]
                 [--valgrind V] [--jobs N]

--windows: the program is a Windows build (run through --wrapper, such as wine): only the faults
that exist there, and a reader that has gone is a failed write (Windows has no SIGPIPE).
"""

import argparse
import atexit
import concurrent.futures
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

import waiting

SESSION = b"4\n0 1\n1 2\n0 2\n2 3\n3 3\n-1 -1\n"
# The sessions whose every allocation is made to fail in turn: (what, arguments, input).
ALLOCATION_SESSIONS = [
    ("the session", [], SESSION),
    # The learning mode allocates the search's record, its text block and the picture's flags;
    # Kahn's algorithm its in-degrees and queue, and for the loop 3 -> 3 its way back to a cycle.
    ("the session with --explain, --kahn, --check and --dot -",
     ["--explain", "--kahn", "--check", "0 1 2 3", "--dot", "-"], SESSION),
    # The walk's file is read before the dialogue, and its verdict written after the order.
    ("the session with --check-walk and --check-cycle",
     ["--check-walk", "@WALK@", "--check-cycle", "3 3"], SESSION),
    # An answer too long for a command line is read from its file before the dialogue too.
    ("the session with --check=@FILE", ["--check=@@ANSWER@"], SESSION),
]
# The answer of --check=@FILE, one id a line.
ANSWER = b"0\n1\n2\n3\n"
# A hand-worked walk of SESSION with a mistake at its last step, and a note.
WALK = (b"# the search of the session\nenter 0 d=1\n0 -> 1 tree\nenter 1 d=2\n1 -> 2 tree\n"
        b"enter 2 d=3\n2 -> 3 tree\nenter 3 d=4\n3 -> 3 back\nfinish 3 f=5\nfinish 2 f=6\n"
        b"finish 1 f=7\n0 -> 2 cross\nfinish 0 f=8\n")
# Runs that are slow by nature (a 100 MB line, valgrind) get more than the usual deadline.
SLOW_DEADLINE = 4 * waiting.DEADLINE
WRITE_ERROR = b"toposort: write error on standard output\n"
READ_ERROR = b"toposort: read error on standard input\n"
OUT_OF_MEMORY = b"Out of memory: the graph is too large for this machine.\n"
failures = []


def check(what, ok, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok else ": " + detail))
    if not ok:
        failures.append(what)


def run(program, **kwargs):
    return subprocess.run(program, input=SESSION, capture_output=False, timeout=waiting.DEADLINE,
                          **kwargs)


def address_limited(limit):
    def setup():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    return setup


def out_of_memory_cleanly(r):
    return r.returncode == 1 and r.stdout.endswith(OUT_OF_MEMORY) and not r.stderr


def out_of_memory_reading(path):
    """The line of a run whose memory runs out while it reads a file before the dialogue."""
    return (b"toposort: out of memory reading '%s': the file is too large for this machine\n"
            % path.encode())


def address_space_cases(program):
    """Memory that runs out under a bounded address space, at each phase of a run."""
    def run_limited(data, limit):
        return subprocess.run(program, input=data, capture_output=True, timeout=waiting.DEADLINE,
                              preexec_fn=address_limited(limit))

    small = b"100\n-1 -1\n"
    # The smallest address space in which a graph of 100 vertices runs, to a 64 KiB step.
    low, high = 1 << 20, 1 << 30
    if run_limited(small, high).returncode != 0:
        check("a small graph runs under a 1 GiB address space", False)
        return
    while high - low > 65536:
        middle = (low + high) // 2
        if run_limited(small, middle).returncode == 0:
            high = middle
        else:
            low = middle
    base = high

    r = run_limited(b"10000000\n-1 -1\n", base + (16 << 20))
    check("no room for the list heads of 10,000,000 vertices: message, status 1",
          out_of_memory_cleanly(r) and b"NOTE" in r.stdout and b"Enter pairs" not in r.stdout,
          "status %d, end %r" % (r.returncode, r.stdout[-120:]))

    # 10,000 distinct pairs among 100 vertices need 160 KiB of nodes or more, more than the
    # room left above the base (which is itself up to 64 KiB above the least that serves).
    pairs = b"".join(b"%d %d\n" % (i // 100, i % 100) for i in range(10000))
    r = run_limited(b"100\n" + pairs + b"-1 -1\n", base + (64 << 10))
    check("memory runs out while pairs are entered: message, status 1",
          out_of_memory_cleanly(r) and b"Adjacencies" in r.stdout
          and b"Ready to perform" not in r.stdout,
          "status %d, end %r" % (r.returncode, r.stdout[-120:]))

    # The graph fits, its order doesn't: 80 MB of heads, then flags and two stacks of 40 MB.
    r = run_limited(b"10000000\n-1 -1\n", base + (100 << 20))
    check("memory runs out while the order is computed: message, status 1",
          out_of_memory_cleanly(r) and b"Ready to perform topological sort" in r.stdout,
          "status %d, end %r" % (r.returncode, r.stdout[-120:]))

    # 24 MB of table lines are millions of entries, held in more than 16 MiB.
    with tempfile.TemporaryDirectory() as folder:
        walk = os.path.join(folder, "walk.txt")
        with open(walk, "wb") as f:
            f.write(b"0 1/2\n" * (4 << 20))
        r = subprocess.run(program + ["--check-walk", walk], input=small, capture_output=True,
                           timeout=waiting.DEADLINE, preexec_fn=address_limited(base + (16 << 20)))
    check("memory runs out while a 24 MB walk file is read: a line naming it, status 1, "
          "nothing read",
          (r.returncode, r.stdout, r.stderr) == (1, b"", out_of_memory_reading(walk)),
          "status %d, stdout %r, stderr %r" % (r.returncode, r.stdout[-120:], r.stderr[-300:]))


def hostile_input_cases(program, windows):
    # A read that fails with an error (a closed stdin, a directory) ends the entry as the end of
    # input would, but the run must not claim success.
    empty_report = b"The Topological order is: \n4, 3, 2, 1, 0, "
    directory = os.open(os.path.dirname(os.path.abspath(__file__)), os.O_RDONLY)
    for what, how in (("closed stdin", dict(preexec_fn=lambda: os.close(0))),
                      ("stdin a directory", dict(stdin=directory))):
        r = subprocess.run(program, capture_output=True, timeout=waiting.DEADLINE, **how)
        check(what + ": the report of 5 vertices, a read error, status 1",
              r.returncode == 1 and r.stderr == READ_ERROR and r.stdout.endswith(empty_report),
              "status %d, stderr %r, end %r" % (r.returncode, r.stderr, r.stdout[-80:]))
    os.close(directory)

    if not windows:
        # A file of one line without end: refused once it is longer than any form, not read on.
        r = subprocess.run(program + ["--check-walk", "/dev/zero"], input=SESSION,
                           capture_output=True, timeout=waiting.DEADLINE)
        check("--check-walk /dev/zero ends at once: its line 1 refused, NUL bytes escaped, "
              "status 2",
              r.returncode == 2 and not r.stdout and r.stderr.startswith(
                  b"toposort: /dev/zero:1: '" + b"\\000" * 14 + b"...' is longer than any line"),
              "status %d, stderr %r" % (r.returncode, r.stderr[:300]))

    letters = b"3\n" + b"a" * (100 << 20) + b"\n0 1\n-1 -1\n"
    r = subprocess.run(program, input=letters, capture_output=True, timeout=SLOW_DEADLINE)
    check("a 100 MB line of letters is one failed read",
          r.returncode == 0 and r.stdout.count(b"That's not an integer") == 1
          and r.stdout.endswith(b"The Topological order is: \n2, 0, 1, "),
          "status %d, end %r" % (r.returncode, r.stdout[-120:]))


def answer_file_cases(program, windows, address_limit):
    """Answer files read before the dialogue: one longer than 64 KiB read whole, and files
    that are no answer refused at once, in bounded memory."""
    # A right answer of 108,890 bytes: the order of 20,000 vertices without edges, one a line.
    count = 20000
    with tempfile.TemporaryDirectory() as folder:
        answer = os.path.join(folder, "answer.txt")
        with open(answer, "wb") as f:
            f.write(b"".join(b"%d\n" % v for v in range(count - 1, -1, -1)))
        r = subprocess.run(program + ["--check=@" + answer], input=b"%d\n-1 -1\n" % count,
                           capture_output=True, timeout=SLOW_DEADLINE)
    check("--check=@FILE with a right answer of 108,890 bytes: read whole, right, status 0",
          r.returncode == 0 and not r.stderr and r.stdout.endswith(
              b"Check: your order is a topological order of this graph, and it is the one "
              b"printed above.\nWhich order: the depth-first one printed above, not Kahn's "
              b"(see --kahn).\n"),
          "status %d, stderr %r, end %r" % (r.returncode, r.stderr[-200:], r.stdout[-200:]))
    if windows:
        return

    # Files without end: refused at their first word, whatever memory is left. The limit keeps
    # a program that reads them whole from taking the machine's memory.
    limited = dict(preexec_fn=address_limited(1 << 30)) if address_limit else {}
    for option, path, what in (("--check", "/dev/zero", "answer for --check"),
                               ("--check-cycle", "/dev/zero", "cycle for --check-cycle"),
                               ("--check", "/dev/urandom", "answer for --check")):
        r = subprocess.run(program + ["%s=@%s" % (option, path)], input=SESSION,
                           capture_output=True, timeout=waiting.DEADLINE, **limited)
        # The first bytes of /dev/urandom may be digits or blanks: its message is not known.
        start = b"toposort: invalid %s in '%s': '" % (what.encode(), path.encode())
        check("%s=@%s is refused at once: status 2, nothing read" % (option, path),
              r.returncode == 2 and not r.stdout and r.stderr.startswith(start)
              and r.stderr.endswith(b"Try 'toposort --help' for more information.\n")
              and (path != "/dev/zero" or r.stderr.startswith(start + b"\\000" * 14 + b"...'")),
              "status %d, stderr %r" % (r.returncode, r.stderr[:300]))

    # Blanks past any answer's length: refused once that much is read.
    with tempfile.TemporaryDirectory() as folder:
        blanks = os.path.join(folder, "blanks.txt")
        with open(blanks, "wb") as f:
            for _ in range(129):
                f.write(b" " * (1 << 20))
        r = subprocess.run(program + ["--check=@" + blanks], input=SESSION, capture_output=True,
                           timeout=waiting.DEADLINE, **limited)
    check("--check=@FILE of 129 MiB of blanks: refused as longer than any answer, status 2",
          (r.returncode, r.stdout, r.stderr) == (
              2, b"", b"toposort: '%s' is longer than any answer for --check can be: more than "
                      b"134217728 bytes\nTry 'toposort --help' for more information.\n"
              % blanks.encode()),
          "status %d, stderr %r" % (r.returncode, r.stderr[:300]))


def output_cases(program, windows):
    with open("/dev/full", "wb") as full:
        r = run(program, stdout=full, stderr=subprocess.PIPE)
    check("stdout on /dev/full gives status 1 and one line on stderr",
          r.returncode == 1 and r.stderr == WRITE_ERROR, "%d %r" % (r.returncode, r.stderr))

    if not windows:
        # The picture's file fills up: named on stderr, status 1, the dialogue's output whole.
        normal = run(program, stdout=subprocess.PIPE).stdout
        r = run(program + ["--dot", "/dev/full"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The order's line is ended first, so that the message, on a terminal, is on its own.
        check("--dot /dev/full gives status 1, one line naming the file, the dialogue complete "
              "and its last line ended",
              (r.returncode, r.stderr, r.stdout) == (
                  1, b"toposort: cannot write '/dev/full': No space left on device\n",
                  normal + b"\n"),
              "%d %r %r" % (r.returncode, r.stderr, r.stdout[-40:]))
        # A failure to write wins over a wrong answer: 1, not 3.
        r = run(program + ["--check", "3 2 1 0", "--dot", "/dev/full"], stdout=subprocess.PIPE,
                stderr=subprocess.PIPE)
        check("a wrong --check answer and a --dot file that fills up: status 1",
              r.returncode == 1 and b"is not a topological order" in r.stdout
              and r.stderr.startswith(b"toposort: cannot write '/dev/full'"),
              "%d %r" % (r.returncode, r.stderr))

    r = subprocess.run("exec %s >&-" % shlex.join(program), shell=True, input=SESSION,
                       stderr=subprocess.PIPE, timeout=waiting.DEADLINE)
    check("closed stdout gives status 1 and one line on stderr",
          r.returncode == 1 and r.stderr == WRITE_ERROR, "%d %r" % (r.returncode, r.stderr))

    # A reader that has gone: SIGPIPE ends the run, or, where it is ignored, the failed write.
    big = b"2000\n" + b"".join(b"%d %d\n" % (i, i + 1) for i in range(1999)) + b"-1 -1\n"
    for ignore in (False, True):
        read_end, write_end = os.pipe()
        os.close(read_end)

        def setup(ignore=ignore):
            signal.signal(signal.SIGPIPE, signal.SIG_IGN if ignore else signal.SIG_DFL)

        r = subprocess.run(program, input=big, stdout=write_end, stderr=subprocess.PIPE,
                           preexec_fn=setup, timeout=waiting.DEADLINE)
        os.close(write_end)
        expected = (1, WRITE_ERROR) if ignore or windows else (-signal.SIGPIPE, b"")
        check("gone reader, SIGPIPE %s, ends promptly" % ("ignored" if ignore else "default"),
              (r.returncode, r.stderr) == expected, "%d %r" % (r.returncode, r.stderr))


def allocation_cases(program, limited, valgrind, jobs):
    """Each session with every allocation point made to fail in turn; with valgrind, each point
    once more under memcheck, which must find no error and no leak."""
    points, through = [], 0  # (what, command, input, allocations allowed) for memcheck
    folder = tempfile.mkdtemp()
    atexit.register(shutil.rmtree, folder, True)
    walk = os.path.join(folder, "walk.txt")
    with open(walk, "wb") as f:
        f.write(WALK)
    answer = os.path.join(folder, "answer.txt")
    with open(answer, "wb") as f:
        f.write(ANSWER)
    for what, args, data in ALLOCATION_SESSIONS:
        args = [walk if a == "@WALK@" else a.replace("@ANSWER@", answer) for a in args]
        # Memory that runs out while a file is read, before the dialogue, names the file.
        read_first = [a for a in args if a == walk] + [answer for a in args if "@" + answer in a]
        # The run that goes through ends with the status it has with memory to spare.
        command = [limited] + args
        usual = subprocess.run(program + args, input=data, capture_output=True,
                               timeout=waiting.DEADLINE)
        normal = usual.stdout
        limit, reached_end, failed = 0, False, False
        while not reached_end and limit < 10000:
            env = dict(os.environ, TOPOSORT_ALLOC_LIMIT=str(limit))
            r = subprocess.run(command, input=data, capture_output=True, env=env,
                               timeout=waiting.DEADLINE)
            if r.returncode == usual.returncode != 1:  # 3 for an answer that --check rejects
                reached_end = True
                check("%s: with %d allocations allowed it runs as usual" % (what, limit),
                      r.stdout == normal and not r.stderr)
            elif not ((out_of_memory_cleanly(r)
                       and normal.startswith(r.stdout[:-len(OUT_OF_MEMORY)]))
                      or (r.returncode == 1 and not r.stdout and read_first
                          and r.stderr == out_of_memory_reading(read_first[0]))):
                check("%s: allocation %d fails cleanly" % (what, limit), False,
                      "status %d, stderr %r, end of stdout %r" % (r.returncode, r.stderr[-300:],
                                                                   r.stdout[-200:]))
                failed = True
                break
            limit += 1
        check("%s: out of memory at each of %d allocations: the output so far, one line, "
              "status 1" % (what, limit - 1), reached_end and not failed)
        if reached_end:
            # The last one is the run that goes through.
            points += [(what, command, data, point) for point in range(limit)]
            through += 1
    if not valgrind or not points:
        return

    # The replaced operator new is the one under test, so memcheck must leave it in place.
    memcheck = [valgrind, "-q", "--error-exitcode=99", "--leak-check=full",
                "--show-leak-kinds=all", "--errors-for-leak-kinds=all",
                "--soname-synonyms=somalloc=nouserintercepts",
                "--suppressions=" + os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 "valgrind.supp")]

    def under_memcheck(point):
        what, command, data, allowed = point
        env = dict(os.environ, TOPOSORT_ALLOC_LIMIT=str(allowed))
        r = subprocess.run(memcheck + command, input=data, capture_output=True, env=env,
                           timeout=SLOW_DEADLINE)
        return point, r

    # memcheck's own findings give 99; 3 is the learning session's answer, rejected as usual.
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        bad = [(point, r) for point, r in pool.map(under_memcheck, points)
               if r.returncode not in (0, 1, 3)
               or re.sub(rb"toposort: out of memory reading '[^\n]*': the file is too large for "
                         rb"this machine\n", b"", r.stderr.replace(WRITE_ERROR, b""))]
    for (what, _, _, allowed), r in bad[:3]:
        print("memcheck, %s, allocation %d: status %d\n%s"
              % (what, allowed, r.returncode, r.stderr.decode("utf-8", "replace")[-3000:]))
    check("under memcheck, no error and no leak at each of %d failure points and in the runs "
          "that complete" % (len(points) - through), not bad,
          "%d runs failed" % len(bad))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--alloc-limit-program")
    parser.add_argument("--no-address-limit", action="store_true")
    parser.add_argument("--wrapper", default="", help="command put in front of the program")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--valgrind", help="also run each allocation point under memcheck")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                        help="memcheck runs at a time")
    args = parser.parse_args()
    program = shlex.split(args.wrapper) + [args.program]
    if not args.no_address_limit and not args.windows:
        address_space_cases(program)
    hostile_input_cases(program, args.windows)
    answer_file_cases(program, args.windows, not args.no_address_limit and not args.windows)
    output_cases(program, args.windows)
    if args.alloc_limit_program:
        allocation_cases(program, args.alloc_limit_program, args.valgrind, args.jobs)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
