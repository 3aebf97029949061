"""toposort-grade's command: the options and the cases read, the reference's outcomes first, then
the class graded a few programs at a time, and the report."""

import concurrent.futures
import glob
import os
import shlex
import shutil
import signal
import sys
import time
import traceback

from . import LIB, VERSION, checks, compare, outputs, report, running
from .building import Program
from .cases import deep_cases, Generated, load_cases
from .grading import CannotStart, Grader, Result
from .options import autograder_options, parse_args, usage_problems
from .sandbox import INSTALLED, Sandbox, bwrap_missing


def find_reference(args, here):
    path = args.reference or os.path.join(here, "toposort")
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        if args.reference:
            return None, "the reference %s is not an executable file" % path
        return None, ("no reference toposort beside the kit (%s); give --reference PATH"
                      % path)
    return os.path.abspath(path), None


def find_deb(args, here):
    if args.deb:
        return args.deb, None
    found = sorted(glob.glob(os.path.join(here, "toposort_*.deb")))
    if not found:
        return None, ("--gradescope-autograder: no toposort_*.deb beside the kit in %s; make "
                      "it there with cpack -G DEB, or give --deb FILE" % here)
    return found[-1], None


class Interrupted(Exception):
    pass


def wait_all(futures):
    """Waits for the futures, waking now and then: the kernel may hand Ctrl-C to any thread,
    and Python acts on it only when the main thread runs, not while it sleeps in a wait."""
    pending = set(futures)
    while pending:
        _, pending = concurrent.futures.wait(pending, timeout=0.05)


def main(argv, command):
    here = os.path.dirname(command)
    _, shipped_groups, _ = load_cases()
    parser, args = parse_args(argv, shipped_groups)
    table_cases, groups, problems = load_cases(args.cases or ())
    problems += checks.check(args, None if problems else groups) + usage_problems(args)
    deb = reference = None
    if args.gradescope_autograder is not None and not problems:
        deb, problem = find_deb(args, here)
        problems += [problem] if problem else []
    elif args.programs:
        reference, problem = find_reference(args, here)
        problems += [problem] if problem else []
    missing = None
    if args.sandbox == "bwrap" and args.programs and not args.list:
        missing = bwrap_missing()
        problems += ["--sandbox bwrap: " + missing] if missing else []
    if problems:
        for problem in problems:
            print("toposort-grade: " + compare.shown_text(problem), file=sys.stderr)
        print("Try 'toposort-grade --help' for the options.", file=sys.stderr)
        return 2
    if args.gradescope_autograder is not None:
        words, own = autograder_options(parser, argv, args)
        outputs.write_whole(args.gradescope_autograder,
                            outputs.autograder_zip(deb, own, words, VERSION, INSTALLED))
        print("toposort-grade: wrote %s: setup.sh, run_autograder (toposort-grade %s), %s%s"
              % (args.gradescope_autograder, " ".join(shlex.quote(w) for w in words),
                 os.path.basename(deb), "".join(", " + name for name, _ in own)))
        return 0
    chosen = args.groups or groups
    cases = [c for c in table_cases if c.group in chosen]
    if "deep" in chosen:
        cases += deep_cases()
    if "generated" in chosen:
        cases += [Generated(args.seed, i) for i in range(1, args.generate + 1)]
    if args.list:
        for group in groups:
            if group == "generated":
                print("generated: %d sessions of seed %s" % (args.generate, args.seed))
            elif group == "deep":
                print("deep: %s" % " ".join(c.name for c in deep_cases()))
            else:
                print("%s: %s" % (group, " ".join(c.name for c in table_cases
                                                  if c.group == group)))
        return 0
    if not cases:
        print("toposort-grade: no cases chosen", file=sys.stderr)
        return 2
    # What no student's program may see: the kit and its cases, every reference there is (it
    # gives every expected output), installed or built, the teacher's cases and home and the
    # class's folders.
    kit = [LIB, reference, command, os.path.join(here, "toposort")]
    kit += INSTALLED + list(args.cases or ())
    kit += [shutil.which(n) for n in ("toposort", "toposort-grade") if shutil.which(n)]
    hidden = kit + [os.path.expanduser("~")]
    hidden += [os.path.dirname(os.path.abspath(p.rstrip("/") or p)) for p in args.programs]
    # Orphans of the programs (a `setsid` child) come to the kit, which ends them.
    running.become_subreaper()
    sandbox = Sandbox(args.sandbox, hidden)
    signals = {}

    def interrupt(number, frame):
        if not signals:
            signals["number"] = number
            running.stop_all()
            raise Interrupted()

    for number in (signal.SIGINT, signal.SIGTERM):
        signal.signal(number, interrupt)
    try:
        return grade_class(args, cases, chosen, reference, sandbox, signals, kit)
    finally:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        running.stop_all()
        sandbox.close()


