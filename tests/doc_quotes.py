#!/usr/bin/env python3
"""What docs/learn.md says the program prints, checked against what it prints: after each
command block of a session (one that only runs printf and build/toposort), every text block up
to the next heading or command must stand in the command's output as a run of its lines, and
every sentence quoted in backquotes there (25 characters or more, as "ends with `Check: ...`";
not a command, an option or a form with placeholders) must stand in it too, line breaks and blanks counted as one blank.

usage: doc_quotes.py PROGRAM [PAGE]
"""

import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FENCE = re.compile(r"^```(\w*)\n(.*?)^```\n", re.M | re.S)
SPAN = re.compile(r"`([^`]+)`")
# A form with placeholders, as `V -> W: in-degree of W 2 -> 1`, describes lines; it quotes none.
PLACEHOLDER = re.compile(r"\b[A-Z]\b")


def quotes(prose):
    """The sentences of the program that prose quotes: code spans of 25 characters or more with a
    blank in them that are not a command line or an option."""
    return [q for q in SPAN.findall(prose)
            if len(q) >= 25 and " " in q and not q.startswith(("-", "printf ", "build/"))
            and not PLACEHOLDER.search(q)]


def segments(page):
    """(commands, [text blocks], prose) after each command block of a session."""
    found, at = [], 0
    blocks = list(FENCE.finditer(page))
    for i, block in enumerate(blocks):
        lines = block.group(2).splitlines()
        if block.group(1) != "sh" or not lines or not all(l.startswith("printf ") for l in lines):
            continue
        if not any("build/toposort" in l for l in lines) or any(" dot -T" in l for l in lines):
            continue
        end = len(page)
        heading = re.compile(r"^#+ ", re.M).search(page, block.end())
        if heading:
            end = heading.start()
        texts, prose, at = [], "", block.end()
        for later in blocks[i + 1:]:
            if later.start() >= end or later.group(1) == "sh":
                end = min(end, later.start())
                break
            prose += page[at:later.start()]
            if later.group(1) == "text":
                texts.append(later.group(2))
            at = later.end()
        prose += page[at:end]
        found.append((block.group(2), texts, prose))
    return found


def main():
    program = os.path.abspath(sys.argv[1])
    page_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "docs", "learn.md")
    with open(page_path, encoding="utf-8") as f:
        page = f.read()
    failures, checked = [], 0
    for commands, texts, prose in segments(page):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "build"))
            os.symlink(program, os.path.join(folder, "build", "toposort"))
            r = subprocess.run(["bash", "-c", commands], cwd=folder, capture_output=True,
                               timeout=60)
        out = (r.stdout + r.stderr).decode("utf-8", "replace")
        lines = [l.rstrip() for l in out.split("\n")]
        flat = " ".join(out.split())
        first = commands.splitlines()[-1][:70]
        for text in texts:
            want = [l.rstrip() for l in text.rstrip("\n").split("\n")]
            checked += 1
            if not any(lines[k:k + len(want)] == want for k in range(len(lines))):
                failures.append("%s...: the page shows lines it doesn't print:\n  %s"
                                % (first, "\n  ".join(want[:4])))
        for quote in quotes(prose):
            checked += 1
            if " ".join(quote.split()) not in flat:
                failures.append("%s...: the page quotes what it doesn't print: %r" % (first, quote))
    for failure in failures:
        print("FAIL " + failure)
    print("%d quotes and blocks of %s checked, %d not printed by the program"
          % (checked, os.path.relpath(page_path, ROOT), len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
