#!/usr/bin/env python3
"""Redraws the pictures of docs/learn.md into a folder of the build and fails when the .dot files,
walks (of the search and of Kahn's algorithm) or walk tables differ from the committed ones, when
docs/learn.md doesn't show the walks and tables as they are, or when a PROGRAM that can't be run gives more than one line. Without
Graphviz the files are still made and compared, but no picture is drawn, and the test ends as
skipped (77).

usage: figures.py PROGRAM OUTDIR
"""

import difflib
import os
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIGURES = os.path.join(ROOT, "docs", "figures")
SCRIPT = os.path.join(FIGURES, "make_figures.py")
MADE = (".dot", "-explain.txt", "-walk.md", "-kahn.txt")


def compare(outdir, learn):
    """The failures: each file made that differs from the committed one, or is missing from it."""
    failures = []
    made = sorted(n for n in os.listdir(outdir) if n.endswith(MADE))
    committed = sorted(n for n in os.listdir(FIGURES) if n.endswith(MADE))
    for name in sorted(set(committed) - set(made)):
        failures.append("docs/figures/%s is no longer made" % name)
    for name in made:
        with open(os.path.join(outdir, name), encoding="utf-8") as f:
            now = f.read()
        path = os.path.join(FIGURES, name)
        before = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
        if now != before:
            failures.append("docs/figures/%s differs from what the program gives now:\n%s" % (
                name, "".join(difflib.unified_diff(before.splitlines(True),
                                                   now.splitlines(True), "committed", "made now"))))
        if name.endswith("-walk.md") and now not in learn:
            failures.append("docs/learn.md doesn't hold the walk table %s as made now" % name)
        if name.endswith(("-explain.txt", "-kahn.txt")) and "```text\n" + now + "```\n" not in learn:
            failures.append("docs/learn.md doesn't show the walk %s as the program prints it"
                            % name)
    return failures


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    # Nothing left from an earlier run may count.
    for name in os.listdir(outdir) if os.path.isdir(outdir) else []:
        if name.endswith(MADE + (".png",)):
            os.remove(os.path.join(outdir, name))
    render = shutil.which("dot") is not None
    run = subprocess.run([sys.executable, SCRIPT, program, outdir] +
                         ([] if render else ["--no-render"]))
    if run.returncode != 0:
        return 1
    with open(os.path.join(ROOT, "docs", "learn.md"), encoding="utf-8") as f:
        failures = compare(outdir, f.read())
    if render:
        for name in os.listdir(outdir):
            if name.endswith(".dot"):
                with open(os.path.join(outdir, name[:-len(".dot")] + ".png"), "rb") as f:
                    if f.read(8) != b"\x89PNG\r\n\x1a\n":
                        failures.append("%s.png is not a PNG" % name[:-len(".dot")])

    # A program that isn't there: one line that names it, no traceback.
    missing = os.path.join(outdir, "no-such-program")
    run = subprocess.run([sys.executable, SCRIPT, missing, outdir, "--no-render"],
                         capture_output=True, text=True)
    said = run.stdout + run.stderr
    if run.returncode != 2 or said.count("\n") != 1 or missing not in said:
        failures.append("make_figures.py on a missing program: status %d, said:\n%s"
                        % (run.returncode, said))

    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    if not render:
        print("skipped: the files and tables are those the program gives, but drawing the "
              "pictures needs Graphviz (Debian package graphviz)")
        return 77
    print("the pictures and tables are those the program gives")
    return 0


if __name__ == "__main__":
    sys.exit(main())
