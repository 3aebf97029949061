#!/usr/bin/env python3
"""Lighthouse on the web site served over HTTP as a well-set host serves it (serve_site.py: the
precompressed copies with Content-Encoding), in its mobile profile with its default simulated
throttling (a slow 4G network, a CPU 4 times slower), in Debian's Chromium: the page must score
at least 0.95 for performance and SEO and 1.00 for accessibility and best practices, paint its
largest content within 2.5 s, be interactive within 3.8 s, and its first screen must take less
than 400 KiB over the network, Graphviz not among it.

usage: lighthouse.py SITE LIGHTHOUSE-CLI [--out DIR] [--node NODE]

LIGHTHOUSE-CLI is lighthouse/cli/index.js of the web build's npm packages
(build-web/web/npm/node_modules). One run is enough when it passes; the timings of a run vary
with the machine's load, so a run that misses one is followed by two more, and the median of the
three counts. The report of each run goes to DIR (report-N.json). Exits 77 (skipped) without
node or Chromium.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_site import serve  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
# (what, the report's figure, its unit, at least or below, the bound)
WANTED = [
    ("performance", "performance", "", ">=", 0.95),
    ("accessibility", "accessibility", "", ">=", 1.0),
    ("best practices", "best-practices", "", ">=", 1.0),
    ("SEO", "seo", "", ">=", 0.95),
    ("first contentful paint", "first-contentful-paint", "s", None, None),
    ("largest contentful paint", "largest-contentful-paint", "s", "<", 2.5),
    ("time to interactive", "interactive", "s", "<", 3.8),
    ("total blocking time", "total-blocking-time", "ms", None, None),
    ("cumulative layout shift", "cumulative-layout-shift", "", None, None),
    ("first screen's transfer", "transfer", "KiB", "<", 400),
]


def figures(report):
    """The figures of WANTED from a report."""
    found = {key: report["categories"][key]["score"] for key in
             ("performance", "accessibility", "best-practices", "seo")}
    audits = report["audits"]
    for key in ("first-contentful-paint", "largest-contentful-paint", "interactive"):
        found[key] = audits[key]["numericValue"] / 1000
    found["total-blocking-time"] = audits["total-blocking-time"]["numericValue"]
    found["cumulative-layout-shift"] = audits["cumulative-layout-shift"]["numericValue"]
    # What the page itself fetched, compressed as it came (a service worker's own fetches of
    # the rest of the site, after the first screen, are not the page's).
    requests = audits["network-requests"]["details"]["items"]
    found["transfer"] = sum(r.get("transferSize", 0) for r in requests
                            if r.get("sessionTargetType", "page") == "page") / 1024
    found["requests"] = ["%s %.1f KiB" % (r["url"].rsplit("/", 1)[-1], r["transferSize"] / 1024)
                         for r in requests if r.get("sessionTargetType", "page") == "page"]
    return found


def misses(found):
    bad = []
    for what, key, unit, how, bound in WANTED:
        if how == ">=" and not found[key] >= bound or how == "<" and not found[key] < bound:
            bad.append("%s %s, wanted %s %s" % (what, shown(found[key], unit), how, bound))
    return bad


def shown(value, unit):
    if unit == "s":
        return "%.2f s" % value
    if unit == "ms":
        return "%.0f ms" % value
    if unit == "KiB":
        return "%.1f KiB" % value
    return "%.3g" % value


def run(node, cli, url, report):
    env = dict(os.environ, CHROME_PATH=CHROMIUM)
    subprocess.run([node, cli, url, "--output=json", "--output-path=" + report, "--quiet",
                    '--chrome-flags=--headless=new --no-sandbox'], env=env, check=True,
                   stdin=subprocess.DEVNULL)
    with open(report, encoding="utf-8") as f:
        return json.load(f)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("cli")
    parser.add_argument("--out", default=None)
    parser.add_argument("--node", default="node")
    args = parser.parse_args()
    if not shutil.which(args.node) or not os.path.exists(CHROMIUM):
        print("skipped: Lighthouse needs node and chromium")
        return 77
    out = os.path.abspath(args.out or tempfile.mkdtemp())
    os.makedirs(out, exist_ok=True)
    server = serve(args.site)
    url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
    runs = []
    try:
        for n in range(3):
            report = run(args.node, args.cli, url, os.path.join(out, "report-%d.json" % (n + 1)))
            runs.append(figures(report))
            print("run %d (Lighthouse %s, %s, %s throttling): %s" % (
                n + 1, report["lighthouseVersion"], report["configSettings"]["formFactor"],
                report["configSettings"]["throttlingMethod"],
                ", ".join("%s %s" % (what, shown(runs[-1][key], unit))
                          for what, key, unit, _, _ in WANTED)), flush=True)
            if n == 0 and not misses(runs[0]):
                break
    finally:
        server.shutdown()
        server.server_close()
    found = runs[0] if len(runs) == 1 else {
        key: statistics.median(r[key] for r in runs) for _, key, _, _, _ in WANTED}
    print("the first screen's requests: " + ", ".join(runs[0]["requests"]))
    print("| Lighthouse | %s |" % ("one run" if len(runs) == 1 else "median of 3 runs"))
    print("|---|---|")
    for what, key, unit, how, bound in WANTED:
        print("| %s | %s%s |" % (what, shown(found[key], unit),
                                 " (wanted %s %s)" % (how, bound) if how else ""))
    bad = misses(found)
    # Graphviz comes with the first picture, which the first screen has none of.
    graphviz = [r for r in runs[0]["requests"] if r.startswith("layout-worker")]
    if graphviz:
        bad.append("Graphviz fetched by the first screen: " + ", ".join(graphviz))
    for b in bad:
        print("FAIL " + b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
