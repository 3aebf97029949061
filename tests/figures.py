#!/usr/bin/env python3
"""Redraws the pictures of docs/learn.md into a folder of the build and fails when the .dot files
or the walk tables differ from the committed ones, or when docs/learn.md doesn't show the walk
tables as they are. Exits 77 (skipped) without Graphviz.

usage: figures.py PROGRAM OUTDIR
"""

import difflib
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIGURES = os.path.join(ROOT, "docs", "figures")


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    run = subprocess.run([sys.executable, os.path.join(FIGURES, "make_figures.py"), program,
                          outdir])
    if run.returncode == 3:
        return 77
    if run.returncode != 0:
        return 1
    with open(os.path.join(ROOT, "docs", "learn.md"), encoding="utf-8") as f:
        learn = f.read()
    failed = False
    for name in sorted(os.listdir(outdir)):
        if not name.endswith((".dot", "-walk.md")):
            continue
        with open(os.path.join(outdir, name), encoding="utf-8") as f:
            made = f.read()
        committed_path = os.path.join(FIGURES, name)
        committed = open(committed_path, encoding="utf-8").read() if os.path.exists(
            committed_path) else ""
        if made != committed:
            failed = True
            print("FAIL docs/figures/%s differs from what the program gives now:" % name)
            print("".join(difflib.unified_diff(committed.splitlines(True), made.splitlines(True),
                                               "committed", "made now")))
        if name.endswith("-walk.md") and made not in learn:
            failed = True
            print("FAIL docs/learn.md doesn't hold the walk table of %s as made now" % name)
        if name.endswith(".dot"):
            png = os.path.join(outdir, name[:-len(".dot")] + ".png")
            with open(png, "rb") as f:
                if f.read(8) != b"\x89PNG\r\n\x1a\n":
                    failed = True
                    print("FAIL %s is not a PNG" % png)
    print("the pictures and tables are those the program gives" if not failed else "")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
