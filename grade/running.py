"""One run of a program on one session, as a grader runs it: the input is a file on standard
input (exactly `PROGRAM < FILE`), standard output and standard error go to files, and the run
is stopped by a time limit or an output limit.

A student's program runs confined (see Sandbox): inside bubblewrap where it works, with
resource limits in every case, in a fresh empty folder of its own. The limits are set by
prlimit on the sandbox's command line, never in the kit's own process: setting them between
fork and exec (preexec_fn) can deadlock a child while other threads start processes.
"""

import os
import select
import shutil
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


class Outcome:
    def __init__(self):
        self.status = None  # exit status, when the run ended by itself with one
        self.signal = None  # the signal that ended it
        self.out = b""
        self.err = b""
        self.hang = None  # why it was stopped as a hang
        self.over_limit = False  # stopped for writing more than the output limit
        self.cannot_start = None  # why the program could not be started at all
        self.seconds = 0.0


def _kill_group(pgid):
    try:
        os.killpg(pgid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def stop_all():
    """Ends every process the kit started (a sandbox ends with everything inside it)."""
    stopping.set()
    with _live_lock:
        procs = list(_live)
    for proc in procs:
        _kill_group(proc.pid)


def start(command, **popen):
    """Popen in a session of its own, known to stop_all."""
    if stopping.is_set():
        raise Stopped()
    proc = subprocess.Popen(command, start_new_session=True, **popen)
    with _live_lock:
        _live.add(proc)
    if stopping.is_set():
        _kill_group(proc.pid)
    return proc


def reap(proc):
    # Whatever the program left behind in its group goes with it.
    _kill_group(proc.pid)
    if proc.poll() is None:
        proc.kill()
    proc.wait()
    with _live_lock:
        _live.discard(proc)


# What the launchers print when the program itself can't be executed.
_EXEC_FAILED = (b"bwrap: execvp ", b"prlimit: failed to execute ", b"setpriv: failed to execute ")


def run(command, data, timeout, output_limit, cwd=None, env=None, ignore_output_limit=False,
        signalled=False):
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
                pause = min(2 * pause, 0.02)
        finally:
            if ended is not None:
                os.close(ended)
            reap(proc)
        outcome.seconds = time.monotonic() - start_time
        if stopping.is_set():
            raise Stopped()
        if not outcome.hang and not outcome.over_limit:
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


# Resource limits of every run of a case, and of a build (a compiler needs more).
RUN_LIMITS = {"as": 1 << 30, "nproc": 64, "nofile": 64, "core": 0}


def built_with_address_sanitizer(path):
    """Whether path is a program built with AddressSanitizer. Its shadow memory reserves
    terabytes of address space at start, so no limit on the address space lets it run: its
    memory is bounded by the sanitizer's own limit on its resident size instead."""
    try:
        with open(path, "rb") as f:
            return f.read(4) == b"\x7fELF" and b"__asan_init" in f.read()
    except OSError:
        return False


def address_sanitizer_limits(limits):
    """limits for a program built with AddressSanitizer, and the environment that bounds its
    memory as the address-space limit bounds the others'."""
    limits = dict(limits)
    size = limits.pop("as", RUN_LIMITS["as"])
    return limits, {"ASAN_OPTIONS": "hard_rss_limit_mb=%d:allocator_may_return_null=1"
                    % (size >> 20)}
BUILD_LIMITS = {"as": 4 << 30, "nproc": 256, "nofile": 1024, "core": 0, "cpu": 600,
                "fsize": 1 << 30}
# The unprivileged users that a root kit runs programs as: one for each run at a time, so that
# the process limit counts that run's processes alone, and a sweep of the user ends them all.
# Each kit takes a block of its own (by its process id), so that kits running at once share
# none; the first of the block builds.
FIRST_UID = 100000
UIDS_PER_KIT = 200
# The parts of the system a program may see (read-only); the rest of / is not there.
SYSTEM = ("usr", "bin", "sbin", "lib", "lib32", "lib64", "libx32", "etc")


def bwrap_missing():
    """None when bubblewrap confines a program here, else what is missing and how to get it."""
    path = shutil.which("bwrap")
    if path is None:
        return "bubblewrap is not installed (apt-get install bubblewrap)"
    try:
        done = subprocess.run([path, "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
                               "--unshare-pid", "--unshare-net", "--die-with-parent"]
                              + ([] if os.geteuid() == 0 else ["--unshare-user"]) + ["true"],
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return "bubblewrap does not run here (%s)" % e
    if done.returncode != 0:
        return "bubblewrap does not work here: %s" % done.stderr.decode(
            "utf-8", "replace").strip().split("\n")[0]
    return None


class Sandbox:
    """How a student's command is confined: "bwrap" or "limits"; hidden lists the paths the
    program must not see (the kit's files, the reference, the class's folders)."""

    def __init__(self, choice, hidden):
        self.missing = None
        if choice == "limits":
            self.kind = "limits"
        else:
            self.missing = bwrap_missing()
            self.kind = "bwrap" if self.missing is None else "limits"
        self.hidden = [os.path.realpath(p) for p in hidden]
        self.root = os.geteuid() == 0
        self.folder = tempfile.mkdtemp(prefix="toposort-grade.")
        os.chmod(self.folder, 0o711)
        self._free = []
        self.builder = FIRST_UID + os.getpid() % 20000 * UIDS_PER_KIT
        self._next = self.builder + 1
        self._lock = threading.Lock()

    def describe(self):
        if self.kind == "bwrap":
            return ("sandbox: bubblewrap (system read-only, no network, own processes, home and "
                    "class hidden)" + (", as an unprivileged user" if self.root else ""))
        # What is missing follows on a line of its own (see toposort-grade's header).
        return "sandbox: limits only" + (", as an unprivileged user" if self.root else "")

    def close(self):
        # Removed by one process: after an interrupt, while the workers wind down, each of
        # rmtree's many calls would wait its turn for the interpreter's lock. A worker that
        # looked at `stopping` just before the interrupt may still make its scratch folder while
        # rm runs, which leaves the top folder behind: so again, briefly, until it is gone.
        deadline = time.monotonic() + 1
        while True:
            try:
                subprocess.run(["rm", "-rf", "--", self.folder], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            except OSError:
                pass
            if not os.path.exists(self.folder) or time.monotonic() > deadline:
                break
            time.sleep(0.02)
        shutil.rmtree(self.folder, ignore_errors=True)

    def _uid(self):
        with self._lock:
            if self._free:
                return self._free.pop()
            self._next += 1
            return self._next - 1

    def _release(self, uid):
        with self._lock:
            self._free.append(uid)

    def snapshot(self, folder, name):
        """A copy of a program's folder that the program may read and not change: the teacher's
        folder stays out of its reach, and a root kit's unprivileged user can read it."""
        copy = tempfile.mkdtemp(prefix="program.", dir=self.folder)
        os.chmod(copy, 0o755)
        target = os.path.join(copy, name)
        def left_out(top, names):
            # A pipe or a device would hang or fail the copy; .git is no program's file.
            return [n for n in names if n == ".git" or not (
                os.path.isdir(os.path.join(top, n)) or os.path.isfile(os.path.join(top, n)))]

        shutil.copytree(folder, target, symlinks=False, ignore_dangling_symlinks=True,
                        ignore=left_out)
        self.seal(target)
        return target

    def seal(self, path, builder=False):
        """Makes a snapshot readable by every run and writable by none (by the build's user
        alone while it builds)."""
        owner = (self.builder if builder else 0) if self.root else None
        for top, dirs, files in os.walk(path):
            for name in [top] + [os.path.join(top, f) for f in dirs + files]:
                if os.path.islink(name):
                    continue
                if owner is not None:
                    os.chown(name, owner, owner)
                mode = os.stat(name).st_mode
                executable = os.path.isdir(name) or mode & 0o100
                os.chmod(name, (0o755 if executable else 0o644) if builder or not self.root
                         else (0o555 if executable else 0o444))

    def _prlimit(self, limits, timeout):
        cpu = limits.get("cpu", int(timeout) + 2)
        args = ["prlimit", "--cpu=%d" % cpu, "--core=0"]
        for name in ("as", "nproc", "nofile", "fsize", "stack"):
            if name in limits:
                value = limits[name]
                if name == "nproc" and not self.root and self.kind == "limits":
                    # Counted over all the teacher's processes: room for those there are.
                    value += _processes_of(os.geteuid())
                args.append("--%s=%d" % (name, value))
        return args + ["--"]

    def run(self, command, data, timeout, output_limit, folder, limits=None, writable=False,
            ignore_output_limit=False, extra_env=None):
        """running.run of command (a program inside folder, a snapshot) confined, in a scratch
        folder of its own; a build (writable) runs in folder itself."""
        if stopping.is_set():
            raise Stopped()
        limits = dict(RUN_LIMITS if limits is None else limits)
        limits.setdefault("fsize", output_limit + 1)
        uid = self.builder if writable else self._uid() if self.root else None
        scratch = tempfile.mkdtemp(prefix="scratch.", dir=self.folder)
        if uid is not None:
            os.chown(scratch, uid, uid)
            # The sandbox enters it before it becomes that user, with no capabilities left.
            os.chmod(scratch, 0o711)
        env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": scratch, "TMPDIR": scratch,
               "LANG": "C.UTF-8"}
        env.update(extra_env or {})
        inner = self._prlimit(limits, timeout)
        if uid is not None:
            inner += ["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid, "--clear-groups",
                      "--no-new-privs", "--"]
        elif self.kind == "limits":
            inner += ["setpriv", "--no-new-privs", "--"]
        if self.kind == "bwrap":
            full = ["bwrap"] + self._mounts(folder, scratch, writable)
            for name, value in env.items():
                full += ["--setenv", name, value]
            full += ["--chdir", folder if writable else scratch, "--unshare-ipc", "--unshare-pid", "--unshare-net",
                     "--unshare-uts", "--unshare-cgroup-try", "--die-with-parent",
                     "--new-session"]
            if not self.root:
                # Root needs none: it becomes the run's own user inside (setpriv), which drops
                # every capability and makes the process limit count that run alone.
                full += ["--unshare-user"]
            full += ["--"] + inner + command
            env_outside = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        else:
            full, env_outside = inner + command, env
        try:
            return run(full, data, timeout, output_limit, cwd=folder if writable else scratch,
                       env=env_outside,
                       ignore_output_limit=ignore_output_limit, signalled=self.kind == "bwrap")
        finally:
            if uid is not None and self.kind == "limits" and not writable:
                # Without a process namespace, whatever it left running ends with its user.
                subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                                "--clear-groups", "kill", "-KILL", "-1"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if uid is not None and not writable:
                self._release(uid)
            shutil.rmtree(scratch, ignore_errors=True)

    def _mounts(self, folder, scratch, writable):
        args = []
        for name in SYSTEM:
            path = "/" + name
            if os.path.islink(path):
                args += ["--symlink", os.readlink(path), path]
            elif os.path.isdir(path):
                args += ["--ro-bind", path, path]
        args += ["--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"]
        for path in self.hidden:
            # Only what lies in the system's folders is there to hide; the rest is not mounted.
            if any(path == "/" + n or path.startswith("/" + n + "/") for n in SYSTEM):
                if os.path.isdir(path):
                    args += ["--tmpfs", path]
                elif os.path.exists(path):
                    args += ["--ro-bind", "/dev/null", path]
        # The folders above the two it sees, open to its user (bubblewrap makes them 0700).
        above = []
        for path in (folder, scratch):
            parent = os.path.dirname(path)
            while parent not in ("/", "/tmp") and parent not in above:
                above.insert(0, parent)
                parent = os.path.dirname(parent)
        for parent in sorted(set(above), key=len):
            args += ["--perms", "0755", "--dir", parent]
        args += ["--bind" if writable else "--ro-bind", folder, folder, "--bind", scratch,
                 scratch]
        return args


def _processes_of(uid):
    count = 0
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.stat("/proc/" + pid).st_uid == uid:
                count += 1
        except OSError:
            pass
    return count
