"""The checks of toposort-grade's options, all made before anything runs: each value in its
range, each group known, each file to be written in a folder that exists. A fault found only
after an hour of grading costs the hour.

check(args, groups) turns the options' words into values in args and returns the problems,
one line each, every one naming its option.
"""

import math
import os

VISIBILITIES = ("visible", "hidden", "after_due_date", "after_published")
# Far beyond what a class needs, and still small enough to be made in a moment.
MOST_GENERATED = 10000
MOST_SECONDS = 3600.0
MOST_OUTPUT = 1 << 30
MOST_JOBS = 1024
MOST_POINTS = 1e6


def _integer(problems, option, word, low, high):
    try:
        value = int(word, 10)
    except (TypeError, ValueError):
        problems.append("%s: %r is not a whole number" % (option, word))
        return None
    if high is None and value < low:
        problems.append("%s: %d is less than %d" % (option, value, low))
        return None
    if high is not None and not low <= value <= high:
        problems.append("%s: %d is not from %d to %d%s" % (
            option, value, low, high, "; --only without generated leaves the generated "
            "sessions out" if option == "--generate" and value == 0 else ""))
        return None
    return value


def _number(problems, option, word, low, high, low_included=True):
    try:
        value = float(word)
    except (TypeError, ValueError):
        problems.append("%s: %r is not a number" % (option, word))
        return None
    if not math.isfinite(value):
        problems.append("%s: %r is not a finite number" % (option, word))
        return None
    if not ((low <= value) if low_included else (low < value)) or value > high:
        problems.append("%s: %s is not %s %g and at most %g" % (
            option, word, "at least" if low_included else "more than", low, high))
        return None
    return value


def _group_values(problems, option, words, groups, parse):
    """{group: value} of GROUP=VALUE words."""
    found = {}
    for word in words or []:
        group, equals, value = word.partition("=")
        group = group.strip()
        if not equals or not group:
            problems.append("%s: %r is not GROUP=VALUE" % (option, word))
            continue
        if groups is not None and group not in groups:
            problems.append("%s: no group %s; the groups are %s" % (option, group,
                                                                   ", ".join(groups)))
            continue
        parsed = parse(value.strip())
        if parsed is not None:
            found[group] = parsed
    return found


def writable(option, path):
    """Why path can't be written whole (a file renamed into place), or None."""
    if path == "":
        return "%s: the file's name is empty" % option
    if os.path.isdir(path):
        return "%s: %s is a folder" % (option, path)
    folder = os.path.dirname(os.path.abspath(path))
    if not os.path.isdir(folder):
        return "%s: no folder %s to write %s in" % (option, folder, os.path.basename(path))
    if not os.access(folder, os.W_OK | os.X_OK):
        return "%s: the folder %s can't be written" % (option, folder)
    if os.path.lexists(path) and not os.path.isfile(path):
        return "%s: %s is not a plain file" % (option, path)
    return None


def check(args, groups):
    """groups None: a file of cases could not be read, so the groups named are not checked (a
    group of that file would be reported missing as a second fault of the one)."""
    problems = []
    args.generate = _integer(problems, "--generate", args.generate, 1, MOST_GENERATED)
    if args.timeout is not None:
        args.timeout = _number(problems, "--timeout", args.timeout, 0.0, MOST_SECONDS, False)
    args.output_limit = _integer(problems, "--output-limit", args.output_limit, 1, MOST_OUTPUT)
    args.jobs = _integer(problems, "--jobs", args.jobs, 1, MOST_JOBS)
    if args.details is not None:
        args.details = _integer(problems, "--details", args.details, 0, None)
    if args.seed.strip() == "":
        problems.append("--seed: the seed is empty")
    for option, value in (("--program", args.program), ("--build", args.build)):
        if value is not None and value.strip() == "":
            problems.append("%s: it is empty" % option)

    args.groups = None
    if args.only is not None:
        args.groups = []
        for value in args.only:
            names = [g.strip() for g in value.split(",")]
            if not any(names) or not all(names):
                problems.append("--only: %r names no group, or an empty one" % value)
                continue
            unknown = [g for g in names if groups is not None and g not in groups]
            if unknown:
                problems.append("--only: no group %s; the groups are %s"
                                % (", ".join(unknown), ", ".join(groups)))
            args.groups += [g for g in names if (groups is None or g in groups)
                            and g not in args.groups]

    args.points = _group_values(problems, "--points", args.points, groups,
                                lambda word: _number(problems, "--points", word, 0.0,
                                                     MOST_POINTS))

    def visibility(word):
        if word not in VISIBILITIES:
            problems.append("--visibility: %r is none of %s" % (word, ", ".join(VISIBILITIES)))
            return None
        return word

    args.visibility = _group_values(problems, "--visibility", args.visibility, groups, visibility)

    outputs = [(option, getattr(args, dest)) for option, dest in
               (("--csv", "csv"), ("--gradescope", "gradescope"),
                ("--gradescope-autograder", "gradescope_autograder"))
               if getattr(args, dest) is not None]
    for option, path in outputs:
        problem = writable(option, path)
        if problem:
            problems.append(problem)
    seen = {}
    for option, path in outputs:
        real = os.path.realpath(path)
        if real in seen:
            problems.append("%s and %s: both write %s" % (seen[real], option, path))
        seen[real] = option
    if args.gradescope_autograder is not None and not args.gradescope_autograder.endswith(".zip"):
        problems.append("--gradescope-autograder: %s does not end in .zip"
                        % args.gradescope_autograder)
    if args.deb is not None and not (os.path.isfile(args.deb) and args.deb.endswith(".deb")):
        problems.append("--deb: %s is not a .deb file" % args.deb)
    return problems
