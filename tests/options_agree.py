#!/usr/bin/env python3
"""The options as --help, the manual page and docs/usage.md's list name them: the same options in
the same order, each with the same short form and the same name of its value, and the same ones
taking an answer from @FILE.

usage: options_agree.py PROGRAM
"""

import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# (short form or None, long name, value name or None), in the order given.
OPTION = re.compile(r"^(?:-(\w), )?(--[\w-]+)(?: ([A-Z]+))?$")


def parse(text):
    m = OPTION.match(text)
    return (m.group(1), m.group(2), m.group(3)) if m else None


def from_help(program):
    text = subprocess.run([program, "--help"], capture_output=True, check=True).stdout.decode()
    options, at_file = [], set()
    for line in text.split("\n"):
        m = re.match(r"^  (-\w, |    )(--[\w-]+(?: [A-Z]+)?)(?:  |$)", line)
        if m:
            options.append(parse((m.group(1).strip() + " " if m.group(1).strip() else "")
                                 + m.group(2)))
        m = re.match(r"^  ([A-Z]+(?: or [A-Z]+)*) given as @FILE", line)
        if m:
            values = m.group(1).split(" or ")
            at_file |= {o[1] for o in options if o[2] in values}
    return options, at_file


def troff(text):
    """A line of the page's source without its font macros and quotes."""
    text = re.sub(r"^\.(B|BI|BR|IR|RB|I)\s+", "", text)
    return text.replace("\\-", "-").replace('"', "").replace("\\fR", "").strip()


def from_manual():
    with open(os.path.join(ROOT, "docs", "toposort.1.in"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    section, options, at_file, previous = None, [], set(), ""
    for i, line in enumerate(lines):
        if line.startswith(".SH "):
            section = line[4:]
        elif section == "SYNOPSIS" and line.startswith(".IR") and "@FILE" in line:
            at_file.add(troff(previous).split()[-1])
        elif section == "OPTIONS" and line == ".TP":
            item = troff(lines[i + 1])
            item = re.sub(r"^(-\w) , ", r"\1, ", item)
            options.append(parse(" ".join(item.split())))
        previous = line
    return options, at_file


def from_usage():
    with open(os.path.join(ROOT, "docs", "usage.md"), encoding="utf-8") as f:
        text = f.read()
    part = text[text.index("## Learning mode"):]
    part = part[:part.index("\n## ", 1)]
    options, at_file = [], set()
    for bullet in re.findall(r"^- ((?:`[^`]+`(?:, )?)+)", part, re.M):
        names = re.findall(r"`([^`]+)`", bullet)
        if all(n.endswith("=@FILE") for n in names):
            at_file |= {n[:-len("=@FILE")] for n in names}
            continue
        short = None
        for name in names:
            if re.match(r"^-\w$", name):
                short = name[1]
                continue
            option = parse(name)
            options.append((short, option[1], option[2]) if option else None)
            short = None
    return options, at_file


def main():
    sources = {"--help": from_help(sys.argv[1]), "the manual page": from_manual(),
               "docs/usage.md": from_usage()}
    failed = False
    (name, (options, at_file)) = next(iter(sources.items()))
    for other, (their_options, their_at_file) in list(sources.items())[1:]:
        if their_options != options:
            failed = True
            print("FAIL %s names the options %r,\n  %s names %r" % (other, their_options, name,
                                                                    options))
        if their_at_file != at_file:
            failed = True
            print("FAIL %s takes @FILE for %r, %s for %r" % (other, sorted(their_at_file), name,
                                                            sorted(at_file)))
    if None in options or not options:
        failed = True
        print("FAIL --help has option lines not understood: %r" % options)
    if not failed:
        print("--help, the manual page and docs/usage.md name the same %d options, the same way: %s"
              % (len(options), ", ".join(("-%s, " % s if s else "") + o + (" " + v if v else "")
                                         for s, o, v in options)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
