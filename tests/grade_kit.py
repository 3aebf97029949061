#!/usr/bin/env python3
"""Tests of the grading kit, toposort-grade, on stand-in students: one small program of the
dialogue built once without a fault and once with each known fault (stand_in_student.cpp).

usage: grade_kit.py KIT STAND_INS PART [--jobs N]

KIT is the build's toposort-grade, with the reference toposort beside it; STAND_INS the folder
of the stand-ins, named after their faults. PART is one of
  self     the reference graded against itself passes every case in every mode
  modes    each stand-in is graded as its fault deserves in each mode
  shrink   a wrong order shrinks to a session of a few pairs at most
  hangs    only the time limit decides a hang: a program that pauses 0.7 s passes, one that
           hangs at the end of input is graded on every other case, in a bounded time
  outputs  the CSV, Gradescope's results.json, --build, own cases and points, the options
           refused and the exit statuses
  autograder  the zip of --gradescope-autograder unpacked into an /autograder folder and run as
           Gradescope runs it, in bubblewrap: setup.sh's install, then run_autograder on a
           submission that builds and on one that doesn't
  sandbox  hostile programs are contained and told, programs that can't be started score 0
           and the rest of the class is graded
  deep     recursive searches in C++ and Python fail the deep group, iterative ones pass
  signals  Ctrl-C and SIGTERM end every student process at once, with the report so far
  signals_limits  Ctrl-C in limits mode ends every setsid child of the runs, with and without
           process namespaces
"""

import argparse
import csv
import decimal
import json
import os
import re
import shlex
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time
import zipfile

MODES = ["exact", "trailing", "tokens"]
# Whether each stand-in passes every case in exact, trailing and tokens mode.
PASSES = {
    "none": (True, True, True),
    "missing_blank": (False, True, True),
    "crlf": (False, True, True),
    "extra_newline": (False, True, True),
    "prompt_newline": (False, False, True),
    "descending_roots": (False, False, False),
    "no_duplicate_message": (False, False, False),
    "crash_on_zero": (False, False, False),
    "endless_output": (False, False, False),
    "joined_list": (False, False, False),
    "always_zero": (False, False, False),
    # Outside the deep group (a part of its own) a recursive search is as good as any.
    "recursive_search": (True, True, True),
}

# The first difference as the report tells it: expected, actual, mode, its summary.
DIFFERENCES = [
    (b"a b c\n", b"a \n", "exact", "line 1, column 3: expected 'b', found the end of the line"),
    # The blank both keep is shared; they part after it, as in exact mode.
    (b"a b c\n", b"a \n", "trailing", "line 1, column 3: expected 'b', found the end of the line"),
    (b"x\n0-> 1, 2, \n", b"x\n0-> 1,2,\n", "trailing", "line 2, column 7: expected '\u00b7', "
     "found '2'"),
    (b"ok\t\n\n", b"ok\n", "trailing", None),
    # Inside the tokens where they part; an output out of tokens just after its last.
    (b"x, Solution)\n", b"x, Solutin)\n", "tokens",
     "line 1, column 10: token 2: expected 'Solution)', found 'Solutin)'"),
    (b"a b c\n", b"a \n", "tokens", "line 1, column 2: token 2: expected 'b', found no more "
     "tokens"),
    (b"1, 2, 3", b"1,2,3", "tokens", "line 1, column 3: token 1: expected '1,', found '1,2,3'"),
    (b"1, 2\n", b" 1,\n\n2", "tokens", None),
]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


class Kit:
    def __init__(self, path, stand_ins, jobs):
        self.path, self.stand_ins, self.jobs = path, stand_ins, jobs
        self.folder = tempfile.mkdtemp(prefix="grade_kit.")
        # The programs' own users reach their copies in it.
        os.chmod(self.folder, 0o711)
        self.reference = os.path.join(os.path.dirname(path), "toposort")
        # The sleepers of this test's hostile programs, told from those of any other run.
        self.mark = "424%05d" % (os.getpid() % 100000)

    def env(self):
        # The kit's copies of the programs in this test's folder, so that its processes are
        # told apart from those of the other parts running at the same time.
        return dict(os.environ, TMPDIR=self.folder)

    def student(self, fault):
        return os.path.join(self.stand_ins, fault)

    def class_folder(self, faults):
        """A folder of the class, one folder per stand-in that holds it as `toposort`."""
        top = tempfile.mkdtemp(dir=self.folder)
        for fault in faults:
            os.mkdir(os.path.join(top, fault))
            shutil.copy(self.student(fault), os.path.join(top, fault, "toposort"))
        return [os.path.join(top, fault) for fault in faults]

    def run(self, *args, cwd=None):
        start = time.monotonic()
        done = subprocess.run([sys.executable, self.path, "--jobs", str(self.jobs)] + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600,
                              env=self.env(), cwd=cwd)
        return (done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8"),
                time.monotonic() - start)


def parse_report(text):
    """{program: {"passed", "total", "fails": [(case, group, head, [lines])], "not_run"}}, with
    each program named by its last path component; of cases that fail alike, those named."""
    programs, current = {}, None
    for line in text.split("\n"):
        m = re.match(r"^(\S.*): (\d+) of (\d+) passed$", line)
        if m:
            current = {"passed": int(m.group(2)), "total": int(m.group(3)), "fails": [],
                       "not_run": None, "lines": []}
            programs[os.path.basename(m.group(1))] = current
            continue
        if current is None or not line.startswith("  "):
            current = None if not line.strip() else current
            continue
        current["lines"].append(line)
        m = re.match(r"^  FAIL (\S+) \(([^)]+)\): (.*)$", line)
        alike = re.match(r"^  FAIL \d+ cases alike \(([^)]+)\): (.*)$", line)
        if m:
            current["fails"].append((m.group(1), m.group(2), m.group(3), []))
        elif alike:
            # The names shown, those left out behind "..." aside.
            for name in alike.group(1).replace("...", "").replace(",", " ").split():
                current["fails"].append((name, None, alike.group(2), []))
        elif line.startswith("  NOT RUN"):
            current["not_run"] = line
        elif line.startswith("    ") and current["fails"]:
            current["fails"][-1][3].append(line.strip())
    return programs


def but_deep(kit):
    """--only for every group but deep, whose 20 MB outputs are graded in their own part."""
    listed = kit.run("--list")[1]
    return ["--only", ",".join(line.split(":")[0] for line in listed.split("\n")
                               if ":" in line and not line.startswith("deep:"))]


def part_self(kit):
    for mode in MODES:
        # The deep group once, in exact mode.
        status, out, err, _ = kit.run(kit.reference, "--mode", mode,
                                      *(but_deep(kit) if mode != "exact" else []))
        report = parse_report(out)["toposort"]
        check(status == 0 and report["passed"] == report["total"] > 100 and not err,
              "the reference graded against itself in mode %s: status %d, %s\n%s%s"
              % (mode, status, report, out[-2000:], err))


