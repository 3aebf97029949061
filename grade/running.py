"""One run of a program on one session, as a grader runs it: the input is a file on standard
input (exactly `PROGRAM < FILE`), standard output and standard error go to files, and the run
is stopped by a time limit or an output limit.

A run that would never end is mostly told apart without waiting for the time limit. Its input
and output are files, so no read or write of the dialogue can block: a program whose processes
all sleep, using no processor time, can only be waiting for something that won't come (a timer
of its own, a child that sleeps too), and after a short while it is stopped as a hang. A
program that spins instead is stopped by the time limit.
"""

import os
import resource
import select
import signal
import subprocess
import tempfile
import time

# How long a run must be asleep as a whole before it counts as a hang, and how old it must be
# before that is looked at: every correct run of these sessions ends in milliseconds.
ASLEEP_FOR = 0.3
LOOK_AFTER = 0.2


class Outcome:
    def __init__(self):
        self.status = None  # exit status, when the run ended by itself with one
        self.signal = None  # the signal that ended it
        self.out = b""
        self.err = b""
        self.hang = None  # why it was stopped as a hang
        self.over_limit = False  # stopped for writing more than the output limit
        self.seconds = 0.0


def _tasks(pid):
    """[(state, cpu ticks, [child pids])] of every thread of pid, or None when /proc can't say."""
    found = []
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rpartition(")")[2].split()
            with open("/proc/%d/task/%s/children" % (pid, tid)) as f:
                children = [int(c) for c in f.read().split()]
            found.append((fields[0], int(fields[11]) + int(fields[12]), children))
    except (OSError, ValueError, IndexError):
        return None
    return found


def asleep(pid):
    """(whether every thread of pid and of its descendants sleeps, their processor ticks), or
    None when this system can't tell."""
    pending, ticks, sleeping = [pid], 0, True
    seen = set()
    while pending:
        p = pending.pop()
        if p in seen:
            continue
        seen.add(p)
        tasks = _tasks(p)
        if tasks is None:
            return None
        for state, cpu, children in tasks:
            # Running (R) or in the disk's wait (D) is progress; S, stopped and zombie are not.
            sleeping = sleeping and state in ("S", "T", "t", "Z", "X", "I")
            ticks += cpu
            pending += children
    return sleeping, ticks


def _kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def run(command, data, timeout, output_limit, cwd=None):
    outcome = Outcome()
    with tempfile.TemporaryFile() as inp, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        inp.write(data)
        inp.seek(0)
        start = time.monotonic()
        # A session of its own: the whole group is stopped, a wrapper script's children too.
        proc = subprocess.Popen(command, stdin=inp, stdout=out, stderr=err, cwd=cwd,
                                start_new_session=True)
        try:
            # Beyond the limit a write fails with SIGXFSZ, so that even a program that writes
            # faster than it is watched can't fill the disk; children inherit the limit.
            resource.prlimit(proc.pid, resource.RLIMIT_FSIZE, (output_limit + 1,) * 2)
        except (OSError, ValueError):
            pass
        try:
            ended = os.pidfd_open(proc.pid)
        except (AttributeError, OSError):
            ended = None
        pause, still_since, still_ticks = 0.001, None, None
        try:
            while True:
                if ended is not None:
                    select.select([ended], [], [], pause)
                else:
                    time.sleep(pause)
                if proc.poll() is not None:
                    break
                now = time.monotonic()
                if os.fstat(out.fileno()).st_size > output_limit:
                    outcome.over_limit = True
                elif now - start > timeout:
                    outcome.hang = "no end within %g s" % timeout
                elif now - start > LOOK_AFTER:
                    state = asleep(proc.pid)
                    if state is not None and state[0]:
                        if still_since is None or state[1] != still_ticks:
                            still_since, still_ticks = now, state[1]
                        elif now - still_since >= ASLEEP_FOR:
                            outcome.hang = ("asleep with nothing to wait for (its input and "
                                            "output are files)")
                    else:
                        still_since = None
                if outcome.over_limit or outcome.hang:
                    _kill_group(proc.pid)
                    proc.wait()
                    break
                pause = min(2 * pause, 0.05)
        finally:
            if ended is not None:
                os.close(ended)
            # Whatever the program left behind goes with it.
            _kill_group(proc.pid)
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        outcome.seconds = time.monotonic() - start
        if not outcome.hang and not outcome.over_limit:
            if proc.returncode < 0:
                outcome.signal = -proc.returncode
            else:
                outcome.status = proc.returncode
        out.seek(0)
        outcome.out = out.read(output_limit + 1)
        if len(outcome.out) > output_limit or outcome.signal == signal.SIGXFSZ:
            outcome.over_limit, outcome.signal = True, None
        err.seek(0)
        outcome.err = err.read(1 << 16)
    return outcome
