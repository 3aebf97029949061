"""A student's program made ready: its folder copied where the sandbox shows it read-only, built
there with the teacher's command, and checked to be something that can be started."""

import os
import shutil

from . import running
from .sandbox import BUILD_LIMITS, built_with_address_sanitizer

BUILD_TIMEOUT = 600
# Of a failed build, the lines shown: from a little before its first error on.
BUILD_LINES = 12
BUILD_LINES_BEFORE = 2
# A template's name in a note runs to hundreds of characters; a line shown stops here.
BUILD_LINE_WIDTH = 200


def build_failure(how, text):
    """What a failed build said that matters: its first error, with the lines just before it
    (the function it is in), not the notes that a compiler writes after it."""
    lines = text.rstrip("\n").split("\n") if text.strip() else []
    first = next((i for i, line in enumerate(lines) if "error" in line.lower()), None)
    if first is None:
        shown = lines[-BUILD_LINES:]
        shown_how = "its last lines" if len(lines) > BUILD_LINES else "what it wrote"
    else:
        start = max(first - BUILD_LINES_BEFORE, 0)
        shown = lines[start:start + BUILD_LINES]
        shown_how = "its first error, at line %d of %d" % (first + 1, len(lines))
    if not lines:
        return ["the build failed with %s, and wrote nothing" % how]
    return (["the build failed with %s; %s:" % (how, shown_how)]
            + ["  | " + (line if len(line) <= BUILD_LINE_WIDTH else
                         line[:BUILD_LINE_WIDTH] + " ...") for line in shown]
            + (["  | ..."] if (first is not None and start + BUILD_LINES < len(lines)) else []))


class Program:
    def __init__(self, operand, args):
        self.name = operand.rstrip("/") or operand
        # A folder is copied whole; a file named alone is that file alone.
        self.alone = not os.path.isdir(operand)
        if not self.alone:
            self.folder = operand
            self.path = os.path.join(operand, args.program)
        else:
            self.folder = os.path.dirname(operand) or "."
            self.path = operand
        self.problem = None
        self.results = []
        self.snapshot = self.run_path = None
        self.left_out = []
        self.seconds = 0.0

    def prepare(self, sandbox):
        """The program's folder (or the program alone) copied where the sandbox shows it
        read-only."""
        self.snapshot, self.left_out = sandbox.snapshot(
            self.folder, os.path.basename(os.path.realpath(self.folder)) or "program",
            self.path if self.alone else None)
        relative = (os.path.basename(self.path) if self.alone
                    else os.path.relpath(self.path, self.folder))
        self.run_path = os.path.join(self.snapshot, relative)
        self.left_why = dict(self.left_out).get(relative)

    @property
    def sanitized(self):
        """Built with AddressSanitizer (looked at once, after any build)."""
        if getattr(self, "_sanitized", None) is None:
            self._sanitized = built_with_address_sanitizer(self.run_path)
        return self._sanitized

    @property
    def python(self):
        """Run by Python, as its #! line says (looked at once, after any build)."""
        if getattr(self, "_python", None) is None:
            try:
                with open(self.run_path, "rb") as f:
                    words = f.readline(256).split() if f.read(2) == b"#!" else []
            except OSError:
                words = []
            if words and os.path.basename(words[0]) == b"env":
                words = [w for w in words[1:] if not w.startswith(b"-") and b"=" not in w]
            self._python = bool(words) and os.path.basename(words[0]).startswith(b"python")
        return self._python

    def build(self, command, sandbox):
        sandbox.seal(self.snapshot, builder=True)
        try:
            done = sandbox.run(["sh", "-c", "exec 2>&1\n" + command], b"", BUILD_TIMEOUT, 1 << 20, self.snapshot,
                               BUILD_LIMITS, writable=True, ignore_output_limit=True)
        finally:
            sandbox.seal(self.snapshot)
        if done.hang:
            self.problem = ["the build did not end within %d s" % BUILD_TIMEOUT]
        elif done.cannot_start or done.signal is not None or done.status != 0:
            how = ("status %d" % done.status if done.status is not None
                   else running.signal_name(done.signal) if done.signal is not None
                   else "no start (%s)" % done.cannot_start)
            self.problem = build_failure(how, (done.out + done.err).decode("utf-8", "replace"))
        elif not os.path.lexists(self.run_path):
            self.problem = ["cannot be started: the build made no %s"
                            % os.path.relpath(self.path, self.folder)]

    def check(self):
        if self.problem is None and self.left_why and not os.path.lexists(self.run_path):
            self.problem = ["cannot be started: %s is %s, left out of the copy"
                            % (self.path, self.left_why)]
        if self.problem is None:
            why = start_problem(self.run_path, self.path)
            if why:
                self.problem = ["cannot be started: " + why]


def start_problem(path, shown):
    """Why the program at path (shown as shown) can't be started, or None."""
    if not os.path.lexists(path):
        return "there is no %s" % shown
    if os.path.isdir(path):
        return "%s is a folder" % shown
    if not os.path.isfile(path):
        return "%s is not a file" % shown
    if not os.access(path, os.X_OK):
        return "%s is not executable (chmod +x)" % shown
    try:
        with open(path, "rb") as f:
            head = f.read(256)
    except OSError as e:
        return "%s can't be read: %s" % (shown, e.strerror)
    if head.startswith(b"\x7fELF"):
        return None
    if not head.startswith(b"#!"):
        return ("%s is neither a compiled program nor a script that starts with #!" % shown)
    line = head[2:].split(b"\n")[0].decode("utf-8", "replace")
    words = line.split()
    if not words:
        return "%s starts with #! and names no interpreter" % shown
    interpreter = words[0]
    if not (os.path.isfile(interpreter) and os.access(interpreter, os.X_OK)):
        return "its interpreter %s is missing (#!%s)" % (interpreter, line.strip())
    if os.path.basename(interpreter) == "env":
        named = [w for w in words[1:] if not w.startswith("-") and "=" not in w]
        if named and shutil.which(named[0], path="/usr/local/bin:/usr/bin:/bin") is None:
            return "its interpreter %s is not installed (#!%s)" % (named[0], line.strip())
    return None