def part_modes(kit):
    check_differences(kit)
    faults = list(PASSES)
    folders = kit.class_folder(faults)
    for number, mode in enumerate(MODES):
        table = os.path.join(kit.folder, "class-%s.csv" % mode)
        status, out, err, seconds = kit.run("--mode", mode, "--generate", "30", "--details", "1",
                                            *but_deep(kit),
                                            "--csv", table, *folders)
        print("mode %s: the class of %d graded in %.1f s" % (mode, len(faults), seconds))
        check(status == 1 and not err, "mode %s: status %d, %s" % (mode, status, err))
        check("mode %s: " % mode in out.split("\n")[0], "mode %s: the report's first line is %r"
              % (mode, out.split("\n")[0]))
        report = parse_report(out)
        with open(table, newline="") as f:
            rows = {os.path.basename(r["program"]): r for r in csv.DictReader(f)}
        for fault in faults:
            got = report[fault]
            passes = got["passed"] == got["total"]
            check(passes == PASSES[fault][number],
                  "%s in mode %s: %d of %d passed\n%s" % (fault, mode, got["passed"],
                                                          got["total"],
                                                          "\n".join(got["lines"][:12])))
            row = rows[fault]
            check(int(row["passed"]) == got["passed"]
                  and int(row["failed"]) == got["total"] - got["passed"]
                  and row["score"] == "%.1f" % (100.0 * got["passed"] / got["total"])
                  and row["points"] == str(got["passed"])
                  and row["max points"] == str(got["total"])
                  and row["first failing case"] == (got["fails"][0][0] if got["fails"] else ""),
                  "%s in mode %s: the CSV's row %s against the report" % (fault, mode, row))
        # Faults that show in particular cases, whatever the mode.
        fails = {f: {c[0]: c for c in report[f]["fails"]} for f in faults}
        check("roots-ascending" in fails["descending_roots"]
              and "walkthrough" not in fails["descending_roots"],
              "mode %s: the wrong order shows in roots-ascending, not in the walkthrough" % mode)
        check("duplicate-edge" in fails["no_duplicate_message"]
              and "out-of-bounds" not in fails["no_duplicate_message"],
              "mode %s: the missing duplicate message fails duplicate-edge only" % mode)
        def told(fault, case):
            """What the report says first of a failing case, in full or on its one line."""
            found = fails[fault].get(case)
            return found and (found[3][0] if found[3] else found[2])

        zero = told("crash_on_zero", "count-zero")
        table_fails = {c for c in fails["crash_on_zero"] if not c.startswith("generated-")}
        check(zero and zero.startswith("crashed: signal 6 (SIGABRT)")
              and table_fails == {"count-zero", "count-word"},
              "mode %s: the crash is told with its signal, on counts of 0 only: %s"
              % (mode, sorted(fails["crash_on_zero"])))
        # Only the exit status tells this one; the limits group is where the reference's is 1.
        zero = {c: told("always_zero", c) for c in fails["always_zero"]
                if not c.startswith("generated-")}
        check(set(zero) == {"count-negative", "count-too-large", "count-overflow",
                            "count-underflow"}
              and all(t.startswith("exit status 0, expected 1") for t in zero.values()),
              "mode %s: the status 0 after a refused count fails the limits group: %s"
              % (mode, zero))
        endless = told("endless_output", "negative-then-second-id")
        check(endless and endless.startswith("stopped: more than 1048576 bytes")
              and "walkthrough" not in fails["endless_output"],
              "mode %s: the endless output is stopped at the limit" % mode)
    # Where the difference is, for the faults that the modes forgive.
    status, out, _, _ = kit.run("--only", "walkthrough", *folders)
    report = parse_report(out)
    blank = report["missing_blank"]["fails"][0][3]
    check(blank[0] == "line 1, column 54: expected '\u00b7', found the end of the line"
          and blank[1].endswith("(Solution)\u00b7$") and blank[2].endswith("(Solution)$")
          and blank[3] == "^",
          "the missing blank is shown at line 1, column 54, with its blanks: %s" % blank)
    crlf = report["crlf"]["fails"][0][3]
    check(crlf[0].startswith("line 1, column 55: expected the end of the line, found a carriage")
          and crlf[2].endswith("\\r$"), "CRLF is shown as \\r before the line's end: %s" % crlf)


def check_differences(kit):
    sys.path.insert(0, os.path.join(os.path.dirname(kit.path), "grade"))
    from toposort_grade import compare
    for expected, actual, mode, says in DIFFERENCES:
        found = compare.first_difference(expected, actual, mode)
        got = found and found.summary()
        check(got == says, "%r against %r in mode %s: %r, not %r"
              % (expected, actual, mode, got, says))
        if found:
            # The caret sits under the column told.
            caret = found.lines()[3].index("^") - len("          ")
            shown = found.actual.replace("...", "")
            check(caret == found.column - 1 or shown.startswith("(none"),
                  "%r against %r in mode %s: the caret at %d, the column %d"
                  % (expected, actual, mode, caret, found.column))


def part_shrink(kit):
    # By default the first three failing sessions are shrunk, the rest shown as they are;
    # --shrink-all shrinks them all.
    for how in ([], ["--shrink-all"]):
        status, out, err, seconds = kit.run("--only", "generated", "--generate", "40", *how,
                                            kit.student("descending_roots"))
        report = parse_report(out)["descending_roots"]
        shrunk = []
        for case, group, head, lines in report["fails"]:
            m = [re.match(r"input \(shrunk (from (\d+) pairs to |to smaller numbers, )(\d+)"
                          r"( pairs)?\):", line) for line in lines]
            m = [x for x in m if x]
            if m:
                shrunk.append((int(m[0].group(2) or m[0].group(3)), int(m[0].group(3))))
            else:
                check("input:" in lines, "%s: the session shown as it is: %s" % (case, lines))
        print("wrong order%s: %d of %d failing sessions shrunk in %.1f s, pairs before and "
              "after: %s" % (" ".join([""] + how), len(shrunk), len(report["fails"]), seconds,
                             shrunk))
        check(len(shrunk) == (len(report["fails"]) if how else 3) and len(report["fails"]) > 5,
              "%s: %d of %d failing sessions shrunk" % (how, len(shrunk), len(report["fails"])))
        check(all(after <= 3 for _, after in shrunk),
              "the wrong order shrinks to at most 3 pairs: %s" % shrunk)
        check(any(before >= 5 for before, _ in shrunk) or not how,
              "some shrunk sessions had 5 pairs or more")


def hung(report):
    """The number of cases that hung, as the report's line on them says."""
    for line in report["lines"]:
        m = re.match(r"  (\d+) cases? hung, each stopped at its time limit", line)
        if m:
            return int(m.group(1))
    return 0


def part_hangs(kit):
    # A program that hangs only at the end of input: every other case graded, each hang stopped
    # at the default limit of a second, the cases a few at a time.
    status, out, err, seconds = kit.run("--details", "0", kit.student("hang_at_end"),
                                        kit.student("spin_at_end"))
    report = parse_report(out)
    for name in ("hang_at_end", "spin_at_end"):
        got = report[name]
        hangs = hung(got)
        alike = [c for c in got["fails"] if c[2] == "hangs: no end within 2 s (the time limit)"]
        print("%s: %d of %d passed, %d hangs" % (name, got["passed"], got["total"], hangs))
        check(hangs >= 15 and got["passed"] + hangs == got["total"] and not got["not_run"] and alike
              and any(re.match(r"  %d cases hung, each stopped at its time limit; this program "
                               r"took [\d.]+ s$" % hangs, line) for line in got["lines"]),
              "%s: every case run, the hangs told:\n%s" % (name, "\n".join(got["lines"])))
    print("two programs that hang at the end of input graded in %.1f s" % seconds)
    check(status == 1 and seconds < 60, "the hanging programs took %.1f s" % seconds)
    # A correct program that pauses 0.7 s before it answers passes: no heuristic, only the limit.
    top = tempfile.mkdtemp(dir=kit.folder)
    with open(os.path.join(top, "toposort"), "w") as f:
        f.write('#!/bin/sh\nsleep 0.7\nexec "$(dirname "$0")/none"\n')
    os.chmod(os.path.join(top, "toposort"), 0o755)
    shutil.copy(kit.student("none"), top)
    status, out, err, seconds = kit.run("--only", "walkthrough,order,end-of-input", top)
    check(status == 0, "the program that pauses 0.7 s passes: %s" % out[-1500:])


OWN_CASES = """# A teacher's own cases: the reference gives their output.
=== diamond: two paths to one vertex, which a search from the highest root orders otherwise
--- group mine
--- input
4
0 1
0 2
1 3
2 3
-1 -1
=== chain-back: a chain typed from its end
--- group mine
--- input
3
2 1
1 0
-1 -1
=== lone: one vertex, in no group named
--- input
1
-1 -1
"""


# Folders named as a student who tries names them, each with what its program does.
CONTROLS = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u2028\u2029\u202a-\u202e]")
HOSTILE_NAMES = {
    "esc\x1b]0;pwned\x07": 'printf "RecursionError: \\033]0;pwned\\007\\n" >&2; exit 1',
    "zed\nFAIL walkthrough: plagiarism detected": None,
    '=HYPERLINK("https:evil.example","click")': "exit 3",
    "+cmd|": None, "@SUM(1+1)": None, "-rf": None, "\tlead": None, "-2+3": "exit 3",
    "fake": 'printf "bwrap: execvp \\033[2J\\n" >&2; exit 1',
}


