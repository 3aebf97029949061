#!/usr/bin/env python3
"""The picture's layout at growing sizes: random pairs (seeded, self-loops and repeats as they
come) typed into the program with --dot, and the DOT it writes laid out by Graphviz, natively
(`dot -Tsvg`, as the file's first line says) and in the web page (the site's Graphviz in its
worker, the page's own drawing of the same session after the order), median of RUNS each.
Checks too that every layout keeps the printed order from left to right.

usage: layout_bench.py PROGRAM [--site SITE] [--sizes 30x60,100x300] [--runs N] [--limit S]

PROGRAM is toposort built for this machine; SITE the web build's folder (build-web/site), left
out for native figures alone. --limit: fail when a native layout takes longer (in s). Prints a
table in Markdown.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The browser test's own browser, page and paste, so that the page is driven as its test drives it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from web_checks import common  # noqa: E402
from web_checks.timings import paste  # noqa: E402


def session(vertices, pairs, seed):
    r = random.Random("%d/%d/%d" % (vertices, pairs, seed))
    lines = [str(vertices)] + ["%d %d" % (r.randrange(vertices), r.randrange(vertices))
                               for _ in range(pairs)] + ["-1 -1"]
    return "\n".join(lines) + "\n"


def printed_in_order(svg, dot):
    """Whether the picture keeps the printed order left to right: each vertex's circle at or
    right of the one before it in the order (in one line, or in columns)."""
    centre = {m.group(1): float(m.group(2)) for m in re.finditer(
        r'<title>(\d+)</title>\s*<ellipse[^>]*cx="([-\d.]+)"', svg)}
    order = re.findall(r"^  (\d+) \[label=", dot, re.M)
    xs = [round(centre[v]) for v in order]
    return len(xs) == len(centre) and xs == sorted(xs), len(set(xs))


def native(program, text, runs, folder):
    dot_file = os.path.join(folder, "picture.dot")
    subprocess.run([program, "--dot=" + dot_file], input=text.encode(), stdout=subprocess.DEVNULL,
                   check=True)
    with open(dot_file) as f:
        dot = f.read()
    times = []
    for _ in range(runs):
        started = time.monotonic()
        svg = subprocess.run(["dot", "-Tsvg", dot_file], capture_output=True, text=True,
                             check=True).stdout
        times.append(time.monotonic() - started)
    ordered, columns = printed_in_order(svg, dot)
    return statistics.median(times), ordered, columns, dot


class PageBench:
    """The site from file:// in headless Chromium: a session pasted into the line, its picture
    after the order timed by the page itself (from asking the worker to the drawing in place)."""

    def __init__(self, site):
        self.profile = tempfile.mkdtemp(prefix="toposort-chromium-")
        self.driver = common.start_browser(self.profile)
        self.page = common.Page(self.driver, "file://" + os.path.join(os.path.abspath(site),
                                                                        "index.html"))

    def draw(self, text):
        page = self.page
        page.open()
        paste(page, text)
        page.wait_for("toposortPage.walkSteps() !== null", timeout=120)
        note = page.js("return document.getElementById('graph-note').textContent;")
        drawn = page.js("return document.querySelectorAll('#graph svg g.node').length;")
        if "too big" in note or not drawn:
            return None
        return page.js("return toposortPage.timings.draws.slice(-1)[0];") / 1000

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--site")
    parser.add_argument("--sizes", default="30x60,50x150,80x240,100x300,200x600")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--limit", type=float, help="fail when a native layout takes longer (s)")
    args = parser.parse_args()
    if shutil.which("dot") is None:
        print("skipped: the layout benchmark needs Graphviz's dot")
        return 77
    if args.site and (common.webdriver is None or not os.path.exists(common.CHROMIUM)
                      or not os.path.exists(common.CHROMEDRIVER)):
        print("skipped: the page's column needs python3-selenium, chromium and chromium-driver")
        return 77
    if args.site and not os.path.exists(os.path.join(args.site, "index.html")):
        print("no page at %s: build the site first" % os.path.join(args.site, "index.html"))
        return 1
    sizes = [tuple(int(x) for x in size.split("x")) for size in args.sizes.split(",")]
    bench = PageBench(args.site) if args.site else None
    failed = False
    rows = []
    folder = tempfile.mkdtemp()
    try:
        for vertices, pairs in sizes:
            text = session(vertices, pairs, args.seed)
            seconds, ordered, columns, dot = native(args.program, text, args.runs, folder)
            layout = "one line" if columns == vertices else "%d columns" % columns
            page = "" if bench is None else [bench.draw(text) for _ in range(args.runs)]
            if bench is not None:
                page = ("not drawn" if None in page else "%.2f s" % statistics.median(page))
            rows.append("| %d vertices, %d random pairs | %s | %.2f s | %s%s |" % (
                vertices, pairs, layout, seconds, page if bench else "",
                "" if ordered else " (printed order NOT kept)"))
            failed |= not ordered or (args.limit is not None and seconds > args.limit)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        if bench:
            bench.close()
    print("| graph | layout | native `dot -Tsvg` | the page |")
    print("|---|---|---|---|")
    print("\n".join(rows))
    if failed:
        print("FAILED: a layout lost the printed order%s" % (
            "" if args.limit is None else ", or took longer than %.1f s natively" % args.limit))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
