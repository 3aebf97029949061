#!/usr/bin/env python3
"""Kahn's algorithm written a second time, plainly, against what --kahn prints.

On seeded random graphs (cycles, self-loops, repeated pairs, pairs out of bounds, vertices
without edges), the block of --kahn must be, line for line, what this model writes: the same
in-degrees, queue, steps and order. Where vertices are left over, the cycle the program names
must be a real cycle of the graph through left-over vertices only, and the one the rule gives:
from the lowest left-over vertex, step back each time to the lowest left-over vertex with an
edge into it until a vertex repeats, written in the edges' direction from its lowest id. Each
run also passes the model's order to --check, whose verdict must say whether it is the
depth-first order printed, Kahn's, or neither.

usage: kahn_model.py PROGRAM [--graphs N] [--seed S] [--wrapper W] [--jobs N]
"""

import argparse
import atexit
import collections
import os
import concurrent.futures
import random
import shlex
import sys
import tempfile

import waiting

HEADER = ("Kahn's algorithm, step by step (in-degree: how many edges come into a vertex; the "
          "queue is first in, first out):")


def random_graph(rng):
    n = rng.choice([0, 1, 2, 3, rng.randint(1, 8), rng.randint(1, 8), rng.randint(5, 30)])
    pairs = []
    for _ in range(rng.randint(0, 3 * n + 2)):
        a, b = rng.randrange(n + 1), rng.randrange(n + 1)  # now and then out of bounds
        if rng.random() < 0.4 and a > b:
            a, b = b, a  # more edges forward, so that many graphs have no cycle
        pairs.append((a, b))
    if n > 10 and rng.random() < 0.2:
        # Many edges into one vertex: in-degrees of two digits.
        target = rng.randrange(n)
        pairs += [(a, target) for a in rng.sample(range(n), n // 2)]
    return n, pairs


def lists(n, pairs):
    """The adjacency lists as the program stores them: in typed order, each id once."""
    adj = [[] for _ in range(n)]
    for a, b in pairs:
        if a < n and b < n and b not in adj[a]:
            adj[a].append(b)
    return adj


def model(n, adj):
    """The lines of the block, Kahn's order, the left-over set and the rule's cycle."""
    degree = [0] * n
    for u in range(n):
        for w in adj[u]:
            degree[w] += 1
    lines = [HEADER] + ["in-degree of %d: %d" % (v, degree[v]) for v in range(n)]
    queue = collections.deque(v for v in range(n) if degree[v] == 0)
    lines.append("queue at the start: " + "".join("%d, " % v for v in queue))
    order = []
    while queue:
        v = queue.popleft()
        order.append(v)
        lines.append("take %d" % v)
        for w in adj[v]:
            degree[w] -= 1
            line = "  %d -> %d: in-degree of %d %d -> %d" % (v, w, w, degree[w] + 1, degree[w])
            if degree[w] == 0:
                queue.append(w)
                line += ", %d joins the queue" % w
            lines.append(line)
    lines += ["", "Kahn's order: " + "".join("%d, " % v for v in order)]
    left = sorted(set(range(n)) - set(order))
    cycle = []
    if not left:
        lines.append("Every vertex was taken: the graph has no cycle, and Kahn's order is "
                     "topological, every edge pointing forward.")
    else:
        into = {w: min(u for u in left if w in adj[u]) for w in left}
        walk, v = [], left[0]
        while v not in walk:
            walk.append(v)
            v = into[v]
        cycle = list(reversed(walk[walk.index(v):]))
        low = cycle.index(min(cycle))
        cycle = cycle[low:] + cycle[:low]
        lines += ["Left over, never at in-degree 0: " + "".join("%d, " % v for v in left),
                  "Cycle among them: " + " -> ".join(str(v) for v in cycle + cycle[:1]),
                  "So no topological order exists: each vertex left over has an edge coming in "
                  "from another one left over, so none of them can ever be placed first."]
    return lines, order, left, cycle


def real_cycle(text, adj, left):
    """Whether "a -> b -> ... -> a" goes round a cycle of the graph through left-over vertices."""
    try:
        ids = [int(v) for v in text.split(" -> ")]
    except ValueError:
        return False
    ring = ids[:-1]
    return (len(ids) >= 2 and ids[0] == ids[-1] and len(set(ring)) == len(ring)
            and all(v in left for v in ring)
            and all(ids[i + 1] in adj[ids[i]] for i in range(len(ring))))


restarted = []  # the seeds whose first run under the wrapper never started


def one(command, seed, wrapped):
    rng = random.Random(seed)
    n, pairs = random_graph(rng)
    return agrees(command, "seed %d" % seed, n, pairs, wrapped)


def wide_ids():
    """A graph whose ids have every number of digits up to six, each on either side of a power
    of ten (9 and 10, 99 and 100, ... 99999 and 100000): the ids of the block are written as
    digits put down a few at a time, and each count of digits has its own edge. The loop at
    100000 and the cycle 10 -> 99999 -> 10 are left over."""
    n = 100001
    ends = [9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000]
    return n, [(0, v) for v in ends] + [(100000, 100000), (10, 99999), (99999, 10)]


# The "Which order:" sentence of --check's verdict, as the program words it, for an answer that
# is the depth-first order and Kahn's (True) or Kahn's alone (False): read from the program's
# own verdicts on two graphs whose orders are known, so that the wording stands in one place.
WHICH_ORDER = {}


def read_which_order(command, wrapped):
    # One vertex: both orders are 0. Two without edges: the search prints 1, 0; Kahn's is 0, 1.
    for both, session, answer in ((True, "1\n-1 -1\n", "0"), (False, "2\n-1 -1\n", "0 1")):
        r = waiting.run_started(command + ["--check", answer], session.encode(), 0, wrapped,
                                lambda first: None, timeout=waiting.DEADLINE)
        found = [l for l in r.stdout.decode("ascii", "replace").split("\n")
                 if l.startswith("Which order: ")]
        if r.returncode != 0 or len(found) != 1:
            raise SystemExit("no 'Which order:' line in the verdict on %r: status %d, %r"
                             % (answer, r.returncode, r.stdout[-300:]))
        WHICH_ORDER[both] = found[0]
    if WHICH_ORDER[True] == WHICH_ORDER[False]:
        raise SystemExit("the same 'Which order:' line for both orders: %r" % WHICH_ORDER[True])


def agrees(command, seed, n, pairs, wrapped):
    adj = lists(n, pairs)
    lines, order, left, _ = model(n, adj)
    session = "%d\n" % n + "".join("%d %d\n" % p for p in pairs) + "-1 -1\n"
    answer = " ".join(str(v) for v in order)
    check = "--check=" + answer
    if len(answer) > 100000:
        # Too long for one argument: the answer goes in a file, as a learner's long one would.
        answer_file = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        atexit.register(os.unlink, answer_file.name)
        answer_file.write(answer.replace(" ", "\n"))
        answer_file.close()
        check = "--check=@" + answer_file.name
    # --check rejects every order of a graph with vertices left over.
    status = 3 if left else 0
    r = waiting.run_started(command + ["--kahn", check], session.encode(), status,
                            wrapped, lambda first: restarted.append(str(seed)),
                            timeout=waiting.DEADLINE)
    out = r.stdout.decode("ascii", "replace")
    problems = []
    printed_at = out.find("The Topological order is: \n")
    start, end = out.find(HEADER + "\n"), out.find("\n\nCheck: ")
    if printed_at < 0 or start < 0 or end < start:
        return ["%s: no Kahn block followed by a verdict; status %d, output ends %r, "
                "standard error %r" % (seed, r.returncode, out[-300:], r.stderr[-300:])]
    block = out[start:end].split("\n")
    if block != lines:
        for i, (got, want) in enumerate(zip(block + [None] * len(lines), lines + [None] * len(block))):
            if got != want:
                problems.append("line %d of the block: %r, the model has %r" % (i + 1, got, want))
                break
    cycle_line = [l for l in block if l.startswith("Cycle among them: ")]
    if left and not (cycle_line and real_cycle(cycle_line[0][len("Cycle among them: "):], adj,
                                               set(left))):
        problems.append("no real cycle among the vertices left over: %r" % cycle_line)
    printed = [int(v) for v in out[printed_at:].split("\n")[1].split(", ") if v]
    verdict = out[end + 2:].split("\n")
    expected = None
    if not left:
        expected = WHICH_ORDER[printed == order]
    if r.returncode != status:
        problems.append("status %d, expected %d" % (r.returncode, status))
    if expected is not None and (len(verdict) < 2 or verdict[1] != expected):
        problems.append("verdict %r, expected its second line %r" % (verdict[:2], expected))
    if problems:
        problems.insert(0, "%s, session %r" % (seed, session[:300]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--graphs", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--wrapper", default="", help="command put in front of the program")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    command = shlex.split(args.wrapper) + [args.program]
    read_which_order(command, bool(args.wrapper))
    failed = 0
    cyclic = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        seeds = range(args.seed, args.seed + args.graphs)
        for seed, problems in zip(seeds, pool.map(lambda s: one(command, s, bool(args.wrapper)), seeds)):
            rng = random.Random(seed)
            n, pairs = random_graph(rng)
            cyclic += bool(model(n, lists(n, pairs))[2])
            if problems:
                failed += 1
                if failed <= 5:
                    print("FAIL " + "\n  ".join(problems))
    n, pairs = wide_ids()
    problems = agrees(command, "ids of one to six digits", n, pairs, bool(args.wrapper))
    if problems:
        failed += 1
        print("FAIL " + "\n  ".join(problems))
    print("%d of %d graphs (%d with vertices left over) agree with the model, and one of "
          "100,001 vertices with ids of one to six digits%s"
          % (args.graphs - failed + (1 if problems else 0), args.graphs, cyclic,
             " does not" if problems else " too"))
    if restarted:
        print("run again, having written nothing at all under the wrapper: %s"
              % ", ".join(restarted))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