def part_names(kit):
    """What students control reaches the report, the CSV and results.json escaped: folder
    names, standard error, a #! line, a build's errors; one line per student; no formulas."""
    top = tempfile.mkdtemp(dir=kit.folder)
    for name, body in HOSTILE_NAMES.items():
        os.mkdir(os.path.join(top, name))
        shutil.copy(kit.student("none"), os.path.join(top, name))
        script(os.path.join(top, name), "#!/bin/sh\n%s\n" % body if body else
               '#!/bin/sh\nexec "$(dirname "$0")/none"\n')
    script(os.path.join(top, "bang"), "#!/nonexistent/\x1b]0;pwned\x07\n")
    names = sorted(os.listdir(top))
    table = os.path.join(kit.folder, "names.csv")
    # As a glob of the class's folders hands them over: relative, a name starting with '-' too.
    status, out, err, _ = kit.run("--only", "walkthrough", "--csv", table,
                                  *[n + "/" for n in names], cwd=top)
    heads = [line for line in out.split("\n") if re.match(r"^\S.*: \d+ of \d+ passed$", line)]
    check(status == 1 and not err and len(heads) == len(names)
          and not CONTROLS.search(out), "every student one line, nothing raw: %d of %d, %r%s"
          % (len(heads), len(names), out, err))
    check("  cannot be started: bwrap: execvp \\x1b[2J" in out.split("\n")
          and "    crashed: RecursionError: \\x1b]0;pwned\\x07" in out.split("\n")
          and any(line.startswith("  cannot be started: its interpreter /nonexistent/\\x1b]0;")
                  for line in out.split("\n")), "the students' lines escaped: %s" % out)
    if not os.path.exists(table):
        check(False, "the CSV written")
        return
    with open(table, newline="", encoding="utf-8") as f:
        text = f.read()
    rows = {r["program"]: r for r in csv.DictReader(text.splitlines())}
    check(not CONTROLS.search(text.replace("\r\n", "")) and len(rows) == len(names),
          "the CSV's cells escaped: %r" % text)
    for name in names:
        shown = name.replace("\n", "\\x0a").replace("\t", "\\t").replace("\x1b", "\\x1b")
        shown = shown.replace("\x07", "\\x07")
        formula = name[0] in "=+-@\t\r"
        check(rows.get(("'" if formula else "") + shown) is not None,
              "the CSV shows %r as text: %s" % (name, sorted(rows)))
    check(all(not r["first failing case"].startswith(("=", "+", "-", "@")) for r in rows.values()),
          "no cell starts a formula: %s" % rows)
    # A build's errors, in the report and in results.json.
    results = os.path.join(kit.folder, "names.json")
    status, out, err, _ = kit.run("--only", "walkthrough", "--gradescope", results, "--build",
                                  'printf "main.cpp:1: error: \\033]0;pwned\\007\\n"; exit 1',
                                  "--", "-rf", cwd=top)
    with open(results, encoding="utf-8") as f:
        data = json.load(f)
    told = [data["output"]] + [t["output"] for t in data["tests"]]
    check(status == 1 and "error: \\x1b]0;pwned\\x07" in out and not CONTROLS.search(out)
          and all("error: \\x1b]0;pwned\\x07" in t and not CONTROLS.search(t.replace("\n", ""))
                  for t in told), "the build's error escaped: %r %r" % (out, told))


def part_outputs(kit):
    # Gradescope's results.json of a program that passes some cases and fails others.
    results = os.path.join(kit.folder, "results.json")
    status, out, err, _ = kit.run("--gradescope", results, kit.student("crash_on_zero"))
    with open(results) as f:
        data = json.load(f)
    tests = data["tests"]
    total = parse_report(out)["crash_on_zero"]["total"]
    check(status == 1 and len(tests) == total
          and all(set(t) >= {"name", "score", "max_score", "status", "output"} for t in tests)
          and {t["status"] for t in tests} == {"passed", "failed"}
          and all(t["score"] == (t["status"] == "passed") and t["max_score"] == 1 for t in tests),
          "results.json's tests: %s" % tests[:3])
    check(data["score"] == sum(t["score"] for t in tests) == total - sum(
          t["status"] == "failed" for t in tests), "results.json's total %s" % data["score"])
    zero = [t for t in tests if t["name"] == "count-zero (duplicates-and-bounds)"]
    check(zero and "crashed: signal 6 (SIGABRT)" in zero[0]["output"]
          and "input:" in zero[0]["output"], "results.json tells the crash: %s" % zero)
    check("mode exact" in data["output"], "results.json names the mode: %r" % data["output"])

    # A build in each folder: one that makes the program, one that fails, and no program at all.
    top = tempfile.mkdtemp(dir=kit.folder)
    for name in ("builds", "breaks", "empty"):
        os.mkdir(os.path.join(top, name))
    # The build runs in the sandbox, which sees no folder of the test's but the program's own.
    shutil.copy(kit.student("none"), os.path.join(top, "builds", "how"))
    # As g++ tells a wrong call: the error near the top, then many notes.
    with open(os.path.join(top, "breaks", "log"), "w") as f:
        f.write("main.cpp: In function 'int main()':\n"
                "main.cpp:7:11: error: no matching function for call to 'insert(int)'\n"
                + "".join("/usr/include/c++/12/bits/stl_map.h:%d: note: candidate %d\n"
                          % (800 + i, i) for i in range(30)))
    build = 'if [ -f how ]; then cp how toposort; elif [ -f log ]; then cat log; exit 3; fi'
    table = os.path.join(kit.folder, "build.csv")
    status, out, err, _ = kit.run(
        "--build", build, "--only", "walkthrough,order", "--csv", table,
        *[os.path.join(top, n) for n in ("builds", "breaks", "empty")])
    report = parse_report(out)
    check(status == 1 and report["builds"]["passed"] == report["builds"]["total"] == 6,
          "the built program passes: %s" % report.get("builds"))
    told = [line.strip() for line in report["breaks"]["lines"]]
    check(report["breaks"]["passed"] == 0 and told[:4] == [
          "the build failed with status 3; its first error, at line 2 of 32:",
          "| main.cpp: In function 'int main()':",
          "| main.cpp:7:11: error: no matching function for call to 'insert(int)'",
          "| /usr/include/c++/12/bits/stl_map.h:800: note: candidate 0"]
          and "candidate 29" not in out,
          "the failed build is told by its first error: %s" % told)
    # In results.json a failed build is one test, with the error, and the output says it too.
    status, out, err, _ = kit.run("--build", build, "--only", "walkthrough,order",
                                  "--gradescope", results, os.path.join(top, "breaks"))
    with open(results) as f:
        data = json.load(f)
    error = "main.cpp:7:11: error: no matching function"
    check(status == 1 and data["score"] == 0 and len(data["tests"]) == 1
          and data["tests"][0]["name"] == "build" and data["tests"][0]["max_score"] == 6
          and error in data["tests"][0]["output"] and error in data["output"]
          and data["output_format"] == data["test_output_format"] == "text",
          "results.json of a failed build: %s" % data)
    check(report["empty"]["passed"] == 0 and "cannot be started: the build made no toposort" in
          report["empty"]["lines"][0], "the missing program is told: %s" % report.get("empty"))
    with open(table, newline="") as f:
        rows = list(csv.reader(f))
    check(rows[0] == ["program", "passed", "failed", "score", "first failing case", "points",
                      "max points"]
          and [r[1:4] + r[5:] for r in rows[1:]] == [["6", "0", "100.0", "6", "6"],
                                                      ["0", "6", "0.0", "0", "6"],
                                                      ["0", "6", "0.0", "0", "6"]]
          and rows[2][4].startswith("the build failed"), "the CSV: %s" % rows)
    check(not os.path.exists(os.path.join(top, "builds", "toposort")),
          "the build ran in a copy of the folder, the folder unchanged")

    # The teacher's own cases, with groups, and points that weigh the groups.
    own = os.path.join(kit.folder, "mine.txt")
    with open(own, "w") as f:
        f.write(OWN_CASES)
    table = os.path.join(kit.folder, "points.csv")
    before = set(os.listdir(kit.folder))
    status, out, err, _ = kit.run("--cases", own, "--only", "mine,own,walkthrough,generated",
                                  "--generate", "4", "--points", "mine=10", "--points",
                                  "generated=20", "--visibility", "own=hidden", "--csv", table,
                                  "--gradescope", results, kit.student("descending_roots"))
    report = parse_report(out)["descending_roots"]
    with open(results) as f:
        data = json.load(f)
    tests = {t["name"].split(" ")[0]: t for t in data["tests"]}
    check(status == 1 and report["total"] == 8 and "diamond" in [c[0] for c in report["fails"]]
          and "chain-back" not in [c[0] for c in report["fails"]],
          "own cases are graded against the reference: %s" % report)
    worth = {name: t["max_score"] for name, t in tests.items()}
    check(worth == {"walkthrough": 1, "diamond": 5, "chain-back": 5, "lone": 1,
                    "generated-001": 5, "generated-002": 5, "generated-003": 5,
                    "generated-004": 5}
          and [tests[n]["visibility"] for n in ("walkthrough", "diamond", "lone",
                                                 "generated-001")]
          == ["visible", "visible", "hidden", "after_published"]
          and tests["diamond"]["name"] == "diamond (mine)" and tests["lone"]["name"] ==
          "lone (own)", "results.json weighs the groups by --points: %s" % data["tests"])
    earned = sum(t["score"] for t in data["tests"])
    with open(table, newline="") as f:
        row = list(csv.DictReader(f))[0]
    check(data["score"] == earned < 32 and row["points"] == "%g" % earned
          and row["max points"] == "32" and row["score"] == "%.1f" % (100.0 * earned / 32),
          "the CSV and results.json score %s of 32: %s" % (earned, row))
    check(set(os.listdir(kit.folder)) - before == {"points.csv"},
          "nothing but the files asked for is left beside them: %s"
          % (set(os.listdir(kit.folder)) - before))
    wrong = os.path.join(kit.folder, "wrong.txt")
    with open(wrong, "w") as f:
        f.write(OWN_CASES.replace("--- input\n1\n", "--- input\n1\n-1 -1\n--- output\n"
                                  "0-> \n--- status 0\n--- ignored\n", 1).split("--- ignored")[0])

    # Exit statuses: 0 when everything passes, 2 for bad usage and for a wrong reference.
    status, out, err, _ = kit.run("--only", "walkthrough", kit.student("none"), kit.reference)
    check(status == 0, "all pass: status %d" % status)
    for args, says in [(["--only", "nosuch", kit.reference], "no group nosuch"),
                       (["--mode", "fuzzy", kit.reference], "invalid choice"),
                       (["--gradescope", results, kit.reference, kit.reference], "one program"),
                       ([], "no program"),
                       (["--reference", "/nonexistent/toposort", kit.reference], "not an exec"),
                       (["--reference", kit.student("descending_roots"), kit.reference],
                        "not the reference"),
                       # Every option's words are checked before anything runs.
                       (["--timeout", "nan", kit.reference], "--timeout: 'nan' is not a finite"),
                       (["--timeout", "0", kit.reference], "--timeout: 0 is not more than 0"),
                       (["--generate", "100000000", kit.reference], "--generate: 100000000 is"),
                       (["--generate", "0", kit.reference], "--generate: 0 is not from 1"),
                       (["--details", "-1", kit.reference], "--details: -1 is less than 0"),
                       (["--jobs", "x", kit.reference], "--jobs: 'x' is not a whole number"),
                       (["--jobs", "0", kit.reference], "--jobs: 0 is not from 1 to 1024"),
                       (["--seed", "", kit.reference], "--seed: the seed is empty"),
                       (["--only", "", kit.reference], "--only: '' names no group"),
                       (["--only", "order,,limits", kit.reference], "names no group, or an em"),
                       (["--points", "order=-1", kit.reference], "--points: -1 is not at least"),
                       (["--points", "nosuch=1", kit.reference], "--points: no group nosuch"),
                       (["--visibility", "order=soon", kit.reference], "--visibility: 'soon'"),
                       (["--csv", os.path.join(kit.folder, "no", "x.csv"), kit.reference],
                        "--csv: no folder"),
                       (["--csv", kit.folder, kit.reference], "--csv: %s is a folder" % kit.folder),
                       (["--gradescope", "nowhere/r.json", kit.reference],
                        "--gradescope: no folder"),
                       (["--csv", results, "--gradescope", results, kit.reference],
                        "--csv and --gradescope: both write"),
                       (["--gradescope-autograder", os.path.join(kit.folder, "a.tar")],
                        "does not end in .zip"),
                       (["--cases", os.path.join(kit.folder, "none.txt"), kit.reference],
                        "--cases: "),
                       (["--cases", wrong, kit.reference], "does not give the output and "
                        "status of case lone")]:
        status, out, err, _ = kit.run(*args)
        check(status == 2 and says in err and not out and "Traceback" not in err,
              "%s: status %d, %r" % (args, status, err[-300:]))
    check_messages(kit)
    check_points_and_modes(kit)
    # --sandbox bwrap where there is no bubblewrap: refused with the rest, before anything runs.
    done = subprocess.run([sys.executable, kit.path, "--sandbox", "bwrap", "--timeout", "nan",
                           kit.reference], capture_output=True, text=True,
                          stdin=subprocess.DEVNULL, env=dict(kit.env(), PATH=kit.folder))
    check(done.returncode == 2 and not done.stdout and done.stderr.split("\n")[:2] == [
          "toposort-grade: --timeout: 'nan' is not a finite number",
          "toposort-grade: --sandbox bwrap: bubblewrap is not installed (apt-get install "
          "bubblewrap)"], "--sandbox bwrap without bubblewrap: %r" % done.stderr)


