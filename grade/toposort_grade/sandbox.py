"""How a student's program runs confined (Sandbox): inside bubblewrap where it works, with
resource limits in every case, in a fresh empty folder of its own, its memory in a cgroup where
one can be made. The limits are set by prlimit on the sandbox's command line, never in the kit's
own process: setting them between fork and exec (preexec_fn) can deadlock a child while other
threads start processes.
"""

import os
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile
import threading
import time

from .running import Stopped, WATCH_EVERY, at_stop, run, stopping

# Resource limits of every run of a case, and of a build (a compiler needs more).
RUN_LIMITS = {"as": 1 << 30, "nproc": 64, "nofile": 64, "core": 0}
BUILD_LIMITS = {"as": 4 << 30, "nproc": 256, "nofile": 1024, "core": 0, "cpu": 600,
                "fsize": 1 << 30}
# The memory of all of a run's processes together, where a cgroup bounds it; where none can,
# each process gets a share of it instead (the address space of each, times the processes).
RUN_MEMORY = 1 << 30
BUILD_MEMORY = 4 << 30
SHARED_PROCESSES = {"run": 8, "build": 8}
# The most a run may write in its scratch folder (its working folder, HOME and TMPDIR).
SCRATCH_SIZE = 64 << 20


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


# The unprivileged users that a root kit runs programs as: one for each run at a time, so that
# the process limit counts that run's processes alone, and a sweep of the user ends them all.
# Each kit takes a block of its own (by its process id), so that kits running at once share
# none; the first of the block builds.
FIRST_UID = 100000
UIDS_PER_KIT = 200
# The parts of the system a program may see (read-only); the rest of / is not there.
SYSTEM = ("usr", "bin", "sbin", "lib", "lib32", "lib64", "libx32", "etc")
# Where a package or `cmake --install` puts the reference and the kit, hidden from the
# programs wherever this kit itself came from.
INSTALLED = [prefix + path for prefix in ("/usr", "/usr/local")
             for path in ("/bin/toposort", "/bin/toposort-grade", "/share/toposort-grade")]


