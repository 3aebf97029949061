#!/usr/bin/env python3
"""The page's names of the program's words (web/page/program_text.js) against what the program writes.

The page finds the parts of the program's output by the headings of its blocks, the first words
of its verdicts, its prompts and the shapes of its lines. Each is written once, in that module;
this test runs the program on sessions that make it write every one of them and fails when a
name is no longer in the output where the page looks for it: each of WHOLE a whole line, each
of STARTS the start of a line, each of ENDS the end of one, each pattern of LINES matching one.
A name that none of the runs below writes fails too: a new name comes with a run that writes it.

usage: program_text.py PROGRAM
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

MODULE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "web",
                      "page", "program_text.js")

ALL_CLASSES = "4\n0 1\n1 2\n0 2\n2 0\n3 1\n-1 -1\n"  # a tree, a back, a forward and a cross edge
DAG = "4\n0 1\n1 2\n0 2\n2 3\n-1 -1\n"  # 0 1 2 3, each joins the queue in turn
CYCLE = "4\n0 1\n1 2\n2 3\n3 1\n-1 -1\n"  # 0 taken by Kahn's; 1, 2 and 3 left over
RETRY = "3\n0 1\nx\n1 2\n-1 -1\n"  # a line the program can't read: asked again

# (session, arguments, {file name: content}): every kind of block and verdict the page reads.
RUNS = [
    (DAG, ["--explain", "--kahn"], {}),
    (CYCLE, ["--explain", "--kahn"], {}),
    (ALL_CLASSES, ["--explain"], {}),
    (RETRY, [], {}),
    (DAG, ["--check", "0 1 2 3"], {}),
    (CYCLE, ["--check-cycle", "1 2 3"], {}),
    (CYCLE, ["--check", "x"], {}),  # refused: the usage message and its hint
    # The d/f table: whole and right, part of it, and a wrong entry.
    (DAG, ["--check-walk", "TABLE"], {"TABLE": "0 1/8\n1 2/7\n2 3/6\n3 4/5\n"}),
    (DAG, ["--check-walk", "TABLE"], {"TABLE": "0 1/8\n"}),
    (DAG, ["--check-walk", "TABLE"], {"TABLE": "0 1/2\n"}),
    # A walk so far: right, and wrong at its second step.
    (DAG, ["--check-walk", "WALK"], {"WALK": "enter 0 d=1\n0 -> 1 tree\nenter 1 d=2\n"
                                             "1 -> 2 tree\nenter 2 d=3\n2 -> 3 tree\n"
                                             "enter 3 d=4\nfinish 3 f=5\nfinish 2 f=6\n"
                                             "finish 1 f=7\n0 -> 2 forward\nfinish 0 f=8\n"}),
    (DAG, ["--check-walk", "WALK"], {"WALK": "enter 0 d=1\n0 -> 1 back\n"}),
]


def names():
    """{group: {name: text or compiled pattern}} as the module writes them."""
    with open(MODULE, encoding="utf-8") as f:
        source = f.read()
    groups = {}
    for group, body in re.findall(r"^export const (\w+) = \{\n(.*?)^\};", source, re.M | re.S):
        entries = {}
        for line in body.split("\n"):
            line = line.strip()
            if not line or line.startswith("//"):
                continue
            m = re.match(r'(\w+): ("(?:[^"\\]|\\.)*"),$', line)
            if m:
                entries[m.group(1)] = json.loads(m.group(2))
                continue
            m = re.match(r"(\w+): /(.*)/([a-z]*),$", line)
            if not m:
                raise SystemExit("%s: a line of %s this test doesn't read: %s" % (MODULE, group,
                                                                               line))
            entries[m.group(1)] = re.compile(m.group(2), re.I if "i" in m.group(3) else 0)
        groups[group] = entries
    return groups


def outputs(program):
    """The lines of standard output and error of each run, all together."""
    lines = []
    folder = tempfile.mkdtemp(prefix="toposort-text-")
    for session, args, files in RUNS:
        for name, content in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(content)
        args = [os.path.join(folder, a) if a in files else a for a in args]
        run = subprocess.run([program] + args, input=session.encode(), capture_output=True,
                             timeout=60)
        lines += run.stdout.decode().split("\n") + run.stderr.decode().split("\n")
    shutil.rmtree(folder)
    return lines


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    groups = names()
    lines = outputs(sys.argv[1])
    found = {
        "WHOLE": lambda text: text in lines,
        "STARTS": lambda text: any(l.startswith(text) for l in lines),
        "ENDS": lambda text: any(l.endswith(text) for l in lines),
        "LINES": lambda pattern: any(pattern.search(l) for l in lines),
    }
    failed = 0
    if sorted(groups) != sorted(found):
        print("FAIL the module's groups are %s, this test reads %s" % (sorted(groups),
                                                                      sorted(found)))
        failed += 1
    for group, entries in sorted(groups.items()):
        if not entries:
            print("FAIL %s: no names read" % group)
            failed += 1
        for name, text in entries.items():
            shown = text.pattern if hasattr(text, "pattern") else text
            if group in found and found[group](text):
                print("ok   %s.%s %r" % (group, name, shown))
            else:
                print("FAIL %s.%s %r: not in the program's output where the page looks for it"
                      % (group, name, shown))
                failed += 1
    print("%d names, %d failed" % (sum(len(e) for e in groups.values()), failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
