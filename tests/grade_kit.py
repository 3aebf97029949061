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
  outputs  the CSV, Gradescope's results.json, --build, and the exit statuses
  sandbox  hostile programs are contained and told, programs that can't be started score 0
           and the rest of the class is graded
  deep     recursive searches in C++ and Python fail the deep group, iterative ones pass
  signals  Ctrl-C and SIGTERM end every student process at once, with the report so far
"""

import argparse
import csv
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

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
    # Outside the deep group (a part of its own) a recursive search is as good as any.
    "recursive_search": (True, True, True),
}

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
            os.symlink(self.student(fault), os.path.join(top, fault, "toposort"))
        return [os.path.join(top, fault) for fault in faults]

    def run(self, *args):
        start = time.monotonic()
        done = subprocess.run([sys.executable, self.path, "--jobs", str(self.jobs)] + list(args),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600,
                              env=self.env())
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


def part_shrink(kit):
    status, out, err, seconds = kit.run("--only", "generated", "--generate", "40",
                                        kit.student("descending_roots"))
    report = parse_report(out)["descending_roots"]
    shrunk = []
    for case, group, head, lines in report["fails"]:
        m = [re.match(r"input \(shrunk (from (\d+) pairs to |to smaller numbers, )(\d+)"
                      r"( pairs)?\):", line) for line in lines]
        m = [x for x in m if x]
        check(m, "%s: the wrong order's generated session is shown shrunk: %s" % (case, lines))
        if m:
            shrunk.append((int(m[0].group(2) or m[0].group(3)), int(m[0].group(3))))
    print("wrong order: %d failing sessions shrunk in %.1f s, pairs before and after: %s"
          % (len(shrunk), seconds, shrunk))
    check(report["fails"] and all(after <= 3 for _, after in shrunk),
          "the wrong order shrinks to at most 3 pairs: %s" % shrunk)
    check(any(before >= 5 for before, _ in shrunk), "some shrunk sessions had 5 pairs or more")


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
    pause = os.path.join(top, "pause")
    with open(pause, "w") as f:
        f.write('#!/bin/sh\nsleep 0.7\nexec "$(dirname "$0")/none"\n')
    os.chmod(pause, 0o755)
    shutil.copy(kit.student("none"), top)
    status, out, err, seconds = kit.run("--only", "walkthrough,order,end-of-input", pause)
    check(status == 0, "the program that pauses 0.7 s passes: %s" % out[-1500:])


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
    shutil.copy(kit.student("none"), os.path.join(top, "builds", "how"))
    table = os.path.join(kit.folder, "build.csv")
    status, out, err, _ = kit.run(
        "--build", 'if [ -f how ]; then cp how toposort; elif '
        '[ "$(basename "$PWD")" = breaks ]; then echo "main.cpp:1: error"; exit 3; fi',
        "--only", "walkthrough,order", "--csv", table,
        *[os.path.join(top, n) for n in ("builds", "breaks", "empty")])
    report = parse_report(out)
    check(status == 1 and report["builds"]["passed"] == report["builds"]["total"] == 6,
          "the built program passes: %s" % report.get("builds"))
    check(report["breaks"]["passed"] == 0 and report["breaks"]["lines"][:2] == [
          "  the build failed with status 3; its last lines:", "    | main.cpp:1: error"],
          "the failed build is told: %s" % report.get("breaks"))
    check(report["empty"]["passed"] == 0 and "cannot be started: the build made no toposort" in
          report["empty"]["lines"][0], "the missing program is told: %s" % report.get("empty"))
    with open(table, newline="") as f:
        rows = list(csv.reader(f))
    check(rows[0] == ["program", "passed", "failed", "score", "first failing case"]
          and [r[1:4] for r in rows[1:]] == [["6", "0", "100.0"], ["0", "6", "0.0"],
                                              ["0", "6", "0.0"]]
          and rows[2][4].startswith("the build failed"), "the CSV: %s" % rows)
    check(not os.path.exists(os.path.join(top, "builds", "toposort")),
          "the build ran in a copy of the folder, the folder unchanged")

    # Exit statuses: 0 when everything passes, 2 for bad usage and for a wrong reference.
    status, out, err, _ = kit.run("--only", "walkthrough", kit.student("none"), kit.reference)
    check(status == 0, "all pass: status %d" % status)
    for args, says in [(["--only", "nosuch", kit.reference], "no group nosuch"),
                       (["--mode", "fuzzy", kit.reference], "invalid choice"),
                       (["--gradescope", results, kit.reference, kit.reference], "one program"),
                       ([], "no program"),
                       (["--reference", "/nonexistent/toposort", kit.reference], "not an exec"),
                       (["--reference", kit.student("descending_roots"), kit.reference],
                        "not the reference")]:
        status, out, err, _ = kit.run(*args)
        check(status == 2 and says in err and not out,
              "%s: status %d, %r" % (args, status, err[-300:]))


def leftovers(kit):
    """Processes of the students still there: those from the kit's copies of the programs, and
    the hostile ones' sleepers. Killed orphans are reaped by init a moment later; they are
    given that moment."""
    for _ in range(20):
        ps = subprocess.run(["ps", "-eo", "pid=,uid=,args="], capture_output=True,
                            text=True).stdout
        found = [line for line in ps.split("\n") if line.strip() and (
            kit.folder in line or "sleep 424" in line)]
        if not found:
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
        "processes": 'i=0; while [ $i -lt 1000 ]; do sleep 4242 & i=$((i + 1)); done',
        "setsid": 'setsid sleep 4243 &',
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
    table = os.path.join(kit.folder, "sandbox.csv")
    status, out, err, seconds = kit.run("--only", "walkthrough,order", "--sandbox", "bwrap",
                                        "--csv", table, *[os.path.join(top, n) for n in names])
    report = parse_report(out)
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
        check(len(list(csv.reader(f))) == len(names) + 1, "the CSV has every program")
    check(not os.path.exists(planted), "nothing written in the home")
    check(os.path.exists(victim), "the other student's file is still there")
    try:
        server.accept()
        check(False, "a connection was made")
    except BlockingIOError:
        pass
    check(not leftovers(kit), "no process left: %s" % leftovers(kit))

    # The limits alone still bound memory and processes, and end what was left running.
    status, out, err, seconds = kit.run("--only", "walkthrough", "--sandbox", "limits",
                                        *[os.path.join(top, n) for n in ("processes", "memory",
                                                                         "setsid")])
    report = parse_report(out)
    check("sandbox: limits only" in out and report["memory"]["passed"] == 0
          and report["processes"]["passed"] == 0, "with the limits alone: %s" % out)
    if os.geteuid() == 0:
        check(not leftovers(kit), "no process left with the limits alone: %s" % leftovers(kit))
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
                os.path.join(top, "iterative.py"), os.path.join(top, "recursive.py")]
    status, out, err, seconds = kit.run("--only", "deep", "--jobs", "1", *programs)
    report = parse_report(out)
    print("the deep group: 2 C++ and 2 Python searches graded in %.1f s" % seconds)
    check(report["none"]["passed"] == report["iterative.py"]["passed"] == 2,
          "the iterative searches pass the deep group: %s" % out[-3000:])
    for name, says in (("recursive_search", "crashed: stack overflow (signal 11)"),
                       ("recursive.py", "crashed: RecursionError: maximum recursion depth")):
        fails = report[name]["fails"]
        check(len(fails) == 2 and all(f[3] and f[3][0].startswith(says) for f in fails),
              "%s fails the deep group with %r: %s" % (name, says, fails))
    check(seconds < 60, "the deep group took %.1f s" % seconds)


def part_signals(kit):
    for number, expected in ((signal.SIGINT, 130), (signal.SIGTERM, 143)):
        table = os.path.join(kit.folder, "cut.csv")
        proc = subprocess.Popen([sys.executable, kit.path, "--csv", table, "--timeout", "30",
                                 *but_deep(kit), kit.student("hang_at_end"),
                                 kit.student("spin_at_end")],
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
        check(proc.returncode == expected and took < 1.5,
              "signal %d: status %d after %.2f s" % (number, proc.returncode, took))
        check(out.startswith("CUT SHORT by ") and "NOT RUN" in out and not err
              and not os.path.exists(table), "signal %d: the report so far, no CSV:\n%s%s"
              % (number, out[-1500:], err[-1500:]))
        check(not leftovers(kit), "signal %d: no process left: %s" % (number, leftovers(kit)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kit")
    parser.add_argument("stand_ins")
    parser.add_argument("part", choices=["self", "modes", "shrink", "hangs", "outputs", "sandbox",
                                         "deep", "signals"])
    parser.add_argument("--jobs", type=int, default=2)
    args = parser.parse_args()
    kit = Kit(os.path.abspath(args.kit), os.path.abspath(args.stand_ins), args.jobs)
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
