#!/usr/bin/env python3
"""Draws the pictures and walk tables of docs/learn.md from the program's own run.

usage: make_figures.py PROGRAM [OUTDIR] [--no-render]

Runs PROGRAM with --explain --dot, and with --kahn, on each session of the page and writes,
into OUTDIR (docs/figures when not given):
  NAME.dot          the picture, exactly as the program writes it
  NAME-explain.txt  the walk and its summary, exactly as --explain prints them
  NAME-walk.md      the walk as a table, one row per line of the walk
  NAME-kahn.txt     Kahn's algorithm step by step, exactly as --kahn prints it
  NAME.png          the picture drawn by Graphviz's dot (not with --no-render)
Exit status: 0 done; 1 the program failed, or its output isn't what this script can read;
2 bad usage, or PROGRAM can't be run; 3 Graphviz is needed and missing.
"""

import os
import re
import shutil
import subprocess
import sys

# The sessions of docs/learn.md, as typed.
SESSIONS = {
    "example": "7\n0 1\n0 3\n1 2\n3 2\n1 2\n4 3\n4 5\n5 7\n5 6\n-1 -1\n",
    "cycle": "4\n0 1\n1 2\n2 3\n3 1\n-1 -1\n",
}
HEADING = "The Topological order is: \n"
WALK_HEADING = "The search, step by step"
KAHN_HEADING = "Kahn's algorithm, step by step"
SUMMARY = "Edges: "

ENTER = re.compile(r"^ *enter (\d+) d=(\d+)$")
FINISH = re.compile(r"^ *finish (\d+) f=(\d+)$")
EDGE = re.compile(r"^ *(\d+) -> (\d+) (tree|back|forward|cross)(?:: (.*))?$")

# What each class of edge means for the search, in the words of the table.
EDGE_WORDS = {
    "tree": "a **tree edge**: goes down it",
    "back": "a **back edge**: passes it by",
    "forward": "a **forward edge**: passes it by",
    "cross": "a **cross edge**: passes it by",
}


class Unreadable(Exception):
    """The program failed, or its output is not laid out as this script expects."""


class CannotRun(Exception):
    """The program isn't there or can't be run."""


def read_run(output):
    """The printed order, the walk block as printed and its lines, from the program's output."""
    if HEADING not in output or WALK_HEADING not in output:
        raise Unreadable("no order or no walk in the output")
    order_line = output[output.rindex(HEADING) + len(HEADING):].split("\n", 1)[0]
    order = [int(x) for x in order_line.split(", ") if x]
    block = output[output.index(WALK_HEADING):]
    if ("\n" + SUMMARY) not in block:
        raise Unreadable("the walk has no summary line")
    steps = block[block.index("\n") + 1:block.index("\n" + SUMMARY)]
    return order, block, [line for line in steps.split("\n") if line]


def walk_table(lines):
    """The walk as a Markdown table, and the vertices in the order they were finished."""
    rows = ["| step | the search | path being searched | finished so far, in finishing order |",
            "|---|---|---|---|"]
    path, finished = [], []
    for step, line in enumerate(lines, 1):
        enter, finish, edge = ENTER.match(line), FINISH.match(line), EDGE.match(line)
        if enter:
            v = int(enter.group(1))
            path.append(v)
            what = "enters %d (d=%s)" % (v, enter.group(2))
        elif finish:
            v = int(finish.group(1))
            if not path or path[-1] != v:
                raise Unreadable("step %d finishes %d, which is not the deepest on the path %s"
                                 % (step, v, path))
            path.pop()
            finished.append(v)
            what = "finishes %d (f=%s)" % (v, finish.group(2))
        elif edge:
            u, v, kind, why = edge.groups()
            if kind == "tree" and not why:
                why = "%s is not entered yet" % v
            what = "looks along %s → %s: %s%s" % (u, v, why + ", " if why else "",
                                                  EDGE_WORDS[kind])
        else:
            raise Unreadable("step %d of the walk reads %r" % (step, line))
        rows.append("| %d | %s | %s | %s |" % (
            step, what,
            " → ".join(map(str, path)) or "(empty)", ", ".join(map(str, finished)) or "(none)"))
    return "\n".join(rows) + "\n", finished


def run_program(command, session):
    """The standard output of a run that must succeed, saying nothing on standard error."""
    try:
        run = subprocess.run(command, input=session.encode(), capture_output=True, timeout=60)
    except OSError as e:
        raise CannotRun(e.strerror or str(e))
    except subprocess.TimeoutExpired:
        raise Unreadable("the program didn't end within 60 s")
    if run.returncode != 0 or run.stderr:
        raise Unreadable("the program ended with status %d%s" % (
            run.returncode, ": " + run.stderr.decode(errors="replace").strip()
            if run.stderr else ""))
    return run.stdout.decode()


def make(program, name, session, outdir, dot):
    """Writes the files of one session; returns a line saying what was made."""
    paths = {ext: os.path.join(outdir, name + ext)
             for ext in (".dot", "-explain.txt", "-walk.md", "-kahn.txt", ".png")}
    order, block, lines = read_run(run_program([program, "--explain", "--dot", paths[".dot"]],
                                               session))
    kahn = run_program([program, "--kahn"], session)
    if KAHN_HEADING not in kahn:
        raise Unreadable("no Kahn's algorithm in the output of --kahn")
    with open(paths["-kahn.txt"], "w", encoding="utf-8") as f:
        f.write(kahn[kahn.index(KAHN_HEADING):])
    table, finished = walk_table(lines)
    # The page reads the order off the walk: the finishing order backwards.
    if finished[::-1] != order:
        raise Unreadable("the walk finishes %s, which backwards is not the printed order %s"
                         % (finished, order))
    with open(paths["-explain.txt"], "w", encoding="utf-8") as f:
        f.write(block)
    with open(paths["-walk.md"], "w", encoding="utf-8") as f:
        f.write(table)
    if dot:
        subprocess.run([dot, "-Tpng", "-Gdpi=110", paths[".dot"], "-o", paths[".png"]],
                       check=True)
    else:
        del paths[".png"]
    return "%s: order %s; wrote %s" % (name, ", ".join(map(str, order)),
                                       ", ".join(paths.values()))


def main():
    args = [a for a in sys.argv[1:] if a != "--no-render"]
    render = "--no-render" not in sys.argv
    if not 1 <= len(args) <= 2 or args[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    program = args[0]
    outdir = args[1] if len(args) > 1 else os.path.dirname(os.path.abspath(__file__))
    dot = shutil.which("dot") if render else None
    if render and not dot:
        print("skipped: drawing the pictures needs Graphviz (Debian package graphviz)")
        return 3
    os.makedirs(outdir, exist_ok=True)
    for name, session in SESSIONS.items():
        try:
            print(make(program, name, session, outdir, dot))
        except CannotRun as e:
            print("make_figures.py: cannot run the program '%s': %s" % (program, e),
                  file=sys.stderr)
            return 2
        except Unreadable as e:
            print("make_figures.py: %s: %s" % (name, e), file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