class Cgroup:
    """Memory cgroups for the runs, one each, under the kit's own: cgroup v1's memory
    controller, or v2's where its controller can be given to the kit's children. None of it
    where the kit may not make them (not root, or a container without them)."""

    def __init__(self):
        self.base = self.version = None
        if os.geteuid() != 0:
            return
        try:
            with open("/proc/self/cgroup") as f:
                lines = [line.rstrip("\n").split(":", 2) for line in f]
        except OSError:
            return
        for _, controllers, path in lines:
            if "memory" in controllers.split(","):
                self._try("/sys/fs/cgroup/memory" + path, 1)
                if self.base:
                    return
        for number, controllers, path in lines:
            if number == "0" and not controllers:
                self._try("/sys/fs/cgroup" + path, 2)

    def _try(self, parent, version):
        top = os.path.join(parent.rstrip("/"), "toposort-grade.%d" % os.getpid())
        try:
            if version == 2:
                try:
                    # Refused where the kit's own cgroup holds processes; then it may be on.
                    self._write(parent, "cgroup.subtree_control", "+memory")
                except OSError:
                    pass
            os.mkdir(top)
            if version == 2:
                with open(os.path.join(top, "cgroup.controllers")) as f:
                    if "memory" not in f.read().split():
                        raise OSError("no memory controller")
                self._write(top, "cgroup.subtree_control", "+memory")
        except OSError:
            self._remove(top)
            return
        self.base, self.version = top, version

    def make(self, name, limit):
        """The folder of a new cgroup limited to limit bytes, or None."""
        if self.base is None:
            return None
        path = os.path.join(self.base, name)
        try:
            os.mkdir(path)
            if self.version == 1:
                self._write(path, "memory.limit_in_bytes", limit)
                if os.path.exists(os.path.join(path, "memory.memsw.limit_in_bytes")):
                    self._write(path, "memory.memsw.limit_in_bytes", limit)
            else:
                self._write(path, "memory.max", limit)
                self._write(path, "memory.swap.max", 0)
        except OSError:
            self._remove(path)
            return None
        return path

    @staticmethod
    def _write(path, name, value):
        with open(os.path.join(path, name), "w") as f:
            f.write(str(value))

    def end(self, path):
        """Kills what is left in the cgroup and removes it, which waits until every process of
        it is gone (so its user is free for the next run); whether its limit was reached."""
        full = False
        try:
            if self.version == 1:
                for name in ("memory.failcnt", "memory.memsw.failcnt"):
                    if os.path.exists(os.path.join(path, name)):
                        with open(os.path.join(path, name)) as f:
                            full = full or int(f.read()) > 0
            else:
                with open(os.path.join(path, "memory.events")) as f:
                    full = any(line.split()[0] in ("max", "oom_kill") and int(line.split()[1])
                               for line in f if line.strip())
        except (OSError, ValueError, IndexError):
            pass
        self._remove(path)
        return full

    def _remove(self, path):
        for _ in range(50):
            try:
                with open(os.path.join(path, "cgroup.procs")) as f:
                    for pid in f.read().split():
                        try:
                            os.kill(int(pid), signal.SIGKILL)
                        except OSError:
                            pass
            except OSError:
                pass
            try:
                os.rmdir(path)
                return
            except FileNotFoundError:
                return
            except OSError:
                time.sleep(0.01)

    def kill_all(self):
        """Kills every process of every run's cgroup (an interrupt)."""
        if self.base is None:
            return
        for name in os.listdir(self.base):
            try:
                with open(os.path.join(self.base, name, "cgroup.procs")) as f:
                    pids = f.read().split()
            except OSError:
                continue
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except OSError:
                    pass

    def close(self):
        if self.base is not None:
            self._remove(self.base)