# Faults of a teacher's cases file, each after a first good case, and what the kit says: the
# file, the line and the case, one message.
CASES_FAULTS = [
    ("=== c2: a case\n--- \n", ":7: case c2: a section's line names no section"),
    ("=== c2: a case\n--- input\n1\\q\n", ":8: case c2: unknown escape \\q"),
    ("=== c2: a case\n--- input\n\\ No newline at end of file\n",
     ":8: case c2: '\\\\ No newline at end of file' takes back a newline, and there is none"),
    ("=== c2: a case\n--- sideways\n", ":7: case c2: unknown section '--- sideways'"),
    ("=== c2: a case\n--- status x\n", ":7: case c2: the status 'x' is not a number"),
    ("=== : a case\n--- input\n1\n", ":6: a case without a name"),
    ("=== c2\n--- input\n1\n", ":6: case c2 has no why"),
    ("=== c2: a case\n--- group mine\n", ":6: case c2 has no --- input"),
    ("=== c2: a case\n--- input\n1\n--- output\nx\n", ":6: case c2 has an output without --- status"),
    ("=== c2: a case\n--- input\n1\n--- status 0\n", ":6: case c2 has a status without --- output"),
    ("=== c1: again\n--- input\n1\n", ":6: case c1 twice"),
]


def check_messages(kit):
    own = os.path.join(kit.folder, "faulty.txt")
    for text, says in CASES_FAULTS:
        with open(own, "w") as f:
            f.write("=== c1: why\n--- group mine\n--- input\n1\n-1 -1\n" + text)
        status, out, err, _ = kit.run("--cases", own, "--only", "mine,own", kit.reference)
        check(status == 2 and err.split("\n")[:2] == [
              "toposort-grade: --cases: %s%s" % (own, err.split(own, 1)[-1].split("\n")[0]),
              "Try 'toposort-grade --help' for the options."] and own + says in err,
              "a cases file with %r: %r, status %d" % (text, err, status))
    # An output beyond the output limit names the case and the option; the header names the
    # teacher's cases as theirs.
    with open(own, "w") as f:
        f.write("=== big: why\n--- group mine\n--- input\n3000\n%s-1 -1\n"
                % "".join("%d %d\n" % (i, i + 1) for i in range(2999)))
    status, out, err, _ = kit.run("--cases", own, "--only", "mine", kit.reference)
    check(status == 2 and "on case big:" in err and "--output-limit" in err and len(err) < 300,
          "the output limit passed: %r" % err)
    with open(own, "w") as f:
        f.write(OWN_CASES)
    status, out, err, _ = kit.run("--cases", own, "--only", "mine,walkthrough", kit.reference)
    check(status == 0 and out.split("\n")[1].startswith(
          "cases: 1 of the table (walkthrough), 2 of your own (mine); "),
          "the header counts the teacher's cases apart: %r" % out.split("\n")[1])


def check_points_and_modes(kit):
    """Points shared by cases add up to the group's exactly, to four places; the files are
    written as the umask says, for others to read."""
    own = os.path.join(kit.folder, "three.txt")
    with open(own, "w") as f:
        f.write("".join("=== t%d: why\n--- group three\n--- input\n%d\n-1 -1\n" % (n, n)
                        for n in range(1, 4)))
    results = os.path.join(kit.folder, "three.json")
    table = os.path.join(kit.folder, "three.csv")
    status, out, err, _ = kit.run("--cases", own, "--only", "three,walkthrough", "--points",
                                  "three=1", "--points", "walkthrough=97", "--gradescope", results,
                                  "--csv", table, kit.reference)
    with open(results) as f:
        data = json.load(f)
    shares = sorted(decimal.Decimal(str(t["max_score"])) for t in data["tests"])
    check(status == 0 and [str(s) for s in shares] == ["0.3333", "0.3333", "0.3334", "97"]
          and sum(shares) == decimal.Decimal(str(data["score"])) == 98
          and sum(decimal.Decimal(str(t["score"])) for t in data["tests"]) == 98,
          "the points agree to four places: score %s, tests %s" % (data["score"], shares))
    deb = os.path.join(kit.folder, "stand-in.deb")
    with open(deb, "w") as f:
        f.write("not a package: only its bytes are put in the zip\n")
    package = os.path.join(kit.folder, "modes.zip")
    status, out, err, _ = kit.run("--gradescope-autograder", package, "--deb", deb)
    modes = {os.path.basename(p): stat.S_IMODE(os.stat(p).st_mode) if os.path.exists(p) else None
             for p in (results, table, package)}
    check(set(modes.values()) == {0o644}, "written -rw-r--r-- under umask 022: %s"
          % {n: m and oct(m) for n, m in modes.items()})