def grade_class(args, cases, chosen, reference, sandbox, signals, kit):
    start = time.monotonic()
    grader = Grader(args, reference, sandbox)
    programs = [Program(operand, args) for operand in args.programs]

    def cut_short():
        number = signals.get("number", signal.SIGINT)
        name = "Ctrl-C (SIGINT)" if number == signal.SIGINT else signal.Signals(number).name
        return name, 128 + number

    # The reference's outputs first, two at a time (the deep ones take seconds each), before
    # any program runs: its times set the time limits, and measured beside the programs' runs
    # they would be those of a loaded machine. The shipped outputs must be its own.
    try:
        with concurrent.futures.ThreadPoolExecutor(min(2, args.jobs)) as pool:
            try:
                expecting = [pool.submit(grader.expect, c.input, c) for c in cases]
                wait_all(expecting)
                outcomes = [future.result() for future in expecting]
            except RuntimeError as e:
                print("toposort-grade: %s" % compare.shown_text(str(e)), file=sys.stderr)
                return 2
    except (Interrupted, running.Stopped):
        name, status = cut_short()
        print("toposort-grade: cut short by %s before any program was graded" % name)
        return status
    for case, outcome in zip(cases, outcomes):
        if case.output is not None and (outcome.out, outcome.status) != (case.output,
                                                                         case.status):
            if case.own:
                print("toposort-grade: --cases: %s: %s does not give the output and status "
                      "of case %s written there (leave them out to take the reference's)"
                      % (case.own, reference, case.name), file=sys.stderr)
            else:
                print("toposort-grade: %s does not give the output of case %s that came with "
                      "the kit: it is not the reference this kit was made with (see "
                      "--reference)" % (reference, case.name), file=sys.stderr)
            return 2

    def grade(program):
        began = time.monotonic()
        try:
            program.prepare(sandbox)
            if args.build:
                program.build(args.build, sandbox)
            program.check()
            if not program.problem:
                try:
                    grader.grade(program, cases)
                except CannotStart as e:
                    program.problem = ["cannot be started: %s" % e]
        except (running.Stopped, Interrupted):
            raise
        except Exception as e:
            # A fault of the kit costs this program its grade, not the class its report.
            trace = traceback.format_exc().rstrip("\n").split("\n")
            program.problem = ["the kit failed while grading it (a fault of toposort-grade, "
                               "please report it): %s: %s" % (type(e).__name__, e)]
            program.problem += ["  | " + line for line in trace[-6:]]
        if program.problem:
            program.results = [Result(c, False, summary=program.problem[0]) for c in cases]
        program.seconds = time.monotonic() - began

    cut = None
    pool = concurrent.futures.ThreadPoolExecutor(args.jobs)
    try:
        futures = [pool.submit(grade, program) for program in programs]
        wait_all(futures)
        for future in futures:
            try:
                future.result()
            except running.Stopped:
                pass
        pool.shutdown()
    except Interrupted:
        # Its processes are ended; a comparison still under way in a worker is not waited for.
        pool.shutdown(wait=False, cancel_futures=True)
    if signals:
        cut = cut_short()
    seconds = time.monotonic() - start
    return report.write(args, cases, chosen, reference, sandbox, kit, programs, seconds, cut)


def run(command):
    """toposort-grade's whole run; command is the path of the script that was started."""
    # The report shows blanks as a middle dot; a pipe or an old locale still gets every byte.
    sys.stdout.reconfigure(errors="backslashreplace")
    status = main(sys.argv[1:], command)
    if status in (128 + signal.SIGINT, 128 + signal.SIGTERM):
        # Cut short: the report is out; the workers still comparing are not joined.
        sys.stdout.flush()
        os._exit(status)
    sys.exit(status)
