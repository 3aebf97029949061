"""The report of a class: its header, each program's passes and failures with the inputs that
show them, and the files besides it (the CSV, Gradescope's results.json)."""

import os
import sys

from . import VERSION, compare, outputs
from .cases import DEEP_PYTHON_STACK, DEEP_STACK, DEEP_TIME_FACTOR
from .grading import CASES_AT_ONCE, LEAST_TIMEOUT, TIME_FACTOR
from .sandbox import reachable_by_others

SHOWN_INPUT_LINES = 15


def shown_input(data, note=None):
    lines = data.split(b"\n")
    if lines[-1] == b"":
        lines.pop()
        ends = True
    else:
        ends = False
    out = ["input" + (" (%s)" % note if note else "") + ":"]
    for i, line in enumerate(lines[:SHOWN_INPUT_LINES]):
        last = i == len(lines) - 1
        out.append("  | " + compare.visible(line) + ("$" if not last or ends else
                                                     "   (no newline at the end)"))
    if len(lines) > SHOWN_INPUT_LINES:
        out.append("  | ... %d more lines" % (len(lines) - SHOWN_INPUT_LINES))
    if not lines:
        out.append("  | (empty)")
    return out



def report_program(program, total, details):
    done = [r for r in program.results if r is not None]
    passed = sum(r.passed for r in done)
    lines = ["%s: %d of %d passed" % (program.name, passed, total)]
    for name, why in program.left_out:
        lines.append("  left out of its copy: %s (%s)" % (compare.visible(name.encode(
            "utf-8", "surrogateescape")), compare.visible(why.encode("utf-8", "surrogateescape"))))
    if program.problem:
        lines += ["  " + line for line in program.problem]
        return lines
    shown = 0
    not_run = total - len(done)
    failing = [r for r in done if not r.passed]
    # Beyond the details, cases that fail alike (a fault in a line that every case prints) share
    # one line.
    alike = {}
    for result in failing[details:] if details is not None else []:
        alike.setdefault(result.summary, []).append(result)
    for result in failing:
        title = "  FAIL %s (%s)" % (result.case.name, result.case.group)
        if details is not None and shown >= details:
            same = alike.get(result.summary, [])
            if len(same) < 3:
                lines.append(title + ": " + result.summary)
            elif same[0] is result:
                names = [r.case.name for r in same]
                lines.append("  FAIL %d cases alike (%s%s): %s" % (
                    len(names), ", ".join(names[:4]),
                    ", ... %s" % names[-1] if len(names) > 4 else "", result.summary))
            continue
        shown += 1
        lines.append(title + ": " + result.case.why)
        lines += ["    " + line for line in result.lines]
        data, note = result.shown_input or (result.case.input, None)
        lines += ["    " + line for line in shown_input(data, note)]
    hangs = sum(r.hang for r in done)
    if hangs:
        lines.append("  %d case%s hung, each stopped at its time limit; this program took %.1f s"
                     % (hangs, "" if hangs == 1 else "s", program.seconds))
    if not_run:
        lines.append("  NOT RUN %d cases: the grading was cut short" % not_run)
    timed = [r for r in done if r.seconds is not None and not r.hang]
    if timed:
        slowest = max(timed, key=lambda r: r.seconds)
        lines.append("  slowest case: %s, %.2f s (the reference: %.2f s)"
                     % (slowest.case.name, slowest.seconds, slowest.reference_seconds))
    return lines


def failing_output(result):
    """A failing case as Gradescope shows it: what went wrong and the input that gave it."""
    return "\n".join((result.lines or [result.summary]) +
                     (shown_input(*(result.shown_input or (result.case.input, None)))
                      if result.lines else []))


def visibility_of(args):
    def visibility(case):
        default = "after_published" if case.group == "generated" else "visible"
        return args.visibility.get(case.group, default)
    return visibility