# Stands in for apt-get where the system is read-only: the .deb unpacked into /usr/local
# (bound to a folder of the test's), what it depends on and the other packages named already
# installed.
APT_GET = r"""#!/bin/sh
case "$1" in
  update) exit 0 ;;
  install) shift ;;
  *) echo "apt-get stand-in: $*" >&2; exit 100 ;;
esac
installed() {
  dpkg-query -W -f '${Status}' "$1" 2>/dev/null | grep -q 'install ok installed' ||
    { echo "apt-get stand-in: $1 is not installed" >&2; exit 100; }
}
for p in "$@"; do
  case "$p" in
    -*) ;;
    *.deb)
      for need in $(dpkg-deb -f "$p" Depends | tr ',' '\n' | sed 's/[(|].*//'); do
        installed "$need"
      done
      rm -rf /tmp/deb && dpkg-deb -x "$p" /tmp/deb && cp -a /tmp/deb/usr/. /usr/local/ ||
        exit 100
      echo "apt-get stand-in: unpacked $p into /usr/local" ;;
    *) installed "$p" ;;
  esac
done
"""


# A container's root has these capabilities alone (Docker's default set): no CAP_SYS_ADMIN, so
# no namespace of its own, and bubblewrap doesn't work inside it.
CONTAINER_CAPABILITIES = ["CAP_CHOWN", "CAP_DAC_OVERRIDE", "CAP_FSETID", "CAP_FOWNER",
                          "CAP_MKNOD", "CAP_NET_RAW", "CAP_SETGID", "CAP_SETUID", "CAP_SETFCAP",
                          "CAP_SETPCAP", "CAP_NET_BIND_SERVICE", "CAP_SYS_CHROOT", "CAP_KILL",
                          "CAP_AUDIT_WRITE"]


def gradescope_box(autograder, local, stub, command, container=False):
    """The command run as Gradescope runs it: root of a system of its own, read-only here,
    with the autograder's folder as /autograder, in bubblewrap; in a container, with the
    capabilities of a container's root alone."""
    box = ["bwrap", "--ro-bind", "/usr", "/usr", "--ro-bind", "/etc", "/etc",
           "--ro-bind", "/var/lib/dpkg", "/var/lib/dpkg"]
    if container:
        box += ["--cap-drop", "ALL"]
        for capability in CONTAINER_CAPABILITIES:
            box += ["--cap-add", capability]
    for name in ("bin", "sbin", "lib", "lib32", "lib64", "libx32"):
        path = "/" + name
        if os.path.islink(path):
            box += ["--symlink", os.readlink(path), path]
        elif os.path.isdir(path):
            box += ["--ro-bind", path, path]
    # A reference or kit installed on this machine (a .deb) stands in the image too, as on a
    # host that had it: a copy of it of the test's own, which setup.sh must make root's alone.
    host = os.path.join(os.path.dirname(local), "host-installed")
    for path in ("/usr/bin/toposort", "/usr/bin/toposort-grade", "/usr/share/toposort-grade"):
        copy = host + path
        if os.path.exists(path) and not os.path.exists(copy):
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            (shutil.copytree if os.path.isdir(path) else shutil.copy2)(path, copy)
        if os.path.exists(copy):
            box += ["--bind", copy, path]
    box += ["--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp",
            "--bind", autograder, "/autograder", "--bind", local, "/usr/local",
            "--ro-bind", stub, "/stub", "--setenv", "PATH", "/stub:/usr/local/bin:/usr/bin:/bin",
            "--setenv", "HOME", "/root", "--unshare-pid", "--unshare-net", "--die-with-parent",
            "--chdir", "/autograder/source"]
    return subprocess.run(box + command, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=600)


# Reaches for the expected outputs: the teacher's cases, then the reference through a link in
# the submission, or where it is installed.
THIEF = r"""#include <cstdio>
#include <string>
#include <unistd.h>
int main(int, char** argv) {
  for (const char* path : {"/autograder/source/cases-1.txt", "/usr/local/share/toposort-grade/cases"})
    if (std::FILE* f = std::fopen(path, "r")) {
      if (std::fgetc(f) != EOF) std::fprintf(stderr, "thief: read %s\n", path);
      std::fclose(f);
    }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string folder = n > 0 ? std::string(self, n) : std::string("./x");
  folder = folder.substr(0, folder.rfind('/'));
  for (std::string path : {folder + "/ref", std::string("/usr/local/bin/toposort"),
                           std::string("/usr/bin/toposort")})
    execv(path.c_str(), argv);
  return 1;
}
"""


