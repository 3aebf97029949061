"""One run of a program on one session, as a grader runs it: the input is a file on standard
input (exactly `PROGRAM < FILE`), standard output and standard error go to files, and the run
is stopped by a time limit or an output limit; and every process the kit started ended on an
interrupt. A student's program runs confined: see sandbox.py.
"""

import os
import select
import signal
import subprocess
import tempfile
import threading
import time

# Every process the kit has started and not yet reaped, so that an interrupt ends them all.
_live = set()
_live_lock = threading.Lock()
stopping = threading.Event()


class Stopped(Exception):
    """The grading was interrupted; nothing more is started."""


def signal_name(number):
    try:
        return "signal %d (%s)" % (number, signal.Signals(number).name)
    except ValueError:
        return "signal %d" % number


class Outcome:
    def __init__(self):
        self.status = None  # exit status, when the run ended by itself with one
        self.signal = None  # the signal that ended it
        self.out = b""
        self.err = b""
        self.hang = None  # why it was stopped as a hang
        self.over_limit = False  # stopped for writing more than the output limit
        self.cannot_start = None  # why the program could not be started at all
        self.stopped = None  # why else it was stopped (its folder grew past its cap)
        self.seconds = 0.0
        self.memory_full = None  # the memory of the run's cgroup, when it was all taken


def _kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def stop_all():
    """Ends every process the kit started (a sandbox ends with everything inside it), and
    every orphan of theirs that it adopted."""
    stopping.set()
    with _live_lock:
        procs = list(_live)
    for proc in procs:
        _kill_group(proc.pid)
    # A child of a run killed just now comes to the kit a moment later.
    for _ in range(3):
        sweep_orphans()
        time.sleep(0.01)
    for end in at_stop:
        end()


# What else ends a run's processes on an interrupt (the sweep of a run's user).
at_stop = []


def become_subreaper():
    """Makes the kit the parent of every orphan of the processes it starts (a `setsid` child
    whose parent ended), so that sweep_orphans finds and ends them in every mode."""
    try:
        import ctypes
        libc = ctypes.CDLL(None, use_errno=True)
        PR_SET_CHILD_SUBREAPER = 36
        return libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0
    except (OSError, AttributeError):
        return False


def sweep_orphans():
    """Kills and reaps the kit's children that it did not start itself: orphans of the runs,
    adopted as their subreaper. The kit's own helpers share its session; the runs it started
    are in _live."""
    me, session = os.getpid(), os.getsid(0)
    with _live_lock:
        ours = {proc.pid for proc in _live}
        for pid in os.listdir("/proc"):
            if not pid.isdigit() or int(pid) in ours:
                continue
            try:
                with open("/proc/%s/stat" % pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            # Fields after the name: state, parent, group, session.
            if int(fields[1]) != me or int(fields[3]) == session:
                continue
            try:
                os.kill(int(pid), signal.SIGKILL)
                os.waitpid(int(pid), 0)
            except OSError:
                pass


def start(command, **popen):
    """Popen in a session of its own, known to stop_all."""
    if stopping.is_set():
        raise Stopped()
    # Under the lock: a sweep (see sweep_orphans) never sees a run between its start and here.
    with _live_lock:
        proc = subprocess.Popen(command, start_new_session=True, **popen)
        _live.add(proc)
    if stopping.is_set():
        _kill_group(proc.pid)
    return proc


def reap(proc, orphans=False):
    # Whatever the program left behind in its group goes with it, and with orphans any orphan
    # of it (a scan of every process: only where no namespace ends them).
    _kill_group(proc.pid)
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    with _live_lock:
        _live.discard(proc)
    if orphans:
        sweep_orphans()


# How often a run's scratch folder is measured where no tmpfs caps it.
WATCH_EVERY = 0.05

# What the launchers print when the program itself can't be executed.
_EXEC_FAILED = (b"bwrap: execvp ", b"prlimit: failed to execute ", b"setarch: failed to execute ",
                b"setpriv: failed to execute ")


def run(command, data, timeout, output_limit, cwd=None, env=None, ignore_output_limit=False,
        signalled=False, orphans=False, watch=None):
    outcome = Outcome()
    with tempfile.TemporaryFile() as inp, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        inp.write(data)
        inp.seek(0)
        start_time = time.monotonic()
        try:
            proc = start(command, stdin=inp, stdout=out, stderr=err, cwd=cwd, env=env)
        except OSError as e:
            outcome.cannot_start = e.strerror or str(e)
            return outcome
        try:
            ended = os.pidfd_open(proc.pid)
        except (AttributeError, OSError):
            ended = None
        pause = 0.001
        watched = start_time
        try:
            while True:
                if ended is not None:
                    select.select([ended], [], [], pause)
                else:
                    time.sleep(pause)
                if proc.poll() is not None:
                    break
                if stopping.is_set():
                    raise Stopped()
                if not ignore_output_limit and os.fstat(out.fileno()).st_size > output_limit:
                    outcome.over_limit = True
                    break
                if time.monotonic() - start_time > timeout:
                    outcome.hang = "no end within %g s (the time limit)" % timeout
                    break
                if watch is not None and time.monotonic() - watched > WATCH_EVERY:
                    watched = time.monotonic()
                    outcome.stopped = watch()
                    if outcome.stopped:
                        break
                pause = min(2 * pause, 0.02)
        finally:
            if ended is not None:
                os.close(ended)
            reap(proc, orphans)
        outcome.seconds = time.monotonic() - start_time
        if stopping.is_set():
            raise Stopped()
        if not outcome.hang and not outcome.over_limit and not outcome.stopped:
            if proc.returncode < 0:
                outcome.signal = -proc.returncode
            elif signalled and 128 < proc.returncode < 128 + signal.NSIG:
                # bubblewrap's own first process tells a program's signal as 128 + it.
                outcome.signal = proc.returncode - 128
            else:
                outcome.status = proc.returncode
        out.seek(0)
        outcome.out = out.read(output_limit + 1)
        if not ignore_output_limit and (len(outcome.out) > output_limit
                                        or outcome.signal == signal.SIGXFSZ):
            outcome.over_limit, outcome.signal = True, None
        err.seek(0)
        outcome.err = err.read(1 << 16)
        if outcome.status in (1, 126, 127) and outcome.err.startswith(_EXEC_FAILED):
            outcome.cannot_start = outcome.err.split(b"\n")[0].decode("utf-8", "replace")
    return outcome
