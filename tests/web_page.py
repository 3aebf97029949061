#!/usr/bin/env python3
"""The web page in headless Chromium, driven by Selenium: the transcript table typed into the page,
the picture and the walk of the worked example of docs/learn.md, one session by keyboard alone,
the page's layout at two widths, what it teaches (the options, the picture at a phone's width,
the step-through's labels, path, order and pseudo-code against --explain, play and pause,
Kahn's step-through against --kahn, practice judged by --check-walk, every control by
keyboard, the picture telling no more than the walk has shown, a 30-vertex walk on a phone,
axe-core in each state), each example of the menu against the native program, a link
copied and opened, a broken one and one over the limit, pairs added by pointer and keys, the graph
drawn by hand and vertices' names, the downloads, that nothing is fetched from
the network, and the timings: the first prompt after opening the page, the answer to a line at
pair 1000 of a 1000-vertex session, and 500 lines pasted at once.

usage: web_page.py SITE TABLE [--out DIR] [--screenshot PNG] [--only NAME] [--native PROGRAM]
                  [--axe JS] [--part NAME]...

SITE is the folder the web build made (build-web/site). The screenshot of the worked example
goes to DIR/web.png, and to PNG as well when given (docs/figures/web.png is made that way); the
same at a phone's width to web-phone.png beside each. --axe names axe-core's axe.min.js, which the
accessibility checks inject into the page; --part runs only the named part of the checks of what
the page teaches (options, layout, walk, kahn, practice, focus, truth: the picture at every step,
phone: a 30-vertex walk at 390 px, whose screenshots phone-walk-step-N.png go to DIR, rest: focus,
cut links, the SVG as drawn, Kahn's end, the guide; axe; freeze: a line typed while a large
picture is laid out; big: a link whose session writes a hundred megabytes; box: the picture's box, the
step and Next on one screen at both widths, a picture of 15 vertices whole on a phone; targets: every control 24x24 px or more; touch: the editor's N
after opening it by keyboard, a swipe on its ground; typing: the line, the lists and the
picture on one screen at 390 px, the page's menu; names: each name of the course example on its own vertex; entry: a pasted session's
picture said truthfully, only the newest laid out; exercises: the Exercise panel and its sheet to print; editor: the graph drawn by hand and vertices' names, whose screenshots
editor-1280.png and editor-390.png go to DIR; offline: the page installed from a web server, a
new version of it, and the worked example after a reload with no network). --native names the
program built for this machine, whose output the examples and downloads must equal. Both default to
those of the build folder that holds SITE (build-web/tests/native/toposort, and axe-core in
build-web/web/npm).
Exits 77 (skipped) without Selenium, Chromium or its driver. This file is the runner; the checks
live in web_checks/, a module for each concern of the page and common.py for what they share.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The transcript table's reader is the grading kit's.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grade"))
from web_checks.common import (  # noqa: E402
    CHROMEDRIVER, CHROMIUM, Checks, Page, serve, start_browser, webdriver)
from web_checks.table import options_checks, transcript_table_checks  # noqa: E402
from web_checks.walks import kahn_checks, walk_teaching_checks, worked_example_checks  # noqa: E402
from web_checks.layout import (  # noqa: E402
    axe_checks, focus_checks, keyboard_checks, layout_checks, layout_teaching_checks,
    course_names_checks, picture_box_checks, target_size_checks, typing_screen_checks)
from web_checks.practice import practice_checks, practise_a_little  # noqa: E402
from web_checks.links import (  # noqa: E402
    download_checks, example_checks, link_checks, pointer_checks)
from web_checks.timings import answer_timings, first_prompt_timings, paste_timings  # noqa: E402
from web_checks.truth import truth_checks  # noqa: E402
from web_checks.phone import editor_input_checks, phone_checks  # noqa: E402
from web_checks.rest import rest_checks  # noqa: E402
from web_checks.freeze import (  # noqa: E402
    big_output_checks, entry_picture_checks, freeze_checks)
from web_checks.editor import editor_checks  # noqa: E402
from web_checks.exercises import exercise_checks  # noqa: E402
from web_checks.offline import offline_checks  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("table")
    parser.add_argument("--out", default=None, help="folder for the screenshot")
    parser.add_argument("--screenshot", help="also save the screenshot here")
    parser.add_argument("--only", help="of the transcript table, only the case of this name")
    parser.add_argument("--native", help="the program built for this machine, whose output the "
                        "examples and the downloads are compared with")
    parser.add_argument("--axe", help="axe-core's axe.min.js, for the accessibility checks")
    parser.add_argument("--part", action="append", choices=sorted(PARTS),
                        help="only this part of the checks of what the page teaches")
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)
    # By default those of the build folder that made the site.
    build = os.path.dirname(os.path.abspath(args.site))
    for name, path in (("native", ("tests", "native", "toposort")),
                       ("axe", ("web", "npm", "node_modules", "axe-core", "axe.min.js"))):
        if getattr(args, name) is None and os.path.exists(os.path.join(build, *path)):
            setattr(args, name, os.path.join(build, *path))

    if webdriver is None or not os.path.exists(CHROMIUM) or not os.path.exists(CHROMEDRIVER):
        print("skipped: the browser test needs python3-selenium, chromium and chromium-driver")
        return 77
    index = os.path.join(os.path.abspath(args.site), "index.html")
    if not os.path.exists(index):
        print("no page at %s: build the site first" % index)
        return 1
    out = os.path.abspath(args.out or tempfile.mkdtemp())
    os.makedirs(out, exist_ok=True)
    screenshots = [os.path.join(out, "web.png")] + ([args.screenshot] if args.screenshot else [])

    checks = Checks()
    profile = tempfile.mkdtemp(prefix="toposort-chromium-")
    server = serve(os.path.dirname(index))
    driver = start_browser(profile)
    try:
        # From a static web server: the page starts, and asks for nothing from elsewhere.
        origin = "http://127.0.0.1:%d/" % server.server_address[1]
        page = Page(driver, origin + "index.html")
        driver.get("about:blank")
        page.requests()  # those of the browser's own start page
        page.open()
        urls = page.requests()
        checks.check(urls and all(u.startswith(origin) or u.startswith("data:") for u in urls),
                     "from a static web server: the page starts; requests: "
                     + ", ".join(sorted(set(u[:60] for u in urls))))

        # Everything else from file://, as a learner opens a downloaded folder.
        no_console_error(page, checks, "from a static web server")
        page = Page(driver, "file://" + index)
        page.viewport(1280, 800)
        if args.part:
            teaching_checks(page, checks, args.part, args.axe, args.table, out, args.native)
            return finish(checks)
        prompts = first_prompt_timings(page)
        layout_checks(page, checks)
        checks.section("the transcript table")
        transcript_table_checks(page, checks, args.table, args.only)
        if not args.only:
            no_console_error(page, checks, "the transcript table")
            checks.section("the worked example")
            worked_example_checks(page, checks, screenshots)
            checks.section("by keyboard alone")
            keyboard_checks(page, checks)
            teaching_checks(page, checks, sorted(PARTS), args.axe, args.table, out, args.native)
            no_console_error(page, checks, "the worked example, by keyboard alone")
            checks.section("examples, links, pointer, downloads")
            example_checks(page, checks, args.native)
            link_checks(page, checks, origin)
            pointer_checks(page, checks)
            download_checks(page, checks, args.native)
            no_console_error(page, checks, "examples, links, pointer, downloads")
            checks.section("a 1000-vertex session, and 500 lines pasted")
            answers = answer_timings(page)
            pasted, alone, changes = paste_timings(page)
            urls = page.requests()
            local = ("file:", "data:", "blob:", "about:blank")
            checks.check(all(u.startswith(local) for u in urls),
                         "from file://: no request leaves the folder (%d requests)" % len(urls),
                         "\n".join(u for u in urls if not u.startswith(local)))
            checks.check(max(prompts) < 1000, "first prompt shown %s ms after opening the page"
                         % ", ".join("%.0f" % t for t in prompts))
            checks.check(statistics.median(answers) < 100,
                         "answer to a line in a 1000-vertex session at its pairs 996 to 1000: "
                         "median %.1f ms, at most %.1f ms" % (statistics.median(answers),
                                                              max(answers)))
            # At the program's own speed: what the page adds is bounded, and the pane and the
            # picture change a few times a second, not once a line.
            seconds = pasted / 1000
            checks.check(pasted < 2 * alone + 1000 and changes["pane"] <= 5 * seconds + 5
                         and changes["picture"] <= 5 * seconds + 5,
                         "500 lines pasted at once: answered and drawn in %.0f ms (the program "
                         "alone on them: %.0f ms; Graphviz's drawing: %.0f ms); the pane changed "
                         "%d times, the picture %d" % (pasted, alone, changes["drawn"],
                                                      changes["pane"], changes["picture"]))
            no_console_error(page, checks, "a 1000-vertex session, and 500 lines pasted")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    return finish(checks)


def finish(checks):
    checks.section("done")
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


PARTS = {
    "options": ("the options", options_checks),
    "layout": ("the layout at 390 and 1280 px", layout_teaching_checks),
    "walk": ("the step-through", walk_teaching_checks),
    "kahn": ("Kahn's step-through", kahn_checks),
    "practice": ("practice", None),
    "focus": ("every control by keyboard", focus_checks),
    "truth": ("the picture tells the truth at every step", truth_checks),
    "phone": ("a 30-vertex walk on a phone", None),
    "rest": ("focus, links, the SVG, Kahn's end, the guide", None),
    "axe": ("axe-core", None),
    "freeze": ("the page while a picture is laid out", freeze_checks),
    "big": ("a session that writes a hundred megabytes", None),
    "box": ("the picture's box at every size", picture_box_checks),
    "targets": ("every control a target of 24x24 px", target_size_checks),
    "touch": ("the editor's keys and a finger on it", editor_input_checks),
    "typing": ("typing on a phone, and the page's menu", typing_screen_checks),
    "names": ("each name on its own vertex", course_names_checks),
    "entry": ("the picture during entry, said truthfully", entry_picture_checks),
    "editor": ("the graph drawn by hand, and vertices' names", None),
    "exercises": ("exercises", None),
    "offline": ("installed from a web server, then offline", None),
}


def teaching_checks(page, checks, parts, axe_script, table, shots=None, native=None):
    for name in sorted(parts, key=list(PARTS).index):
        title, run = PARTS[name]
        checks.section(title)
        try:
            if name == "axe":
                if not axe_script:
                    checks.check(False, "axe-core: no --axe script given")
                else:
                    axe_checks(page, checks, axe_script, practise_a_little)
            elif name == "editor":
                editor_checks(page, checks, axe_script, shots)
            elif name == "practice":
                practice_checks(page, checks, table)
            elif name == "exercises":
                exercise_checks(page, checks, native, axe_script, shots)
            elif name == "big":
                big_output_checks(page, checks, native)
            elif name == "phone":
                phone_checks(page, checks, shots)
            elif name == "offline":
                # Over HTTP, in a copy of the site; the page from file:// again afterwards.
                offline_checks(page, checks, os.path.dirname(page.url[len("file://"):]))
                page.open()
            elif name == "rest":
                folder = tempfile.mkdtemp(prefix="toposort-svg-")
                rest_checks(page, checks, folder)
                shutil.rmtree(folder, ignore_errors=True)
            else:
                run(page, checks)
        except Exception as e:  # a part that stops halfway is a failure, and the next one runs
            checks.check(False, "%s: stopped by %s" % (title, type(e).__name__),
                         str(e).split("\n")[0])
        no_console_error(page, checks, title)


def no_console_error(page, checks, where):
    errors = page.console_errors()
    checks.check(not errors, "%s: no error in the browser's console" % where, "\n".join(errors))


if __name__ == "__main__":
    sys.exit(main())