def write(args, cases, chosen, reference, sandbox, kit, programs, seconds, cut):
    """Prints the report of the class and writes the files asked for; the exit status."""
    weight = outputs.weights(cases, args.points)

    def count(kind, which):
        found = [c for c in cases if which(c)]
        groups = [g for g in chosen if any(c.group == g for c in found)]
        return "%d %s (%s)" % (len(found), kind, ", ".join(groups)) if found else None

    table = count("of the table", lambda c: c.session is None and c.group != "deep"
                  and not getattr(c, "own", None))
    own = count("of your own", lambda c: getattr(c, "own", None))
    deep = sum(c.group == "deep" for c in cases)
    generated = sum(c.session is not None for c in cases)
    kinds = [k for k in (table, own) if k]
    if deep:
        kinds.append("%d deep (stack %d KiB, %d KiB for Python)"
                     % (deep, DEEP_STACK >> 10, DEEP_PYTHON_STACK >> 10))
    if generated:
        kinds.append("%d generated (seed %s)" % (generated, args.seed))
    limit = ("time limit %g s" % args.timeout if args.timeout is not None else
             "time limit %d times the reference's time on each case (%d times on deep ones), "
             "at least %g s" % (TIME_FACTOR, DEEP_TIME_FACTOR, LEAST_TIMEOUT))
    header = ["toposort-grade %s, mode %s: %s" % (VERSION, args.mode, compare.MODES[args.mode]),
              "cases: %s; %s, output limit %d bytes" % (", ".join(kinds), limit,
                                                       args.output_limit),
              "reference: %s" % reference] + sandbox.describe() + [""]
    if args.points:
        header.insert(2, "points: %s; any other case 1" % ", ".join(
            "%s %s" % (g, outputs._points(n)) for g, n in args.points.items()))
    after = header.index(sandbox.describe()[0]) + 1
    if sandbox.missing:
        header.insert(after, "  without bubblewrap nothing is hidden from the programs, nor the "
                             "network: %s" % sandbox.missing)
    # Without bubblewrap a root kit's programs run as users of their own, kept from the grader
    # by its files' modes alone where no mount namespace of theirs hides them.
    reachable = sorted({os.path.realpath(p) for p in kit if sandbox.kind == "limits"
                        and sandbox.root and not sandbox.hides(p)
                        and reachable_by_others(os.path.realpath(p))})
    if reachable:
        header.insert(after, "  the programs' users can read %s: make them root-only (chmod "
                             "-R go-rwx) or use bubblewrap" % ", ".join(reachable))
    lines = list(header)
    if cut:
        lines.insert(0, "CUT SHORT by %s: the report so far" % cut[0])
    for program in programs:
        report = report_program(program, len(cases), args.details)
        if args.points:
            earned, possible = outputs.score(program, weight)
            report.insert(1, "  points: %s of %s" % (outputs.points(earned),
                                                     outputs.points(possible)))
        lines += report
    lines += ["", "graded %d program%s, %d cases each, in %.1f s (%d at once, %d cases of each "
              "at once)" % (len(programs), "" if len(programs) == 1 else "s", len(cases), seconds,
                            min(args.jobs, len(programs)), CASES_AT_ONCE)]
    if cut:
        lines.append("CUT SHORT by %s after %.1f s: no file written" % (cut[0], seconds))
    # Names, compilers' errors and standard error are the students' text: escaped, one line
    # each, so that no report line is forged and no terminal sequence reaches the teacher.
    sys.stdout.write("\n".join(compare.shown_text(line) for line in lines) + "\n")
    sys.stdout.flush()
    if cut:
        return cut[1]
    if args.csv:
        outputs.write_whole(args.csv, outputs.csv_table(programs, len(cases), weight))
    if args.gradescope:
        outputs.write_whole(args.gradescope, outputs.results_json(
            programs[0], "\n".join(header[:-1]), seconds, weight, visibility_of(args),
            failing_output))
    return 0 if all(r.passed for p in programs for r in p.results) else 1

