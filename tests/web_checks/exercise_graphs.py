"""Each kind's exercise N stays the graph it is: the session, the question and (for Kahn's) the
take of a few exercises of every level and kind, against a table recorded from the page. An
exercise travels by its name in links and on printed sheets, so a graph that changes under a
name breaks both, silently.

Recorded with:  /usr/bin/python3 tests/web_checks/exercise_graphs.py build-web/site > tests/exercise_graphs.json
"""

import json
import os
import sys

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                     "exercise_graphs.json")
SEEDS = (1, 2, 7, 50, 12345)


def made(page, kinds):
    """{name: {input, question, take}} of each level, kind and seed of SEEDS, as the page makes
    them."""
    table = {}
    for level in (1, 2, 3):
        for kind in kinds:
            for seed in SEEDS:
                shown = page.driver.execute_async_script(
                    "toposortPage.exercise(arguments[0]).then(arguments[1]);",
                    {"level": level, "kind": kind, "seed": seed})
                table[shown["name"]] = {"input": shown["input"], "question": shown["question"],
                                        "take": shown["take"]}
    return table


def page_kinds(page):
    """The kinds of exercise the page offers, in its order."""
    return page.js("return Array.from(document.getElementById('exercise-kind').options, "
                   "o => o.value);")


def recorded_graph_checks(page, checks):
    with open(TABLE, encoding="utf-8") as f:
        want = json.load(f)
    kinds = page_kinds(page)
    got = made(page, kinds)
    changed = sorted(n for n in want if n in got and got[n] != want[n])
    missing = sorted(n for n in want if n not in got)
    checks.check(not changed and not missing and len(want) > 0,
                 "each kind's exercises are the graphs recorded (%d exercises: levels 1 to 3, "
                 "kinds %s, numbers %s): the session, the question and the take"
                 % (len(want), ", ".join(kinds), ", ".join(map(str, SEEDS))),
                 "changed: %s\nnot made: %s%s" % (
                     ", ".join(changed), ", ".join(missing),
                     "".join("\n%s: recorded %r\n  made %r" % (n, want[n], got[n])
                             for n in changed[:2])))


def main():
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    import shutil
    import tempfile
    from web_checks.common import Page, start_browser
    profile = tempfile.mkdtemp(prefix="toposort-chromium-")
    driver = start_browser(profile)
    try:
        page = Page(driver, "file://" + os.path.join(os.path.abspath(sys.argv[1]), "index.html"))
        page.open()
        json.dump(made(page, page_kinds(page)), sys.stdout, indent=1, sort_keys=True)
        print()
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
