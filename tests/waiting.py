"""Runs of the program whose verdict doesn't depend on how busy the machine is.

A run that is merely slow must pass on a loaded machine, and a run that would wait for ever must
fail, and soon. So no run here has a short deadline. A run that sits in a read of its standard
input after every byte of its input has been taken, with the pipe still open, is waiting for
input that will never come: Linux says so at once (/proc/PID/syscall), and that is a failure
whatever the load. For anything else (a loop, say) there is DEADLINE, far beyond any run of
these tests on any machine; the sweeps stop after a few runs that reach it, so a broken build
still fails within minutes.
"""

import fcntl
import os
import platform
import select
import struct
import subprocess
import tempfile
import termios
import time

DEADLINE = 30.0

# The number of read(2) where the kernel shows a sleeping task's system call.
_READ = {"x86_64": 0, "aarch64": 63, "riscv64": 63, "loongarch64": 63, "i686": 3, "armv7l": 3}


def in_read_of_stdin(pid):
    """Whether the process sleeps in a read of its standard input: True or False, or None where
    this system can't tell."""
    number = _READ.get(platform.machine())
    if number is None:
        return None
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return None
    # "running"; "-1 SP PC" outside any call; else the call's number, its arguments, SP and PC.
    return len(fields) > 2 and fields[0] == str(number) and int(fields[1], 16) == 0


def unread(fd):
    """The bytes that wait in the pipe of which fd is either end."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def wait(proc, input_pipe=None, deadline=DEADLINE):
    """Waits for proc to end and returns None, or kills it and says why it didn't end. With
    input_pipe, the write end of its standard input, which the caller holds open and writes no
    more to: once that pipe is empty, a read of standard input can only wait for ever. What the
    run writes to a standard error pipe is gathered meanwhile, in proc.gathered_err."""
    start = time.monotonic()
    try:
        ended = [os.pidfd_open(proc.pid)]
    except (AttributeError, OSError):
        ended = []
    err = [proc.stderr] if proc.stderr is not None else []
    proc.gathered_err = b""
    pause = 0.001
    try:
        while True:
            if ended or err:
                ready = select.select(ended + err, [], [], pause)[0]
            else:
                time.sleep(pause)
                ready = []
            if err and proc.stderr in ready:
                chunk = os.read(proc.stderr.fileno(), 65536)
                proc.gathered_err += chunk
                # Enough to tell what went wrong; a run that writes on blocks, up to the deadline.
                if not chunk or len(proc.gathered_err) > 1 << 20:
                    err = []
            if proc.poll() is not None:
                if err:
                    proc.gathered_err += proc.stderr.read(1 << 20)
                return None
            # The pipe first: empty then, it stays empty, so a read seen after is a wait.
            if input_pipe is not None and unread(input_pipe) == 0 and in_read_of_stdin(proc.pid):
                why = "waits for input that can't come"
            elif time.monotonic() - start > deadline:
                why = "no end within %g s" % deadline
            else:
                pause = min(2 * pause, 0.1)
                continue
            proc.kill()
            proc.wait()
            return why
    finally:
        for fd in ended:
            os.close(fd)


class Run:
    def __init__(self, status, out, err, why):
        self.status, self.out, self.err, self.why = status, out, err, why


def run(command, data, hold_input_open=False, stdout=None, preexec_fn=None, deadline=DEADLINE):
    """Runs command with data in a pipe on its standard input, closed after them or, with
    hold_input_open, held open as a terminal would be, so that the run could wait for more.
    Standard output goes to stdout as Popen takes it, or by default to a temporary file that is
    read back. Returns a Run: status, out, err, and why, which
    is None when the run ended, or else what wait() said."""
    if len(data) > 65536:
        raise ValueError("the input must fit in a pipe's buffer: it is written before the start")
    read_end, write_end = os.pipe()
    try:
        os.write(write_end, data)
        if not hold_input_open:
            os.close(write_end)
            write_end = None
        # Standard error is a pipe: a file would count against the limits some callers set.
        with tempfile.TemporaryFile() as out:
            try:
                proc = subprocess.Popen(command, stdin=read_end, stderr=subprocess.PIPE,
                                        stdout=out if stdout is None else stdout,
                                        preexec_fn=preexec_fn)
            finally:
                os.close(read_end)
            with proc:
                why = wait(proc, write_end, deadline)
            out.seek(0)
            return Run(proc.returncode, out.read() if stdout is None else None, proc.gathered_err,
                       why)
    finally:
        if write_end is not None:
            os.close(write_end)


def run_started(command, data, expected, wrapped, again, **options):
    """subprocess.run(command, input=data, capture_output=True, **options), run once more when,
    under a wrapper, the first run ended with a status other than `expected` having written
    nothing at all. Every failing run of the program says why, on one stream or the other, and
    it writes its greeting before anything else can go wrong: so such a run never started (under
    wine, loaded, about one run in a thousand does that). again(first) is called before the
    second run, to say so; a program that can't start still fails."""
    run = subprocess.run(command, input=data, capture_output=True, **options)
    if wrapped and run.returncode != expected and not run.stdout and not run.stderr:
        again(run)
        run = subprocess.run(command, input=data, capture_output=True, **options)
    return run
