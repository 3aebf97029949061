#!/usr/bin/env python3
"""Draws the pictures of docs/learn.md from the program's own run.

usage: make_figures.py PROGRAM [OUTDIR] [--no-render]

Runs PROGRAM on each example session, reads the final listing and the printed order from its
output (and nothing else), redoes the search on that listing to learn which edges it followed,
and writes NAME.dot, NAME-walk.md (the walk as a table) and, unless --no-render, NAME.png with
Graphviz's dot. Exits 1 when the order redone from the listing differs from the printed one,
3 when Graphviz is needed and missing.
"""

import os
import shutil
import subprocess
import sys

# name: (the session as typed, the picture's title)
SESSIONS = {
    "example": (
        "7\n0 1\n0 3\n1 2\n3 2\n1 2\n4 3\n4 5\n5 7\n5 6\n-1 -1\n",
        "The worked example: reverse postorder 4, 5, 6, 0, 3, 1, 2",
    ),
    "cycle": (
        "4\n0 1\n1 2\n2 3\n3 1\n-1 -1\n",
        "A cycle: some edge of it must point backwards in any order",
    ),
}
LISTING = "\nAdjacencies: All Vertices and their respective adj lists:\n"
HEADING = "The Topological order is: \n"


def read_run(output):
    """The lists of the last listing and the order, from the program's output."""
    start = output.rindex(LISTING) + len(LISTING)
    lists = []
    for line in output[start:].split("\n"):
        vertex, arrow, rest = line.partition("-> ")
        if not arrow or not vertex.isdigit() or int(vertex) != len(lists):
            break
        lists.append([int(x) for x in rest.split(", ") if x])
    order_text = output[output.rindex(HEADING) + len(HEADING):]
    order = [int(x) for x in order_text.split(", ") if x]
    return lists, order


def search(lists):
    """The depth-first search by its rules: roots in ascending id, entries in list order.
    Returns the followed edges, the walk as (event, vertex, path, finished) and the order."""
    visited = [False] * len(lists)
    followed, walk, finished = set(), [], []

    def visit(v, path):
        visited[v] = True
        path.append(v)
        walk.append(("enter", v, list(path), list(finished)))
        for w in lists[v]:
            if not visited[w]:
                followed.add((v, w))
                visit(w, path)
            else:
                walk.append(("skip", w, list(path), list(finished)))
        path.pop()
        finished.append(v)
        walk.append(("finish", v, list(path), list(finished)))

    for root in range(len(lists)):
        if not visited[root]:
            visit(root, [])
    return followed, walk, finished[::-1]


def dot_text(title, lists, order, followed, roots):
    place = {v: i + 1 for i, v in enumerate(order)}
    lines = [
        "// Made by make_figures.py from the program's output; edit that script, not this file.",
        "digraph %s {" % "g",
        '  label="%s";' % title,
        '  labelloc=t; fontname="Helvetica"; rankdir=LR;',
        '  node [shape=circle, fontname="Helvetica", style=filled, fillcolor="#eef3fb"];',
        '  edge [fontname="Helvetica", fontsize=10];',
    ]
    for v in range(len(lists)):
        shape = ", shape=doublecircle" if v in roots else ""
        lines.append('  %d [label="%d\\n#%d"%s];' % (v, v, place[v], shape))
    for v, entries in enumerate(lists):
        for w in entries:
            if place[v] > place[w]:
                style = 'color="#c0392b", penwidth=2, style=bold, label="backward"'
            elif (v, w) in followed:
                style = 'color="#1f4e99", penwidth=2.5'
            else:
                style = 'color="#888888", style=dashed'
            lines.append("  %d -> %d [%s];" % (v, w, style))
    lines.append("}")
    return "\n".join(lines) + "\n"


def walk_table(walk):
    rows = ["| step | the search | path being searched | finished, in finishing order |",
            "|---|---|---|---|"]
    for step, (event, v, path, finished) in enumerate(walk, 1):
        what = {"enter": "enters %d", "finish": "finishes %d",
                "skip": "passes %d by: entered already"}[event] % v
        rows.append("| %d | %s | %s | %s |" % (
            step, what,
            " → ".join(map(str, path)) or "(empty)", ", ".join(map(str, finished)) or "(none)"))
    return "\n".join(rows) + "\n"


def main():
    args = [a for a in sys.argv[1:] if a != "--no-render"]
    render = "--no-render" not in sys.argv
    if not args:
        print(__doc__)
        return 2
    program = args[0]
    outdir = args[1] if len(args) > 1 else os.path.dirname(os.path.abspath(__file__))
    dot = shutil.which("dot")
    if render and not dot:
        print("skipped: drawing the pictures needs Graphviz (Debian package graphviz)")
        return 3
    os.makedirs(outdir, exist_ok=True)
    for name, (session, title) in SESSIONS.items():
        run = subprocess.run([program], input=session.encode(), capture_output=True, timeout=20)
        if run.returncode != 0:
            print("%s: the program ended with status %d" % (name, run.returncode))
            return 1
        lists, printed = read_run(run.stdout.decode())
        followed, walk, order = search(lists)
        if order != printed:
            print("%s: the order redone from the listing, %s, is not the printed %s"
                  % (name, order, printed))
            return 1
        paths = {ext: os.path.join(outdir, name + ext) for ext in (".dot", "-walk.md", ".png")}
        with open(paths[".dot"], "w") as f:
            roots = {v for event, v, path, _ in walk if event == "enter" and path == [v]}
            f.write(dot_text(title, lists, order, followed, roots))
        with open(paths["-walk.md"], "w") as f:
            f.write(walk_table(walk))
        if render:
            subprocess.run([dot, "-Tpng", "-Gdpi=110", paths[".dot"], "-o", paths[".png"]],
                           check=True)
        print("%s: order %s; wrote %s" % (name, ", ".join(map(str, order)),
                                          ", ".join(sorted(paths.values() if render else
                                                           list(paths.values())[:2]))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