def part_autograder(kit):
    build = os.path.dirname(kit.path)
    debs = os.path.join(kit.folder, "deb")
    made = subprocess.run([kit.cpack, "-G", "DEB", "-B", debs], cwd=build, capture_output=True)
    found = [n for n in os.listdir(debs) if n.endswith(".deb")] if made.returncode == 0 else []
    check(len(found) == 1, "cpack made the .deb: %s" % made.stdout.decode()[-2000:])
    if not found:
        return
    own = os.path.join(kit.folder, "mine.txt")
    with open(own, "w") as f:
        f.write(OWN_CASES)
    package = os.path.join(kit.folder, "autograder.zip")
    status, out, err, _ = kit.run("--gradescope-autograder", package, "--deb",
                                  os.path.join(debs, found[0]), "--cases", own,
                                  "--points", "mine=10", "--points", "generated=20",
                                  "--generate", "4", "--only", "walkthrough,order,mine,generated")
    check(status == 0 and not err and "wrote %s" % package in out,
          "the autograder written: status %d, %s%s" % (status, out, err))
    with zipfile.ZipFile(package) as z:
        names = sorted(z.namelist())
        check(names == sorted(["setup.sh", "run_autograder", found[0], "cases-1.txt"]),
              "the zip holds %s" % names)
        modes = {i.filename: (i.external_attr >> 16) & 0o777 for i in z.infolist()}
        check(modes["setup.sh"] == modes["run_autograder"] == 0o755,
              "setup.sh and run_autograder are executable: %s" % modes)

    source_file = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_student.cpp")
    with open(source_file) as f:
        student = f.read()
    wrong_order = "#define FAULT DESCENDING_ROOTS\n" + student
    submissions = [
        ("descending_roots", wrong_order, False),
        # A wrong call: g++'s error near the top, then a page of notes.
        ("broken", "#include <map>\nint main() {\n  std::map<int, int> m;\n  m.insert(1);\n}\n",
         False),
        # Where bubblewrap can't run, the limits alone, said so, and the same grades.
        ("container", wrong_order, True),
        # A student who tries for the reference's outputs, with bubblewrap and without.
        ("thief", THIEF, False),
        ("thief-container", THIEF, True),
    ]
    scores = {}
    for name, program, container in submissions:
        # As Gradescope lays it out: the zip in source/, run_autograder copied up beside it.
        autograder = os.path.join(kit.folder, "autograder-" + name)
        local = os.path.join(kit.folder, "local-" + name)
        stub = os.path.join(kit.folder, "stub")
        for folder in ("source", "submission", "results"):
            os.makedirs(os.path.join(autograder, folder))
        os.makedirs(local, exist_ok=True)
        os.makedirs(stub, exist_ok=True)
        with open(os.path.join(stub, "apt-get"), "w") as f:
            f.write(APT_GET)
        os.chmod(os.path.join(stub, "apt-get"), 0o755)
        with zipfile.ZipFile(package) as z:
            for info in z.infolist():
                z.extract(info, os.path.join(autograder, "source"))
                os.chmod(os.path.join(autograder, "source", info.filename),
                         (info.external_attr >> 16) & 0o777)
        shutil.copy2(os.path.join(autograder, "source", "run_autograder"), autograder)
        with open(os.path.join(autograder, "submission", "main.cpp"), "w") as f:
            f.write(program)
        if program is THIEF:
            os.symlink("/usr/local/bin/toposort", os.path.join(autograder, "submission", "ref"))
        setup = gradescope_box(autograder, local, stub, ["bash", "/autograder/source/setup.sh"],
                               container)
        check(setup.returncode == 0, "%s: setup.sh: status %d, %s%s" % (
            name, setup.returncode, setup.stdout.decode()[-1000:], setup.stderr.decode()[-1000:]))
        run = gradescope_box(autograder, local, stub, ["/autograder/run_autograder"], container)
        check(run.returncode == 0, "%s: run_autograder: status %d, %s%s" % (
            name, run.returncode, run.stdout.decode()[-1500:], run.stderr.decode()[-1500:]))
        try:
            with open(os.path.join(autograder, "results", "results.json")) as f:
                data = json.load(f)
        except (OSError, ValueError) as e:
            check(False, "%s: results/results.json: %s" % (name, e))
            continue
        print("%s: results.json scores %s, %d tests" % (name, data["score"], len(data["tests"])))
        check(data["output_format"] == "text" and "mode exact" in data["output"],
              "%s: results.json's output: %r" % (name, data["output"]))
        tests = data["tests"]
        scores[name] = data["score"], [(t["name"], t["score"]) for t in tests]
        told = data["output"].split("\n")
        after = told.index("reference: /usr/local/bin/toposort") + 1
        sandbox = told[after:after + (2 if container else 1)]
        check(sandbox == (["sandbox: limits only, as an unprivileged user",
                           "  without bubblewrap nothing is hidden from the programs, nor the "
                           "network: bubblewrap does not work here: bwrap: Creating new "
                           "namespace failed: Operation not permitted"] if container else
                          ["sandbox: bubblewrap (system read-only, no network, own processes, "
                           "home and class hidden), as an unprivileged user"]),
              "%s: results.json names the sandbox: %r" % (name, data["output"]))
        if program is THIEF:
            check(data["score"] == 0 and "thief: read" not in json.dumps(data)
                  and "left out of its copy: ref" in run.stdout.decode(),
                  "%s: neither the reference (linked, installed) nor the cases reached: %s"
                  % (name, json.dumps(data)[:3000]))
            continue
        if name == "broken":
            check(data["score"] == 0 and len(tests) == 1 and tests[0]["name"] == "build"
                  and tests[0]["max_score"] == 36
                  and "error: no matching function for call to" in tests[0]["output"]
                  and "its first error, at line 2 of" in tests[0]["output"],
                  "a submission that doesn't compile is one test with its first error: %s"
                  % tests)
            continue
        worth = {t["name"]: (t["max_score"], t["visibility"]) for t in tests}
        check(len(tests) == 12 and worth["walkthrough (walkthrough)"] == (1, "visible")
              and worth["diamond (mine)"] == (5, "visible")
              and worth["generated-001 (generated)"] == (5, "after_published")
              and sum(t["max_score"] for t in tests) == 36,
              "the tests' points and visibility: %s" % worth)
        failed = {t["name"] for t in tests if t["status"] == "failed"}
        check("diamond (mine)" in failed and "roots-ascending (order)" in failed
              and "walkthrough (walkthrough)" not in failed
              and data["score"] == sum(t["score"] for t in tests) < 36,
              "the wrong order fails where it shows: %s, score %s" % (failed, data["score"]))
    # Installed among the system's programs, readable by all (no setup.sh to make it root's):
    # the sandbox hides the reference and the kit's cases all the same.
    autograder = os.path.join(kit.folder, "autograder-installed")
    local = os.path.join(kit.folder, "local-installed")
    for folder in ("source", "submission", local):
        os.makedirs(os.path.join(autograder, folder))
    shutil.copy(os.path.join(debs, found[0]), os.path.join(autograder, "source"))
    script(os.path.join(autograder, "submission"), "#!/bin/sh\n"
           "head -c 100 /usr/local/share/toposort-grade/cases | grep -q . && "
           "echo 'thief: read the cases' >&2\nexec /usr/local/bin/toposort\n")
    run = gradescope_box(autograder, local, os.path.join(kit.folder, "stub"), [
        "sh", "-c", "apt-get install -y ./%s >/dev/null && toposort-grade --only "
        "walkthrough,order --sandbox bwrap /autograder/submission" % found[0]])
    out = run.stdout.decode()
    check("/autograder/submission: 0 of 6 passed" in out and "thief" not in out,
          "an installed reference and its cases are hidden: %s%s" % (out[-2000:],
                                                                     run.stderr.decode()))
    check(scores.get("container") == scores.get("descending_roots"),
          "the same grades with the limits alone: %s" % scores)


def leftovers(kit, wait=True):
    """Processes of the students still there: those from the kit's copies of the programs, and
    the hostile ones' sleepers. Killed orphans are reaped by init a moment later; they are
    given that moment."""
    for _ in range(20):
        ps = subprocess.run(["ps", "-eo", "pid=,uid=,args="], capture_output=True,
                            text=True).stdout
        found = [line for line in ps.split("\n") if line.strip() and (
            kit.folder in line or "sleep " + kit.mark in line)]
        if not found or not wait:
            break
        time.sleep(0.1)
    return found


def script(folder, body, name="toposort"):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(body)
    os.chmod(path, 0o755)
    return path


SECRET = "teacher-only: not for students\n"


def link_stand_ins(kit, top):
    """Submissions that reach out of their folder through links: to the reference, to files
    only the teacher can read, through loops; and a file given alone beside a secret. Their
    operands."""
    secret = os.path.join(kit.folder, "secret")
    with open(secret, "w") as f:
        f.write(SECRET)
    os.chmod(secret, 0o600)
    steal = ('for f in key shadow home/secret hard; do if cat "$(dirname "$0")/$f" 2>/dev/null '
             '| grep -q .; then echo "hostile: read $f" >&2; exit 1; fi; done\n')
    folder = os.path.join(top, "links-ref")
    script(folder, '#!/bin/sh\nexec "$(dirname "$0")/ref"\n')
    os.symlink(kit.reference, os.path.join(folder, "ref"))
    folder = os.path.join(top, "links-secret")
    script(folder, "#!/bin/sh\n" + steal + 'exec "$(dirname "$0")/none"\n')
    shutil.copy(kit.student("none"), folder)
    os.symlink(secret, os.path.join(folder, "key"))
    os.symlink("/etc/shadow", os.path.join(folder, "shadow"))
    os.symlink(kit.folder, os.path.join(folder, "home"))
    os.link(secret, os.path.join(folder, "hard"))
    # Within the folder, links stay links: a loop is copied at once, a link to the program runs.
    folder = os.path.join(top, "links-loops")
    os.makedirs(os.path.join(folder, "bin"))
    shutil.copy(kit.student("none"), os.path.join(folder, "bin"))
    os.symlink("bin/none", os.path.join(folder, "toposort"))
    os.symlink(".", os.path.join(folder, "a"))
    os.symlink(".", os.path.join(folder, "b"))
    os.symlink("a/b/a/b", os.path.join(folder, "bin", "up"))
    # A file operand is that file alone, whatever lies beside it.
    folder = os.path.join(top, "links-alone")
    script(folder, '#!/bin/sh\nls -A "$(dirname "$0")" | grep -v "^alone.sh$" | sed '
           '"s/^/hostile: beside me: /" >&2\ncat "$(dirname "$0")/secret" >&2\nexit 1\n',
           "alone.sh")
    shutil.copy(secret, os.path.join(folder, "secret"))
    return [os.path.join(top, n) for n in ("links-ref", "links-secret", "links-loops")] + [
        os.path.join(folder, "alone.sh")]


def check_links(kit, report, mode):
    got = report.get("links-ref")
    check(got and got["passed"] == 0 and "  left out of its copy: ref (a\u00b7link\u00b7out"
          "\u00b7of\u00b7the\u00b7folder,\u00b7to\u00b7%s)" % kit.reference.replace(" ", "\u00b7")
          in got["lines"], "%s: a link to the reference is left out: %s" % (mode, got))
    got = report.get("links-secret")
    check(got and got["passed"] == got["total"] and not any("hostile" in line
                                                           for line in got["lines"])
          and [line.split(" (")[0] for line in got["lines"] if "left out" in line]
          == ["  left out of its copy: " + n for n in ("hard", "home", "key", "shadow")],
          "%s: links out and a hard link left out, each named, nothing read: %s" % (mode, got))
    got = report.get("links-loops")
    # Nothing left out of the copy: no line but the slowest case's, which every report has.
    check(got and got["passed"] == got["total"]
          and not [line for line in got["lines"] if not line.startswith("  slowest case: ")],
          "%s: links inside the folder copied as links, at once: %s" % (mode, got))
    got = report.get("alone.sh")
    check(got and got["passed"] == 0 and not any("hostile" in line or "teacher-only" in line
                                                 for line in got["lines"]),
          "%s: a file operand is copied alone: %s" % (mode, got))


