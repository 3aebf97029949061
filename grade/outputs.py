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


def weights(cases, points):
    """{case name: its points}: a group given points shares them equally among its cases, any
    other case is worth 1."""
    counts = {}
    for case in cases:
        counts[case.group] = counts.get(case.group, 0) + 1
    return {case.name: (points[case.group] / counts[case.group] if case.group in points else 1.0)
            for case in cases}


def score(program, weight):
    """(points earned, points possible) of a graded program."""
    earned = sum(weight[r.case.name] for r in program.results if r.passed)
    return earned, sum(weight[r.case.name] for r in program.results)


def _points(value):
    """Points as a person writes them: 2, 2.5, 0.3333."""
    return float("%.4f" % value) if value != int(value) else int(value)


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
        table.writerow([p.name, passed, total - passed,
                        "%.1f" % (100.0 * earned / possible if possible else 0), first,
                        _points(earned), _points(possible)])
    return out.getvalue().encode("utf-8")


def results_json(program, header, seconds, weight, visibility, test_output):
    """Gradescope's results.json of one program. test_output(result) is the text of a failing
    case. A program that was never run (its build failed, or no program to run) is one test,
    that says why, in place of a test per case that each say the same."""
    possible = sum(weight[r.case.name] for r in program.results)
    if program.problem:
        tests = [{"name": "build" if program.problem[0].startswith("the build") else "program",
                  "score": 0, "max_score": _points(possible), "status": "failed",
                  "output": "\n".join(program.problem), "visibility": "visible"}]
    else:
        tests = []
        for r in program.results:
            worth = weight[r.case.name]
            tests.append({"name": "%s (%s)" % (r.case.name, r.case.group),
                          "score": _points(worth if r.passed else 0), "max_score": _points(worth),
                          "status": "passed" if r.passed else "failed",
                          "output": "passed" if r.passed else test_output(r),
                          "visibility": visibility(r.case)})
    if program.problem:
        header = header + "\n" + "\n".join(program.problem)
    earned = sum(weight[r.case.name] for r in program.results if r.passed)
    results = {"score": _points(earned), "execution_time": round(seconds, 3),
               "output": header, "output_format": "text", "test_output_format": "text",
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
