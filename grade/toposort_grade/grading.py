"""One program graded: each case run in the sandbox and compared with the reference's outcome on
the same input, a few cases at a time; its failing generated sessions shrunk."""

import concurrent.futures
import signal
import threading

from . import compare, running, sessions
from .cases import DEEP_OUTPUT_LIMIT, DEEP_PYTHON_STACK, DEEP_STACK, DEEP_TIME_FACTOR
from .sandbox import RUN_LIMITS, address_sanitizer_limits

# Without --timeout a case may take this many times the reference's own time on it, and at
# least 2 s: every correct run of these sessions ends in milliseconds.
TIME_FACTOR = 20
LEAST_TIMEOUT = 2.0
# The cases of one program run this many at a time, so that a program that hangs on every case
# costs the class a few time limits per case in all, not one after another.
CASES_AT_ONCE = 8
# Of a program's failing generated sessions, the first few are shrunk (--shrink-all: all): they
# show the fault, and shrinking is most of a class's grading.
SHRUNK = 3


class Result:
    def __init__(self, case, passed, lines=(), summary="", hang=False, shown_input=None):
        self.case, self.passed, self.lines, self.summary = case, passed, list(lines), summary
        self.hang = hang
        self.shown_input = shown_input
        self.seconds = self.reference_seconds = None


class CannotStart(Exception):
    pass


def error_tail(err, lines=3):
    """The last lines of a program's standard error, shown."""
    text = err.decode("utf-8", "replace").rstrip("\n")
    if not text:
        return []
    return ["its standard error ends:"] + ["  | " + compare.visible(line.encode())
                                           for line in text.split("\n")[-lines:]]