def pid_namespace_missing():
    """None when limits mode can give each run a process namespace of its own here (so that a
    program's `kill -9 -1` reaches its own processes alone), else why not."""
    try:
        done = subprocess.run(_unshare() + ["true"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=20)
    except (OSError, subprocess.TimeoutExpired) as e:
        return str(e)
    if done.returncode != 0:
        return done.stderr.decode("utf-8", "replace").strip().split("\n")[0]
    return None


def _unshare():
    # Root gets a mount namespace too, for its scratch folder's tmpfs (see _INIT).
    return ["unshare"] + (["--mount", "--propagation", "private"] if os.geteuid() == 0 else
                          ["--map-current-user"]) + ["--pid", "--fork", "--kill-child"]


# The first process of a run's process namespace: it starts the program and waits for it, and
# with it every process of the namespace ends. Its exit status tells a signal as 128 + it.
# As root it first makes the scratch folder ($0) a tmpfs of a capped size (and before that
# hides the grader's files, Sandbox._hiding).
_INIT = 'exec 3<&0; "$@" <&3 3<&- & exec 3<&-; wait $! 2>/dev/null'
_ROOT_INIT = ('mount -t tmpfs -o size=%d,mode=1777 toposort-scratch "$0" && cd "$0" || exit 125; '
              % SCRATCH_SIZE) + _INIT


def reachable_by_others(path):
    """Whether a user other than its owner can read (or run) path."""
    try:
        parent = os.path.dirname(path)
        while parent != "/":
            if not os.stat(parent).st_mode & 0o001:
                return False
            parent = os.path.dirname(parent)
        mode = os.stat(path).st_mode
    except OSError:
        return False
    return bool(mode & 0o005)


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
        # In limits mode a process namespace of each run's own, where the machine gives one.
        self.no_pid_namespace = pid_namespace_missing() if self.kind == "limits" else None
        self.cgroup = Cgroup()
        self.folder = tempfile.mkdtemp(prefix="toposort-grade.")
        os.chmod(self.folder, 0o711)
        self._free = []
        self.builder = FIRST_UID + os.getpid() % 20000 * UIDS_PER_KIT
        self._next = self.builder + 1
        self._lock = threading.Lock()
        self._runs = 0
        at_stop.append(self.cgroup.kill_all)
        if self.kind == "limits" and self.root:
            at_stop.append(self.sweep_users)

    def hides(self, path):
        """Whether a run's own mount namespace hides path (limits mode as root): all but the
        folders that hold the kit's own, where the runs' copies and scratch folders are."""
        path = os.path.realpath(path)
        return (self.kind == "limits" and self.root and not self.no_pid_namespace
                and not (self.folder + "/").startswith(path.rstrip("/") + "/"))

    def _hiding(self):
        """The commands that hide the grader's files in a run's mount namespace: an empty
        folder over each folder, /dev/null over each file."""
        words = []
        # The deepest first: a folder's empty tmpfs would leave nothing under it to mount on.
        for path in sorted(set(self.hidden), key=lambda p: -p.count("/")):
            if not self.hides(path):
                continue
            if os.path.isdir(path):
                words.append("mount -t tmpfs -o size=4k,mode=755 toposort-hidden %s"
                             % shlex.quote(path))
            elif os.path.exists(path):
                words.append("mount --bind /dev/null %s" % shlex.quote(path))
        return "".join(w + " || exit 125; " for w in words)

    def address_space(self, limits):
        """The address space each process of a run of these limits gets."""
        if self.cgroup.base:
            return limits.get("as", RUN_LIMITS["as"])
        return min(limits.get("as", RUN_LIMITS["as"]), RUN_MEMORY // SHARED_PROCESSES["run"])

    def describe(self):
        """The lines of the report's head that say how the programs are confined."""
        if self.kind == "bwrap":
            lines = ["sandbox: bubblewrap (system read-only, no network, own processes, home "
                     "and class hidden)" + (", as an unprivileged user" if self.root else "")]
        else:
            # What is missing follows on a line of its own (see toposort-grade's header).
            lines = ["sandbox: limits only" + (", as an unprivileged user" if self.root
                                               else "")]
        if self.cgroup.base:
            memory = ("memory: %d MiB for all of a run's processes together (a cgroup v%d)"
                      % (RUN_MEMORY >> 20, self.cgroup.version))
        else:
            memory = ("memory: %d MiB of address space for each of at most %d processes of "
                      "a run (%d MiB in all; no cgroup can be made here%s)"
                      % (RUN_MEMORY // SHARED_PROCESSES["run"] >> 20, SHARED_PROCESSES["run"],
                         RUN_MEMORY >> 20, "" if self.root else " but by root"))
        capped = self.kind == "bwrap" or self.root and not self.no_pid_namespace
        scratch = ("scratch folder: at most %d MiB (%s)" % (
            SCRATCH_SIZE >> 20, "a tmpfs of that size" if capped else
            "measured every %g s, the run stopped beyond it" % WATCH_EVERY))
        lines.append("  %s; %s" % (memory, scratch))
        if self.no_pid_namespace:
            lines.append("  no process namespace here (%s): a program's kill -9 -1 reaches "
                         "every process of %s" % (self.no_pid_namespace,
                                                  "its run's user" if self.root else
                                                  "the teacher's, the kit's too"))
        return lines

    def close(self):
        # Removed by one process: after an interrupt, while the workers wind down, each of
        # rmtree's many calls would wait its turn for the interpreter's lock. A worker that
        # looked at `stopping` just before the interrupt may still make its scratch folder while
        # rm runs, which leaves the top folder behind: so again, briefly, until it is gone.
        self.cgroup.close()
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

    def sweep_users(self):
        """Kills every process of the runs' users (an interrupt in limits mode as root)."""
        for _ in range(3):
            for pid in os.listdir("/proc"):
                try:
                    uid = os.stat("/proc/" + pid).st_uid if pid.isdigit() else -1
                    if self.builder <= uid < self.builder + UIDS_PER_KIT:
                        os.kill(int(pid), signal.SIGKILL)
                except OSError:
                    pass

    def snapshot(self, operand, name, program=None):
        """A copy of a program's folder (of the program alone when the operand names it) that
        the program may read and not change: the teacher's folder stays out of its reach, and a
        root kit's unprivileged user can read it. Nothing is followed: a link is copied as a
        link if it stays inside the copy, else left out. Returns the copy and [(path, why)] of
        what was left out."""
        copy = tempfile.mkdtemp(prefix="program.", dir=self.folder)
        os.chmod(copy, 0o755)
        target = os.path.join(copy, name)
        if program is not None:
            # The teacher named this file: it alone is copied, whatever it is a link to.
            os.mkdir(target, 0o700)
            left = []
            try:
                if os.path.isfile(program):
                    _copy_file(program, os.path.join(target, os.path.basename(program)),
                               follow=True)
            except OSError as e:
                left.append((os.path.basename(program), e.strerror or str(e)))
        else:
            left = copy_tree(operand, target, None if not self.root else
                             _owner(operand))
        self.seal(target)
        return target, left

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
        args.append("--")
        if "stack" in limits:
            # Where addresses are random the stack's start moves by up to 8 KiB of a few KiB
            # allowed, so that one run of a search fits and the next doesn't: fixed, the same
            # stack holds the same depth every time.
            args += ["setarch", "-R", "--"]
        return args

    def run(self, command, data, timeout, output_limit, folder, limits=None, writable=False,
            ignore_output_limit=False, extra_env=None):
        """running.run of command (a program inside folder, a snapshot) confined, in a scratch
        folder of its own; a build (writable) runs in folder itself."""
        if stopping.is_set():
            raise Stopped()
        limits = dict(RUN_LIMITS if limits is None else limits)
        limits.setdefault("fsize", output_limit + 1)
        with self._lock:
            self._runs += 1
            number = self._runs
        memory = BUILD_MEMORY if writable else RUN_MEMORY
        group = self.cgroup.make("run-%d" % number, memory)
        if group is None:
            # No cgroup: each process a share of the run's memory.
            shared = SHARED_PROCESSES["build" if writable else "run"]
            if "as" in limits:
                limits["as"] = min(limits["as"], memory // shared)
            limits["nproc"] = min(limits.get("nproc", shared), shared)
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
        watch = None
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
            if not self.no_pid_namespace:
                full = _unshare() + ["--", "sh", "-c",
                                     self._hiding() + _ROOT_INIT if self.root else _INIT,
                                     scratch] + full
            if not writable and (self.no_pid_namespace or not self.root):
                def watch():
                    if _size(scratch) > SCRATCH_SIZE:
                        return "more than %d MiB written in its folder (the scratch limit)" % (
                            SCRATCH_SIZE >> 20)
                    return None
        if group is not None:
            # Every process of the run, and all it starts, in the run's cgroup.
            full = ["sh", "-c", 'echo $$ > "$0" && exec "$@"',
                    os.path.join(group, "cgroup.procs")] + full
        try:
            outcome = run(full, data, timeout, output_limit, cwd=folder if writable else scratch,
                          env=env_outside, ignore_output_limit=ignore_output_limit,
                          signalled=self.kind == "bwrap" or not self.no_pid_namespace,
                          orphans=self.kind == "limits" and bool(self.no_pid_namespace),
                          watch=watch)
        finally:
            if uid is not None and self.kind == "limits" and not writable:
                # Without a process namespace, whatever it left running ends with its user.
                subprocess.run(["setpriv", "--reuid=%d" % uid, "--regid=%d" % uid,
                                "--clear-groups", "kill", "-KILL", "-1"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            full_memory = group is not None and self.cgroup.end(group)
            if uid is not None and not writable:
                self._release(uid)
            shutil.rmtree(scratch, ignore_errors=True)
        if full_memory:
            outcome.memory_full = memory
        return outcome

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
        # The scratch folder in memory, of a size capped, and open to the run's user.
        args += ["--bind" if writable else "--ro-bind", folder, folder,
                 "--size", str(SCRATCH_SIZE), "--perms", "1777", "--tmpfs", scratch]
        return args


def _owner(path):
    try:
        return os.stat(path).st_uid
    except OSError:
        return None


def _copy_file(source, target, follow=False):
    """Copies a regular file's bytes, never through a link unless follow; executable stays
    executable."""
    flags = os.O_RDONLY | (0 if follow else os.O_NOFOLLOW)
    fd = os.open(source, flags)
    try:
        mode = os.fstat(fd).st_mode
        with open(fd, "rb", closefd=False) as f, open(
                os.open(target, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600 | (mode & 0o100)),
                "wb") as out:
            shutil.copyfileobj(f, out, 1 << 20)
    finally:
        os.close(fd)


def copy_tree(source, target, owner=None):
    """Copies the folder source to target without following a link: a link whose path ends
    inside the copy is copied as a link, any other is left out; so is a file with a name
    outside the folder (a hard link), or, for a root kit, one that the folder's owner could
    not read. Pipes, devices and .git are no program's files. [(path, why)] of those left
    out."""
    left, links, inodes = [], [], {}
    folders = [("", source)]
    while folders:
        relative, path = folders.pop()
        os.mkdir(os.path.join(target, relative), 0o700)
        with os.scandir(path) as entries:
            found = sorted(entries, key=lambda e: e.name)
        for entry in found:
            name = os.path.join(relative, entry.name)
            if entry.name == ".git":
                continue
            try:
                st = entry.stat(follow_symlinks=False)
            except OSError:
                continue
            if stat.S_ISLNK(st.st_mode):
                links.append((name, os.readlink(entry.path)))
            elif stat.S_ISDIR(st.st_mode):
                folders.append((name, entry.path))
            elif stat.S_ISREG(st.st_mode):
                if owner is not None and not (st.st_mode & 0o004 or (
                        st.st_uid == owner and st.st_mode & 0o400)):
                    left.append((name, "a file that the folder's owner can't read"))
                    continue
                _copy_file(entry.path, os.path.join(target, name))
                inodes.setdefault((st.st_dev, st.st_ino), (st.st_nlink, []))[1].append(name)
    for count, names in inodes.values():
        if count > len(names):
            for name in names:
                os.unlink(os.path.join(target, name))
                left.append((name, "a hard link to a file outside the folder"))
    for name, to in links:
        os.symlink(to, os.path.join(target, name))
    # A link may lead out through others: each is followed in the copy until none does.
    top = os.path.realpath(target)
    changed = True
    while changed:
        changed = False
        for name, to in list(links):
            real = os.path.realpath(os.path.join(target, name))
            if real != top and not real.startswith(top + os.sep):
                os.unlink(os.path.join(target, name))
                links.remove((name, to))
                left.append((name, "a link out of the folder, to %s" % to))
                changed = True
    return sorted(left)


def _size(folder):
    """The bytes of the files in folder, however deep, its links not followed."""
    total = 0
    folders = [folder]
    while folders:
        try:
            with os.scandir(folders.pop()) as entries:
                for entry in entries:
                    try:
                        if entry.is_dir(follow_symlinks=False):
                            folders.append(entry.path)
                        else:
                            total += entry.stat(follow_symlinks=False).st_blocks * 512
                    except OSError:
                        pass
        except OSError:
            pass
    return total


def _processes_of(uid):
    count = 0
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and os.stat("/proc/" + pid).st_uid == uid:
                count += 1
        except OSError:
            pass
    return count
