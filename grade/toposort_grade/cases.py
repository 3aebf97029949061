"""The cases a program is graded on: the dialogue's cases of the transcript table that came with
the kit, the teacher's own (--cases), the deep group and the generated sessions."""

import os

from . import LIB, sessions, transcript_table

# The group of a teacher's case that names none.
OWN_GROUP = "own"
# The deep group: a path through every vertex, which a search that nests one call per vertex
# follows to the bottom of a small stack. The leanest such search (its state global, -O2) keeps
# 16 bytes a vertex: with 16 KiB of stack (its start fixed) it overflows at about 813
# vertices, while a search with a stack of its own, which needs 10 to 12 KiB, still runs
# there. Python counts its frames instead (1,000 at most) and CPython needs about 80 KiB of stack to start, so a Python
# program gets that much more. Each case's listing follows every pair, about N^2 lines, 40 MB
# here. See docs/grading.md.
DEEP_VERTICES = 2000
DEEP_STACK = 16 << 10
DEEP_PYTHON_STACK = 96 << 10
DEEP_OUTPUT_LIMIT = 64 << 20
# The reference takes about 2 s on a deep case, flushing each of its 4 million lines, which a
# student's program that flushes as often needs too: 20 times that is a minute of waiting for a
# program that hangs, where 5 times is still more than any such program needs.
DEEP_TIME_FACTOR = 5


def load_cases(own_files=()):
    """[Case] of the table and of the teacher's own files, each with .group, the names of the
    groups in file order, and the problems found in the teacher's files."""
    groups, order, problems = {}, [], []
    with open(os.path.join(LIB, "groups"), encoding="utf-8") as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                name, _, members = line.partition(":")
                order.append(name.strip())
                for member in members.split():
                    groups[member] = name.strip()
    cases = transcript_table.parse(os.path.join(LIB, "cases"))
    for case in cases:
        case.group = groups.get(case.name, "other")
        case.session = case.own = None
    if any(c.group == "other" for c in cases):
        order.append("other")
    names = {c.name for c in cases}
    for path in own_files:
        try:
            own = transcript_table.parse(path, own=True)
        except (OSError, ValueError, UnicodeDecodeError) as e:
            problems.append("--cases: %s" % (e if isinstance(e, ValueError) else
                                             "%s: %s" % (path, e.strerror or e)))
            continue
        if not own:
            problems.append("--cases: %s: no case in it" % path)
        for case in own:
            where = "--cases: %s:%d: case %s" % (path, case.line, case.name)
            if case.args or case.files or case.infiles or case.stderr is not None:
                problems.append(where + ": the kit runs programs without arguments or files, "
                                "and compares standard output and status only")
            elif case.name in names:
                problems.append(where + ": the name is taken")
            elif case.group in ("generated", "deep", "other") or case.group and "," in case.group:
                problems.append(where + ": %s can't be a group's name" % case.group)
            names.add(case.name)
            case.group = case.group or OWN_GROUP
            case.session, case.own = None, path
            if case.group not in order:
                order.append(case.group)
            cases.append(case)
    return cases, order + ["deep", "generated"], problems


class Deep:
    """A case of the deep group: a path through every vertex, which a search that nests one
    call per vertex follows to the bottom of a small stack."""

    def __init__(self, name, why, pairs, count):
        self.name, self.why, self.group = name, why, "deep"
        self.session = None
        self.input = ("%d\n" % count + "".join("%d %d\n" % p for p in pairs)
                      + "-1 -1\n").encode()
        self.output = self.status = None


def deep_cases():
    n = DEEP_VERTICES
    chain = [(i, i + 1) for i in range(n - 1)]
    # The same path, with edges back along it: every vertex is on a cycle.
    cycles = chain + [(i, i - 7) for i in range(7, n, 50)]
    return [Deep("deep-chain", "a chain of %d vertices" % n, chain, n),
            Deep("deep-cycles", "a path through %d vertices with cycles back along it" % n,
                 cycles, n)]


class Generated:
    def __init__(self, seed, number):
        self.name = "generated-%03d" % number
        self.why = "a generated session (seed %s)" % seed
        self.group = "generated"
        self.session = sessions.generate(seed, number)
        self.input = self.session.render()
        self.output = self.status = None