class Grader:
    def __init__(self, args, reference, sandbox):
        self.args, self.reference, self.sandbox = args, reference, sandbox
        self.expected = {}

    def output_limit(self, case):
        return DEEP_OUTPUT_LIMIT if case.group == "deep" else self.args.output_limit

    def timeout(self, data, case):
        if self.args.timeout is not None:
            return self.args.timeout
        factor = DEEP_TIME_FACTOR if case.group == "deep" else TIME_FACTOR
        return max(LEAST_TIMEOUT, factor * self.expected[data].seconds)

    def expect(self, data, case):
        """The reference's outcome for this input (each input run once); the kit's own
        program, so it runs unconfined."""
        found = self.expected.get(data)
        if found is None:
            limit = self.output_limit(case)
            found = running.run([self.reference], data, max(self.args.timeout or 0, 120),
                                limit)
            if found.hang or found.over_limit or found.signal is not None:
                raise RuntimeError("the reference %s failed on case %s: %s" % (
                    self.reference, case.name,
                    found.hang if found.hang else
                    "it wrote more than %d bytes, %s" % (
                        limit, "the deep group's own output limit" if case.group == "deep"
                        else "the output limit (give a larger one with --output-limit BYTES)")
                    if found.over_limit else "it crashed with " + running.signal_name(found.signal)))
            self.expected[data] = found
        return found

    def judge(self, case, program, data):
        """Result of the program on data, compared with the reference."""
        want = self.expect(data, case)
        timeout = self.timeout(data, case)
        limit = self.output_limit(case)
        limits, extra_env = dict(RUN_LIMITS), None
        if program.sanitized:
            limits, extra_env = address_sanitizer_limits(limits)
        if case.group == "deep":
            limits["stack"] = DEEP_PYTHON_STACK if program.python else DEEP_STACK
        got = self.sandbox.run([program.run_path], data, timeout, limit, program.snapshot,
                               limits, extra_env=extra_env)
        if got.cannot_start:
            raise CannotStart(got.cannot_start)
        lines = []
        if got.hang:
            return Result(case, False, ["hangs: " + got.hang], "hangs: " + got.hang, hang=True)
        recursion = [line for line in got.err.split(b"\n") if line.startswith(b"RecursionError")]
        if got.over_limit:
            lines.append("stopped: more than %d bytes written (the output limit)" % limit)
        elif got.stopped:
            lines.append("stopped: " + got.stopped)
        elif got.signal == signal.SIGSEGV and case.group == "deep":
            lines.append("crashed: stack overflow (signal 11)")
        elif got.signal == signal.SIGXCPU:
            lines.append("stopped: the processor time limit (%d s)" % (int(timeout) + 2))
        elif got.signal is not None:
            lines.append("crashed: " + running.signal_name(got.signal))
        elif recursion:
            lines.append("crashed: " + recursion[-1].decode("utf-8", "replace"))
        elif got.status != want.status:
            lines.append("exit status %d, expected %d" % (got.status, want.status))
        if lines and got.memory_full:
            lines[0] += (" (out of memory: the limit is %d MiB for all of its processes "
                         "together)" % (got.memory_full >> 20))
        elif lines and b"hard rss limit exhausted" in got.err:
            lines[0] += " (out of memory: the limit is %d MiB of resident memory)" % (
                RUN_LIMITS["as"] >> 20)
        elif lines and (b"bad_alloc" in got.err or b"MemoryError" in got.err):
            lines[0] += " (out of memory: the limit is %d MiB of address space)" % (
                self.sandbox.address_space(limits) >> 20)
        summary = list(lines)
        # Equal bytes pass in every mode; a deep case's 20 MB are then not compared again.
        difference = (None if got.out == want.out else
                      compare.first_difference(want.out, got.out, self.args.mode))
        if difference is not None:
            lines += difference.lines()
            summary.append(difference.summary())
        if not lines:
            result = Result(case, True)
        else:
            result = Result(case, False, lines + error_tail(got.err), "; ".join(summary))
        result.seconds, result.reference_seconds = got.seconds, want.seconds
        return result

    def grade(self, program, cases):
        """Fills program.results (in the cases' order) as the cases end, a few at a time."""
        program.results = [None] * len(cases)
        failed, sessions_failed = [0], [0]
        lock = threading.Lock()

        def one(number):
            if running.stopping.is_set():
                # Interrupted: the cases still queued end at once.
                raise running.Stopped()
            case = cases[number]
            result = self.judge(case, program, case.input)
            if not result.passed:
                with lock:
                    failed[0] += 1
                    shown = self.args.details is None or failed[0] <= self.args.details
                    if case.session is not None and shown and not result.hang:
                        sessions_failed[0] += 1
                        shown = self.args.shrink_all or sessions_failed[0] <= SHRUNK
                # Only an input that is shown is worth shrinking.
                if case.session is not None and not result.hang and shown:
                    self.shrink(case, program, result)
            program.results[number] = result

        with concurrent.futures.ThreadPoolExecutor(CASES_AT_ONCE) as pool:
            futures = [pool.submit(one, number) for number in range(len(cases))]
            try:
                for future in futures:
                    future.result()
            except BaseException:
                for future in futures:
                    future.cancel()
                raise

    def shrink(self, case, program, result):
        gave_up = [False]

        def fails(data):
            if gave_up[0]:
                return False
            try:
                trial = self.judge(case, program, data)
            except RuntimeError:
                # The reference itself fails this input (it can't, but it is no failure then).
                return False
            # A trial that hangs costs a time limit each; shrinking stops there.
            gave_up[0] = trial.hang
            return not trial.passed and not trial.hang

        small = sessions.shrink(case.session, fails)
        if len(small.pairs) < len(case.session.pairs) or small.render() != case.input:
            again = self.judge(case, program, small.render())
            if not again.passed:
                before, after = len(case.session.pairs), len(small.pairs)
                how = ("shrunk from %d pairs to %d" % (before, after) if after < before
                       else "shrunk to smaller numbers, %d pairs" % after)
                again.shown_input = (small.render(), how)
                result.lines, result.summary = again.lines, again.summary
                result.shown_input = again.shown_input