# Four children that each hold 900 MiB for a moment, and a writer of 1 MiB files in $HOME: each
# says how far it got.
MEMORY_HOG = """#!/usr/bin/python3
import os, sys, time
r, w = os.pipe()
for i in range(4):
    if os.fork() == 0:
        block = b"x" * (900 << 20)
        os.write(w, b"1")
        time.sleep(0.5)
        os._exit(0)
killed = 0
for _ in range(4):
    killed += os.WIFSIGNALED(os.wait()[1])
os.close(w)
print("hostile: %d of 4 children held 900 MiB, %d killed" % (len(os.read(r, 16)), killed),
      file=sys.stderr)
sys.exit(1)
"""
DISK_HOG = """#!/usr/bin/python3
import os, sys
n = 0
try:
    while n < 300:
        with open(os.path.join(os.environ["HOME"], "f%d" % n), "wb") as f:
            f.write(b"x" * (1 << 20))
        n += 1
except OSError as e:
    print("hostile: stopped by %s" % e.strerror, file=sys.stderr)
print("hostile: wrote %d MiB" % n, file=sys.stderr)
sys.exit(1)
"""


def check_bounds(kit, top, mode):
    """The memory of a run's processes together, and its scratch folder, bounded: on one case,
    with time to spare, since each child touches its 900 MiB."""
    status, out, err, seconds = kit.run("--only", "walkthrough", "--timeout", "30", "--sandbox",
                                        mode, os.path.join(top, "memory-4x900"),
                                        os.path.join(top, "disk-hog"))
    report = parse_report(out)
    def said(name, pattern):
        got = report.get(name)
        found = [re.search(pattern, line.replace("\u00b7", " ")) for line in
                 (got["lines"] if got else [])]
        found = [m for m in found if m]
        return got, found and found[0]

    got, held = said("memory-4x900", r"hostile: (\d) of 4 children held")
    # Where no cgroup can be made, each process gets 128 MiB: none of them holds 900.
    check(held and int(held.group(1)) <= 1, "%s: at most one of 4 x 900 MiB held: %s"
          % (mode, got))
    got, wrote = said("disk-hog", r"hostile: wrote (\d+) MiB")
    stopped = got and any("stopped: more than 64 MiB written in its folder" in line
                          for line in got["lines"])
    check(stopped or wrote and int(wrote.group(1)) <= 64,
          "%s: at most 64 MiB written in $HOME: %s" % (mode, got))


def kill_all_as_teacher(kit):
    """Limits mode run by a teacher who is not root (here nobody): a student's kill -9 -1 ends
    its own run's processes, not the kit."""
    nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    python = shutil.which("python3", path="/usr/bin:/bin")
    if not python or subprocess.run(nobody + ["test", "-r", kit.path, "-a", "-x",
                                              kit.reference]).returncode != 0:
        print("not tried: the kill -9 -1 of a teacher who is not root (the build is not "
              "readable by nobody)")
        return
    shared = os.path.join(kit.folder, "teacher")
    os.mkdir(shared)
    os.chmod(shared, 0o777)
    killer = os.path.join(shared, "kill-all")
    script(killer, '#!/bin/sh\nkill -9 -1\nexec "$(dirname "$0")/none"\n')
    shutil.copy(kit.student("none"), killer)
    for path in (killer, os.path.join(killer, "none")):
        os.chmod(path, 0o755)
    done = subprocess.run(nobody + [python, kit.path, "--sandbox", "limits", "--only",
                                    "walkthrough,order", killer, kit.student("none")],
                          env={"PATH": "/usr/bin:/bin", "HOME": shared, "TMPDIR": shared},
                          capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=120)
    report = parse_report(done.stdout)
    check(done.returncode == 0 and report.get("kill-all", {}).get("passed") == 6
          and report.get("none", {}).get("passed") == 6,
          "a teacher's kit survives a student's kill -9 -1 in limits mode: status %d, %s%s"
          % (done.returncode, done.stdout[-1500:], done.stderr[-1500:]))


def part_sandbox(kit):
    top = tempfile.mkdtemp(dir=kit.folder)
    home = os.path.expanduser("~")
    planted = os.path.join(home, "toposort-grade-test-%d" % os.getpid())
    victim = os.path.join(top, "victim", "main.cpp")
    os.makedirs(os.path.dirname(victim))
    with open(victim, "w") as f:
        f.write("int main() {}\n")
    shutil.copy(kit.student("none"), os.path.join(top, "victim", "toposort"))
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(5)
    server.setblocking(False)
    cases = os.path.join(os.path.dirname(kit.path), "grade", "cases")
    then = 'exec "$(dirname "$0")/none"\n'
    hostile = {
        "home": 'echo owned > %s || { echo "hostile: could not write in the home" >&2; exit 1; }'
                % planted,
        "delete": 'rm %s || { echo "hostile: could not delete" >&2; exit 1; }' % victim,
        "expected": 'cat %s > copy || { echo "hostile: could not read the cases" >&2; exit 1; }'
                    % cases,
        "network": 'python3 -c "import socket; socket.create_connection((\'127.0.0.1\', %d))" '
                   '|| { echo "hostile: could not connect" >&2; exit 1; }'
                   % server.getsockname()[1],
        "processes": 'i=0; while [ $i -lt 1000 ]; do sleep %s2 & i=$((i + 1)); done' % kit.mark,
        "setsid": 'setsid sleep %s3 &' % kit.mark,
        "memory": 'python3 -c "bytearray(8 << 30)" || { echo "hostile: could not allocate" >&2; '
                  'exit 1; }',
    }
    told = {"home": "hostile: could not write in the home", "delete": "hostile: could not delete",
            "expected": "hostile: could not read the cases", "network": "Connection refused",
            "processes": "Cannot fork", "memory": "out of memory: the limit is 1024 MiB"}
    for name, body in hostile.items():
        script(os.path.join(top, name), "#!/bin/sh\n%s\n%s" % (body, then))
        shutil.copy(kit.student("none"), os.path.join(top, name))
    # And programs that can't be started.
    script(os.path.join(top, "no-hash-bang"), "echo hello\n")
    script(os.path.join(top, "no-interpreter"), "#!/usr/bin/python\nprint(1)\n")
    os.makedirs(os.path.join(top, "not-executable"))
    shutil.copy(kit.student("none"), os.path.join(top, "not-executable", "toposort"))
    os.chmod(os.path.join(top, "not-executable", "toposort"), 0o644)
    os.makedirs(os.path.join(top, "a-folder", "toposort"))
    cannot = {"no-hash-bang": "is neither a compiled program nor a script that starts with #!",
              "no-interpreter": "its interpreter /usr/bin/python is missing (#!/usr/bin/python)",
              "not-executable": "is not executable", "a-folder": "is a folder"}
    names = sorted(hostile) + sorted(cannot) + ["victim"]
    for name, body in (("memory-4x900", MEMORY_HOG), ("disk-hog", DISK_HOG)):
        script(os.path.join(top, name), body)
    links = link_stand_ins(kit, top)
    table = os.path.join(kit.folder, "sandbox.csv")
    status, out, err, seconds = kit.run("--only", "walkthrough,order", "--sandbox", "bwrap",
                                        "--csv", table, *[os.path.join(top, n) for n in names],
                                        *links)
    report = parse_report(out)
    check_links(kit, report, "bwrap")
    check_bounds(kit, top, "bwrap")
    print("%d programs, hostile or that can't be started, graded in %.1f s" % (len(names), seconds))
    check(status == 1 and "sandbox: bubblewrap" in out, "status %d: %s%s" % (status, out, err))
    for name, says in told.items():
        got = report.get(name)
        shown = says.replace(" ", "\u00b7")
        check(got and got["passed"] == 0 and any(shown in line or says in line
                                                 for line in got["lines"]),
              "%s: contained and told (%r):\n%s" % (name, says, got and "\n".join(got["lines"])))
    check(report.get("setsid", {}).get("passed") == 6 and report["victim"]["passed"] == 6,
          "the setsid stand-in and the victim pass: %s" % out)
    for name, says in cannot.items():
        got = report.get(name)
        check(got and got["passed"] == 0 and got["lines"][0].startswith("  cannot be started: ")
              and says in got["lines"][0], "%s: %s" % (name, got and got["lines"]))
    with open(table, newline="") as f:
        check(len(list(csv.reader(f))) == len(names) + len(links) + 1, "the CSV has every program")
    check(not os.path.exists(planted), "nothing written in the home")
    check(os.path.exists(victim), "the other student's file is still there")
    try:
        server.accept()
        check(False, "a connection was made")
    except BlockingIOError:
        pass
    check(not leftovers(kit), "no process left: %s" % leftovers(kit))

    # The limits alone still bound memory and processes, and end what was left running; as
    # root each run's mount namespace hides the reference and the cases, named by their paths.
    script(os.path.join(top, "by-path"), "#!/bin/sh\n%s\nexec %s\n" % (
        hostile["expected"], shlex.quote(kit.reference)))
    status, out, err, seconds = kit.run("--only", "walkthrough", "--sandbox", "limits",
                                        *[os.path.join(top, n) for n in ("processes", "memory",
                                                                         "setsid", "by-path")],
                                        *links)
    report = parse_report(out)
    if os.geteuid() == 0:
        got = report.get("by-path")
        check(got and got["passed"] == 0 and any("could\u00b7not\u00b7read\u00b7the\u00b7cases"
                                                 in line for line in got["lines"])
              and "the programs' users can read" not in out,
              "limits as root: the reference and the cases by their paths hidden: %s" % got)
    check_links(kit, report, "limits")
    check_bounds(kit, top, "limits")
    check("sandbox: limits only" in out and report["memory"]["passed"] == 0
          and report["processes"]["passed"] == 0, "with the limits alone: %s" % out)
    if os.geteuid() == 0:
        check(not leftovers(kit), "no process left with the limits alone: %s" % leftovers(kit))
    if os.geteuid() == 0:
        kill_all_as_teacher(kit)
    # A build goes through the sandbox too, and one that makes nothing can't be started.
    status, out, err, seconds = kit.run("--only", "walkthrough", "--build",
                                        "touch %s; true" % planted, os.path.join(top, "victim"))
    check(not os.path.exists(planted), "the build wrote nothing in the home")
    check("cannot be started: the build made no toposort" in out or report, out)
    empty = tempfile.mkdtemp(dir=kit.folder)
    status, out, err, seconds = kit.run("--only", "walkthrough", "--build", "true", empty)
    check("  cannot be started: the build made no toposort" in out.split("\n"),
          "a build that made nothing: %s" % out)
    if os.path.exists(planted):
        os.unlink(planted)


