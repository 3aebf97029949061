"""What toposort-grade writes besides its report: the class's CSV, Gradescope's results.json
and the autograder's zip for Gradescope. Each file is written whole or not at all: into a
temporary file beside it, renamed into place once complete, so that a grading cut short, or a
full disk, never leaves half a table where the last one was.
"""

import csv
import io
import json
import os
import shlex
import stat
import tempfile
import zipfile

from .compare import shown_text

# What a spreadsheet takes for the start of a formula (OWASP's rule for CSV injection).
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")


def write_whole(path, data, mode=0o644):
    folder = os.path.dirname(os.path.abspath(path))
    fd, temporary = tempfile.mkstemp(dir=folder, prefix="." + os.path.basename(path) + ".")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temporary, mode & ~umask)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


# Points are counted in ten-thousandths, whole numbers, so that the points of a group's cases
# add up to the group's exactly and each case's are exact to four places.
UNIT = 10000


def weights(cases, points):
    """{case name: its points, in UNITs}: a group given points shares them among its cases, as
    equally as ten-thousandths allow (the first cases one more where they don't divide), any
    other case is worth 1."""
    counts, given = {}, {}
    for case in cases:
        counts[case.group] = counts.get(case.group, 0) + 1
    found = {}
    for case in cases:
        if case.group in points:
            share, left = divmod(round(points[case.group] * UNIT), counts[case.group])
            number = given[case.group] = given.get(case.group, 0) + 1
            found[case.name] = share + (number <= left)
        else:
            found[case.name] = UNIT
    return found


def score(program, weight):
    """(points earned, points possible) of a graded program, in UNITs."""
    earned = sum(weight[r.case.name] for r in program.results if r.passed)
    return earned, sum(weight[r.case.name] for r in program.results)


def points(units):
    """Points as a person writes them, from UNITs: 2, 2.5, 0.3333."""
    whole, part = divmod(units, UNIT)
    return whole if not part else float("%d.%04d" % (whole, part))


def _points(value):
    """Points given as a number: 2, 2.5, 0.3333."""
    return float("%.4f" % value) if value != int(value) else int(value)


def _cell(text):
    """A cell of text that a spreadsheet shows as the text: escaped, and after a ' where it would
    begin a formula."""
    shown = shown_text(text)
    return "'" + shown if text.startswith(FORMULA_STARTS) or shown.startswith(FORMULA_STARTS) \
        else shown


def _lines_shown(text):
    return "\n".join(shown_text(line) for line in text.split("\n"))


def csv_table(programs, total, weight):
    out = io.StringIO()
    table = csv.writer(out)
    table.writerow(["program", "passed", "failed", "score", "first failing case", "points",
                    "max points"])
    for p in programs:
        passed = sum(r.passed for r in p.results)
        first = next((r.case.name for r in p.results if not r.passed), "")
        if p.problem:
            first = p.problem[0]
        earned, possible = score(p, weight)
        table.writerow([_cell(p.name), passed, total - passed,
                        "%.1f" % (100.0 * earned / possible if possible else 0), _cell(first),
                        points(earned), points(possible)])
    return out.getvalue().encode("utf-8")


def results_json(program, header, seconds, weight, visibility, test_output):
    """Gradescope's results.json of one program. test_output(result) is the text of a failing
    case. A program that was never run (its build failed, or no program to run) is one test,
    that says why, in place of a test per case that each say the same."""
    possible = sum(weight[r.case.name] for r in program.results)
    if program.problem:
        tests = [{"name": "build" if program.problem[0].startswith("the build") else "program",
                  "score": 0, "max_score": points(possible), "status": "failed",
                  "output": _lines_shown("\n".join(program.problem)),
                  "visibility": "visible"}]
    else:
        tests = []
        for r in program.results:
            worth = weight[r.case.name]
            tests.append({"name": shown_text("%s (%s)" % (r.case.name, r.case.group)),
                          "score": points(worth if r.passed else 0),
                          "max_score": points(worth),
                          "status": "passed" if r.passed else "failed",
                          "output": "passed" if r.passed else _lines_shown(test_output(r)),
                          "visibility": visibility(r.case)})
    if program.problem:
        header = header + "\n" + "\n".join(program.problem)
    earned = sum(weight[r.case.name] for r in program.results if r.passed)
    results = {"score": points(earned), "execution_time": round(seconds, 3),
               "output": _lines_shown(header), "output_format": "text", "test_output_format": "text",
               "tests": tests}
    return (json.dumps(results, indent=2, ensure_ascii=False) + "\n").encode("utf-8")


SETUP = """#!/usr/bin/env bash
# Gradescope runs this once, in /autograder/source, when it builds the autograder's image:
# the reference toposort and its grading kit from the .deb, and the compiler for the builds.
set -euo pipefail
cd "$(dirname "$0")"
apt-get update
apt-get install -y g++ ./%(deb)s
# The reference, the kit and its cases root's alone: where the submission can't be confined
# (a container without namespaces) it runs as an unprivileged user, who reads none of them.
for path in %(installed)s; do
  if [ -e "$path" ]; then chmod -R go-rwx "$path"; fi
done
"""

RUN = """#!/usr/bin/env bash
# Gradescope runs this for each submission: the student's program built in
# /autograder/submission and graded, the report in the log, the results in results.json.
# Written by toposort-grade %(version)s --gradescope-autograder.
# Nothing under /autograder (the teacher's cases, the results) for the submission's user.
chmod go-rwx /autograder
cd /autograder/submission
toposort-grade %(options)s \\
  --gradescope /autograder/results/results.json .
status=$?
# 1 is a case failed, which results.json tells; anything else is the kit's own trouble.
[ "$status" -le 1 ]
"""


def autograder_zip(deb, own_cases, options, version, installed):
    """The zip's bytes: setup.sh, run_autograder, the .deb and the teacher's own cases, with
    options (the words of toposort-grade's command line for each submission) naming those
    cases where setup.sh leaves them, /autograder/source; installed, the paths where the .deb
    may put the reference and the kit, made root-only."""
    out = io.BytesIO()
    deb_name = os.path.basename(deb)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        def put(name, data, executable):
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = ((0o755 if executable else 0o644) | stat.S_IFREG) << 16
            z.writestr(info, data)

        put("setup.sh", SETUP % {"deb": shlex.quote(deb_name),
                                 "installed": " ".join(installed)}, True)
        put("run_autograder", RUN % {"version": version,
                                      "options": " ".join(shlex.quote(w) for w in options)},
            True)
        with open(deb, "rb") as f:
            put(deb_name, f.read(), False)
        for name, path in own_cases:
            with open(path, "rb") as f:
                put(name, f.read(), False)
    return out.getvalue()
