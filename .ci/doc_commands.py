#!/usr/bin/env python3
"""Runs every command of README.md and docs/*.md as written, in a fresh clone.

usage: .ci/doc_commands.py [--clone DIR] [--list] [FILE.md ...]

The commands are the fenced blocks marked `sh`, one command a line (a line ending in a
backslash goes on in the next). Each block runs in a bash of its own in the clone's top folder,
and each of its commands must exit with status 0; blocks run one after another: README.md first, then docs/*.md by name, each from top to
bottom, so a block may use what an earlier one built. Standard input is empty, as in CI, and
HOME is a fresh folder inside the clone's parent, so `~/.local` and whatever a command keeps in
HOME stay out of the user's own. As root on a machine without sudo, `sudo CMD` runs CMD, as the
README tells root to do.

A block that needs a person at a terminal is marked on the line just above its fence, with the
reason:

    <!-- not run by CI: needs a person at a terminal -->

and is listed as not run. Exits 1 at the first block that fails.

  --clone DIR   clone into DIR (which must not exist) and keep it; by default a temporary
                clone is made and removed after a successful run
  --list        print the blocks of the pages as they are now and whether each would run, and
                run nothing
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

EXEMPT = re.compile(r"^<!-- not run by CI: (.+) -->$")
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")


def blocks(path):
    """[(line number of the fence, commands, reason it is not run or None)]"""
    found = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if not m:
            i += 1
            continue
        indent, lang, start = m.group(1), m.group(2), i
        i += 1
        body = []
        while i < len(lines) and not re.match(r"^\s*```\s*$", lines[i]):
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        if i == len(lines):
            sys.exit("%s:%d: a fence that is never closed" % (path, start + 1))
        i += 1
        if lang != "sh":
            continue
        above = lines[start - 1].strip() if start > 0 else ""
        exempt = EXEMPT.match(above)
        found.append((start + 1, "\n".join(body) + "\n", exempt.group(1) if exempt else None))
    return found


def commands(text):
    """The block's commands: its lines without blanks and comments, continued lines joined."""
    found, command = [], ""
    for line in text.split("\n"):
        command += line
        if command.endswith("\\"):
            command = command[:-1] + " "
            continue
        if command.strip() and not command.lstrip().startswith("#"):
            found.append(command)
        command = ""
    return found


def checked(block):
    """The commands as one script that stops at the first that fails, with its status, and says
    which it was; `set -e` would let a failure early in an `a && b` list pass."""
    return "".join("%s\nstatus=$?; if [ $status != 0 ]; then echo \"FAIL: command %d of the block "
                   "exited with status $status\" >&2; exit $status; fi\n" % (c, i + 1)
                   for i, c in enumerate(block))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--clone")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()

    source = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True,
                            text=True, check=True,
                            cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    files = args.files or (["README.md"] + sorted(os.path.relpath(p, source) for p in
                                                 glob.glob(os.path.join(source, "docs", "*.md"))))
    if args.list:
        todo = [(name, line, text, reason) for name in files
                for line, text, reason in blocks(os.path.join(source, name))]
        for name, line, text, reason in todo:
            print("== %s:%d%s" % (name, line, "  (not run: %s)" % reason if reason else ""))
            sys.stdout.write(text)
        return 0

    if args.clone:
        top = os.path.abspath(args.clone)
        parent = os.path.dirname(top)
    else:
        parent = tempfile.mkdtemp(prefix="doc-commands-")
        top = os.path.join(parent, "toposort")
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", source, top], check=True)
    # What is run is what the clone's pages say, that is the last commit's.
    todo = [(name, line, text, reason) for name in files
            for line, text, reason in blocks(os.path.join(top, name))]
    home = tempfile.mkdtemp(prefix="home-", dir=parent)
    env = dict(os.environ, HOME=home)
    # A pyenv python3 finds its interpreters through HOME unless told where they are.
    pyenv = os.path.join(os.path.expanduser("~"), ".pyenv")
    if "PYENV_ROOT" not in env and os.path.isdir(pyenv):
        env["PYENV_ROOT"] = pyenv
    prelude = ""
    if os.geteuid() == 0 and shutil.which("sudo") is None:
        prelude = 'sudo() { "$@"; }\n'

    started = time.monotonic()
    skipped = []
    for name, line, text, reason in todo:
        where = "%s:%d" % (name, line)
        if reason:
            skipped.append("%s (%s)" % (where, reason))
            print("== %s: not run: %s" % (where, reason), flush=True)
            continue
        print("== %s (at %d s)" % (where, time.monotonic() - started), flush=True)
        block = commands(text)
        for i, c in enumerate(block):
            print("  %d: %s" % (i + 1, c))
        sys.stdout.flush()
        # The output is passed on as it comes; a block whose output ends without a newline (as
        # the dialogue's does) gets one, so that the next heading starts a line.
        run = subprocess.Popen(["bash", "-c", prelude + checked(block)], cwd=top, env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT)
        last = b"\n"
        for chunk in iter(lambda: run.stdout.read1(65536), b""):
            sys.stdout.buffer.write(chunk)
            sys.stdout.buffer.flush()
            last = chunk[-1:]
        status = run.wait()
        if last != b"\n":
            print()
        if status != 0:
            print("FAIL: the block at %s exited with status %d (in %s)" % (where, status, top))
            return 1
    print("every command of %s ran as written (%d blocks, %d s)"
          % (", ".join(files), len(todo) - len(skipped), time.monotonic() - started))
    for s in skipped:
        print("not run: " + s)
    if not args.clone:
        shutil.rmtree(parent, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