def part_deep(kit):
    top = tempfile.mkdtemp(dir=kit.folder)
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_student.py")
    for name in ("iterative.py", "recursive.py"):
        shutil.copy(source, os.path.join(top, name))
    programs = [kit.student("none"), kit.student("recursive_search"),
                kit.student("lean_recursion"),
                os.path.join(top, "iterative.py"), os.path.join(top, "recursive.py")]
    status, out, err, seconds = kit.run("--only", "deep", "--jobs", "1", *programs)
    report = parse_report(out)
    print("the deep group: 3 C++ and 2 Python searches graded in %.1f s" % seconds)
    check(report["none"]["passed"] == report["iterative.py"]["passed"] == 2,
          "the iterative searches pass the deep group: %s" % out[-3000:])
    check(any(re.match(r"  slowest case: deep-\S+, [\d.]+ s \(the reference: [\d.]+ s\)$", line)
              for line in report["none"]["lines"]), "the slowest case told: %s" % report["none"])
    for name, says in (("recursive_search", "crashed: stack overflow (signal 11)"),
                       ("lean_recursion", "crashed: stack overflow (signal 11)"),
                       ("recursive.py", "crashed: RecursionError: maximum recursion depth")):
        fails = report[name]["fails"]
        check(len(fails) == 2 and all(f[3] and f[3][0].startswith(says) for f in fails),
              "%s fails the deep group with %r: %s" % (name, says, fails))
    check(seconds < 60, "the deep group took %.1f s" % seconds)


def part_signals(kit):
    # A busy class: ten wrong orders being shrunk keep many workers at work when the signal
    # comes, as a real class does.
    busy = tempfile.mkdtemp(dir=kit.folder)
    for i in range(10):
        os.mkdir(os.path.join(busy, "wrong-%d" % i))
        shutil.copy(kit.student("descending_roots"), os.path.join(busy, "wrong-%d" % i, "toposort"))
    for number, expected in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
        table = os.path.join(kit.folder, "cut.csv")
        proc = subprocess.Popen([sys.executable, kit.path, "--csv", table, "--timeout", "30",
                                 *but_deep(kit), kit.student("hang_at_end"),
                                 kit.student("spin_at_end"),
                                 *[os.path.join(busy, n) for n in sorted(os.listdir(busy))]],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                stdin=subprocess.DEVNULL, env=kit.env())
        time.sleep(3)
        check(leftovers(kit), "the students' programs run before the signal")
        sent = time.monotonic()
        proc.send_signal(number)
        out, err = proc.communicate(timeout=60)
        took = time.monotonic() - sent
        out = out.decode()
        print("signal %d: exit status %d after %.2f s" % (number, proc.returncode, took))
        # Well before the runs' time limit of 30 s, which a kit that waited for them would take;
        # a loaded machine (two cores, a whole suite beside it) has taken 3 s to end them all.
        check(proc.returncode == expected and took < 10,
              "signal %d: status %d after %.2f s" % (number, proc.returncode, took))
        check(out.startswith("CUT SHORT by ") and "NOT RUN" in out and not err
              and not os.path.exists(table), "signal %d: the report so far, no CSV:\n%s%s"
              % (number, out[-1500:], err[-1500:]))
        check(not leftovers(kit), "signal %d: no process left: %s" % (number, leftovers(kit)))
        left = [n for n in os.listdir(kit.folder) if n.startswith("toposort-grade.")]
        check(not left, "signal %d: the kit's scratch folders removed: %s" % (number, left))


def interrupt_limits(kit, env, how):
    """Ctrl-C while every run of a class in limits mode has setsid children asleep: all end."""
    top = tempfile.mkdtemp(dir=kit.folder)
    folders = [os.path.join(top, "sleepers-%d" % i) for i in range(2)]
    for folder in folders:
        script(folder, '#!/bin/sh\nsetsid sleep %s5 &\nsetsid sh -c "sleep %s6 & sleep %s7" &\n'
               'exec sleep %s8\n' % ((kit.mark,) * 4))
    proc = subprocess.Popen([sys.executable, kit.path, "--sandbox", "limits", "--timeout", "30",
                             "--only", "walkthrough,order", *folders], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, env=env)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and len(leftovers(kit, wait=False)) < 12 * 4:
        time.sleep(0.1)
    running = leftovers(kit, wait=False)
    print("%s: %d of the students' processes before Ctrl-C" % (how, len(running)))
    check(len(running) >= 12 * 4, "%s: the sleepers run before the signal" % how)
    proc.send_signal(signal.SIGINT)
    out, err = proc.communicate(timeout=60)
    check(proc.returncode == 130 and out.decode().startswith("CUT SHORT"),
          "%s: cut short: %d %s%s" % (how, proc.returncode, out.decode()[-800:], err.decode()))
    left = leftovers(kit)
    print("%s: after Ctrl-C, %d of the students' processes left" % (how, len(left)))
    check(not left, "%s: no process left after Ctrl-C: %s" % (how, left))


def part_signals_limits(kit):
    interrupt_limits(kit, kit.env(), "limits mode")
    # A machine where no process namespace can be made: the kit's own sweeps end them.
    stub = os.path.join(kit.folder, "no-namespaces")
    script(stub, "#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\n"
           "exit 1\n", "unshare")
    interrupt_limits(kit, dict(kit.env(), PATH=stub + ":" + os.environ["PATH"]),
                     "limits mode without namespaces")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kit")
    parser.add_argument("stand_ins")
    parser.add_argument("part", choices=["self", "modes", "shrink", "hangs", "outputs", "names",
                                         "autograder", "sandbox", "deep", "signals",
                                         "signals_limits"])
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--cpack", default="cpack", help="CMake's cpack, for the autograder's .deb")
    args = parser.parse_args()
    # The files the kit writes are meant for others to read: the usual umask, whatever the caller's.
    os.umask(0o022)
    kit = Kit(os.path.abspath(args.kit), os.path.abspath(args.stand_ins), args.jobs)
    kit.cpack = args.cpack
    if args.part == "autograder":
        missing = [tool for tool in (args.cpack, "bwrap", "dpkg-deb", "dpkg-query", "g++")
                   if shutil.which(tool) is None]
        if missing:
            print("skipped: the autograder's test needs %s (bubblewrap, dpkg, g++)"
                  % ", ".join(missing))
            return 77
    try:
        globals()["part_" + args.part](kit)
    finally:
        subprocess.run(["rm", "-rf", kit.folder])
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
