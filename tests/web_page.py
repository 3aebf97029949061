#!/usr/bin/env python3
"""The web page in headless Chromium, driven by Selenium: the transcript table typed into the page,
the picture and the walk of the worked example of docs/learn.md, one session by keyboard alone,
the page's layout at two widths, what it teaches (the options, the picture at a phone's width,
the step-through's labels, path, order and pseudo-code against --explain, play and pause,
Kahn's step-through against --kahn, practice judged by --check-walk, every control by
keyboard, the picture telling no more than the walk has shown, a 30-vertex walk on a phone,
axe-core in each state), each example of the menu against the native program, a link
copied and opened, a broken one and one over the limit, pairs added by pointer and keys, the downloads, that nothing is fetched from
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
picture is laid out). --native names the program
built for this machine, whose output the examples and downloads must equal. Both default to
those of the build folder that holds SITE (build-web/tests/native/toposort, and axe-core in
build-web/web/npm).
Exits 77 (skipped) without Selenium, Chromium or its driver.
"""

import argparse
import difflib
import http.server
import os
import random
import re
import shutil
import statistics
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import transcript_table  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = None


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    # Every request the page makes, to check that none leaves the page's own folder.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    # Waiting for the page to be idle after a session typed in one go takes some seconds, more
    # on a slow machine.
    driver.set_script_timeout(120)
    return driver


class Page:
    """The page in one browser, with the few reads and waits the checks share."""

    def __init__(self, driver, url):
        self.driver, self.url = driver, url

    def viewport(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def open(self):
        self.driver.get(self.url)
        self.wait_for("window.toposortPage && toposortPage.timings.firstPrompt !== null")
        self.idle()

    def wait_for(self, condition, timeout=20):
        end = time.monotonic() + timeout
        while not self.js("return !!(%s);" % condition):
            if time.monotonic() > end:
                raise AssertionError("the page never got to: " + condition)
            time.sleep(0.02)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def idle(self):
        """Until every line sent has had its run, and every picture asked for is drawn."""
        self.driver.execute_async_script(
            "toposortPage.idle().then(arguments[arguments.length - 1]);")

    def element(self, id_):
        return self.driver.find_element("id", id_)

    def state(self):
        return self.js("return document.getElementById('terminal').dataset.state;")

    def status(self):
        value = self.js("return document.getElementById('terminal').dataset.status;")
        return None if value is None else int(value)

    def pane(self, without=(".typed", ".stderr")):
        """The pane's text without the given elements: by default what the program wrote to
        standard output."""
        return self.js("""
            const copy = document.getElementById('terminal').cloneNode(true);
            for (const e of copy.querySelectorAll(arguments[0])) e.remove();
            return copy.textContent;""", ",".join(without) if without else "none")

    def stderr(self):
        return self.js("""return Array.from(document.querySelectorAll('#terminal .stderr'),
                                            e => e.textContent).join('');""")

    def type_line(self, text):
        self.element("line").send_keys(text + Keys.ENTER)
        self.idle()

    def set_checkbox(self, id_, on):
        box = self.element(id_)
        if box.is_selected() != on:
            box.click()
        self.idle()

    def picture(self):
        """The vertices and the edges of the graph drawn: names, and classes of the edges."""
        return self.js("""
            const title = g => g.querySelector('title').textContent;
            const nodes = Array.from(document.querySelectorAll('#graph svg g.node'), title)
                .filter(t => /^\\d+$/.test(t));
            const edges = Array.from(document.querySelectorAll('#graph svg g.edge'))
                .filter(g => !g.classList.contains('legend'))
                .map(g => [title(g), Array.from(g.classList).filter(c => c !== 'edge'
                    && !c.startsWith('walk-'))]);
            return [nodes, edges];""")

    def current(self):
        """The vertex or edge that the walk's step picks out, by name."""
        return self.js("""
            const g = document.querySelector('#graph svg .walk-current');
            return g ? g.querySelector('title').textContent : null;""")

    def requests(self):
        """The address of every request the page made since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = entry["message"]
            if '"Network.requestWillBeSent"' in message:
                found = re.search(r'"url":"([^"]*)"', message.split('"request":', 1)[1])
                if found:
                    urls.append(found.group(1))
        return urls


class Checks:
    def __init__(self):
        self.failed = self.passed = 0
        self.started = time.monotonic()

    def section(self, name):
        print("-- %s (at %.0f s)" % (name, time.monotonic() - self.started))

    def check(self, ok, what, detail=""):
        if ok:
            self.passed += 1
            print("ok   " + what)
        else:
            self.failed += 1
            print("FAIL " + what + (("\n  " + detail.replace("\n", "\n  ")) if detail else ""))
        return ok


def differs(expected, actual):
    return "\n".join(difflib.unified_diff(expected.split("\n"), actual.split("\n"), "expected",
                                          "the page", lineterm=""))


# ---- the transcript table, typed into the page ----

def typeable(data):
    """Whether an input can be typed into the line: text without bytes that a text field
    can't hold (CR, NUL, tab and other control bytes, bytes that aren't UTF-8)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return not any(ord(c) < 0x20 and c != "\n" for c in text)


def ui_arguments(args):
    """The checkboxes and the field that give exactly these arguments (in the order the page
    puts them: --explain, --kahn, --check ORDER), or None."""
    rest = list(args)
    ticked = []
    for option in ("--explain", "--kahn"):
        ticked.append(rest[:1] == [option])
        rest = rest[1:] if ticked[-1] else rest
    if not rest:
        return ticked[0], ticked[1], None
    if len(rest) == 2 and rest[0] == "--check" and rest[1]:
        return ticked[0], ticked[1], rest[1]  # (an empty box is no --check)
    return None


def run_case(page, case, use_button):
    """Types the case's input into the page; returns how the arguments and the input got
    there."""
    # (An order that is a usage error is refused by the --check box, and shown beside it: the
    # page's own check of that is in options_checks.)
    ui = ui_arguments(case.args) if case.status != 2 else None
    how = "arguments " + ("by the checkboxes" if ui else "by the test hook") + ", " \
        if case.args else ""
    # The files the case reads, in the file system of each of its runs.
    page.js("toposortPage.setFiles(arguments[0]);",
            {name: list(data) for name, data in case.infiles.items()})
    if case.infiles:
        how += "its file%s by the test hook, " % ("s" if len(case.infiles) > 1 else "")
    if ui is None:
        page.js("return toposortPage.setArguments(arguments[0]);", case.args)
        set_order(page, "")
        page.set_checkbox("opt-explain", False)
        page.set_checkbox("opt-kahn", False)
    else:
        page.js("return toposortPage.setArguments(null);")
        explain, kahn, order = ui
        set_order(page, order or "")
        page.set_checkbox("opt-explain", explain)
        page.set_checkbox("opt-kahn", kahn)
    page.element("restart").click()
    page.idle()
    if not typeable(case.input):
        # The same path as a typed line, for bytes no text field carries.
        if page.state() == "waiting":
            page.js("return toposortPage.feed(arguments[0], true);", list(case.input))
            page.idle()
        return how + "input fed as bytes"
    lines = case.input.decode("utf-8").split("\n")
    for line in lines[:-1]:
        if page.state() != "waiting":
            break  # the program has stopped reading, as it would stop reading a pipe
        page.type_line(line)
    if page.state() == "waiting":
        # The end of input, after what the last line holds without a newline.
        if use_button:
            page.element("line").send_keys(lines[-1])
            page.element("end-input").click()
        else:
            page.element("line").send_keys(lines[-1], Keys.CONTROL, "d")
        page.idle()
    return how + "input typed"


def transcript_table_checks(page, checks, table, only):
    cases = transcript_table.parse(table)
    if only:
        cases = [c for c in cases if c.name == only]
    fed = []
    for number, case in enumerate(cases):
        how = run_case(page, case, use_button=number % 2 == 1)
        if how.endswith("fed as bytes"):
            fed.append(case.name)
        problems = []
        if page.state() != "ended":
            problems.append("the program still waits for input")
        expected = case.output.decode("utf-8")
        actual = page.pane()
        if actual != expected:
            problems.append("standard output differs:\n" + differs(expected, actual))
        expected_err = (case.stderr or b"").decode("utf-8")
        if page.stderr() != expected_err:
            problems.append("standard error differs:\n" + differs(expected_err, page.stderr()))
        if page.status() != case.status:
            problems.append("status %s, expected %d" % (page.status(), case.status))
        for name, data in case.files.items():
            written = page.js("return toposortPage.readFile(arguments[0]);", name)
            if written is None or bytes(written) != data:
                problems.append("file %s differs or is missing" % name)
        checks.check(not problems, "transcript %s (%s%s)" % (
            case.name, " ".join(case.args) + ": " if case.args else "", how), "\n".join(problems))
    page.js("return toposortPage.setArguments(null);")
    page.set_checkbox("opt-explain", False)
    page.set_checkbox("opt-kahn", False)
    set_order(page, "")
    print("     cases fed as bytes, for bytes a text field can't hold: " + (", ".join(fed) or "none"))


# ---- the worked example of docs/learn.md ----

def learn_example():
    """The session of docs/learn.md and the steps of its walk table."""
    with open(os.path.join(ROOT, "docs", "learn.md"), encoding="utf-8") as f:
        learn = f.read()
    session = re.search(r"## The session.*?```text\n(.*?)```", learn, re.S).group(1)
    table = learn.split("## The search, step by step", 1)[1].split("## When there is a cycle")[0]
    steps = []
    for row in re.findall(r"^\| \d+ \| ([^|]*)\|", table, re.M):
        step = (re.match(r"enters (\d+) \(d=(\d+)\)", row)
                or re.match(r"finishes (\d+) \(f=(\d+)\)", row)
                or re.match(r"looks along (\d+) \u2192 (\d+):.*\*\*(\w+) edge\*\*", row))
        steps.append((row.split()[0],) + step.groups() if step else ("?", row))
    return session.strip("\n").split("\n"), steps


def stored_edges(count, pairs):
    """Which pairs the program stores: in bounds and not already stored, in the order typed."""
    edges = []
    for u, v in pairs:
        if 0 <= u < count and 0 <= v < count and (u, v) not in edges:
            edges.append((u, v))
    return edges


def worked_example_checks(page, checks, screenshots):
    lines, table_steps = learn_example()
    page.set_checkbox("opt-explain", True)
    page.element("restart").click()
    page.idle()
    count = int(lines[0])
    page.type_line(lines[0])
    pairs = []
    for line in lines[1:]:
        u, v = (int(x) for x in line.split())
        page.type_line(line)
        if u < 0 or v < 0:
            break
        pairs.append((u, v))
        nodes, edges = page.picture()
        expected = ["%d->%d" % e for e in stored_edges(count, pairs)]
        checks.check(sorted(nodes, key=int) == [str(i) for i in range(count)]
                     and sorted(t for t, _ in edges) == sorted(expected),
                     "picture after the pair %s: %d vertices, %d edges" % (line, count,
                                                                          len(expected)),
                     "drawn: %r %r" % (nodes, edges))
    nodes, edges = page.picture()
    classes = {t: c for t, c in edges}
    checks.check(len(nodes) == count and sorted(classes) == sorted(expected)
                 and all(len(c) == 1 and c[0] in ("tree", "cross") for c in classes.values()),
                 "picture after the order: the --dot graph, each edge with its class",
                 "drawn: %r %r" % (nodes, edges))

    # The walk, stepped with Next: each step is a line of the --explain in the pane, and picks
    # out the vertex or the edge of that line.
    pane = page.pane()
    explained = [l.strip() for l in pane.split("The search, step by step", 1)[1].split("\n")
                 if re.match(r"^\s*(enter|finish) \d+ [df]=\d+$", l)
                 or re.match(r"^\s*\d+ -> \d+ (tree|back|forward|cross)\b", l)]
    walked, wrong_pick = [], []
    total = page.js("return toposortPage.walkSteps().length;")
    for _ in range(total):
        page.element("walk-next").click()
        line = page.element("walk-line").text
        walked.append(line)
        m = re.match(r"^(enter|finish) (\d+)|^(\d+) -> (\d+)", line)
        want = m.group(2) if m.group(2) else "%s->%s" % (m.group(3), m.group(4))
        if page.current() != want:
            wrong_pick.append("%s: %s picked out" % (line, page.current()))
    checks.check(walked == explained and len(walked) > 0,
                 "the walk's %d steps are the lines of --explain" % len(walked),
                 differs("\n".join(explained), "\n".join(walked)))
    checks.check(not wrong_pick, "each step picks out its vertex or edge", "\n".join(wrong_pick))
    # docs/learn.md's table tells the same search, a row for each step.
    told = []
    for line in walked:
        m = re.match(r"^(enter|finish) (\d+) [df]=(\d+)$|^(\d+) -> (\d+) (\w+)", line)
        if m.group(1):
            told.append(("enters" if m.group(1) == "enter" else "finishes",) + m.group(2, 3))
        else:
            told.append(("looks",) + m.group(4, 5, 6))
    checks.check(told == table_steps, "the walk is the search of docs/learn.md's table",
                 "page: %r\ntable: %r" % (told, table_steps))
    page.element("walk-back").click()
    checks.check(page.element("walk-line").text == walked[-2], "Back goes one step back")

    # Text can be selected (and so copied): the whole pane, echoed lines included.
    selected = page.js("""const t = document.getElementById('terminal');
        getSelection().selectAllChildren(t); const s = getSelection().toString();
        getSelection().removeAllRanges(); return s;""")
    # (Chromium leaves out a newline that ends the selection.)
    whole = page.pane(without=())
    checks.check(selected in (whole, whole[:-1] if whole.endswith("\n") else whole),
                 "the pane's text can be selected", differs(whole, selected))

    # The screenshot: the walk at the cross edge 3 -> 2 that learn.md talks about.
    page.js("document.getElementById('walk-lines').scrollTop = 0;")
    for _ in range(total):
        page.element("walk-back").click()
    while not page.element("walk-line").text.startswith("3 -> 2"):
        page.element("walk-next").click()
    page.element("terminal").click()  # no focus ring in the picture
    page.js("const t = document.getElementById('terminal'); t.scrollTop = t.scrollHeight;")
    for path in screenshots:
        page.driver.save_screenshot(path)
    # On a phone, the same step with the picture in view, beside it as web-phone.png.
    page.viewport(390, 844)
    page.js("document.querySelector('.picture').scrollIntoView({block: 'start'});")
    phone = [os.path.join(os.path.dirname(p), "web-phone.png") for p in screenshots]
    for path in phone:
        page.driver.save_screenshot(path)
    page.viewport(1280, 800)
    checks.check(all(os.path.getsize(p) > 10000 for p in screenshots + phone),
                 "screenshots of the worked example: " + ", ".join(screenshots + phone))


# ---- by keyboard alone ----

def keyboard_checks(page, checks):
    page.open()
    driver = page.driver

    def active():
        return driver.switch_to.active_element

    def tab_to(id_, backwards=False):
        for _ in range(20):
            if active().get_attribute("id") == id_:
                return True
            active().send_keys(Keys.SHIFT + Keys.TAB if backwards else Keys.TAB)
        return False

    focused = active().get_attribute("id") == "line"
    reached = tab_to("opt-explain", backwards=True)
    active().send_keys(Keys.SPACE)
    page.idle()
    reached = tab_to("line") and reached
    for line in ("3", "0 1", "1 2", "2 0"):
        active().send_keys(line + Keys.ENTER)
        page.idle()
    active().send_keys(Keys.CONTROL, "d")
    page.idle()
    on_next = active().get_attribute("id") == "walk-next"
    steps = page.js("return toposortPage.walkSteps();")
    for _ in range(4):
        active().send_keys(Keys.ARROW_RIGHT)
    fourth = page.element("walk-line").text
    active().send_keys(Keys.ARROW_LEFT)
    third = page.element("walk-line").text
    active().send_keys(Keys.END)
    last = page.element("walk-line").text
    back_edge = page.js("""return Array.from(document.querySelectorAll('#graph svg g.edge.back'),
                                             g => g.querySelector('title').textContent);""")
    checks.check(focused and reached and on_next and steps and fourth == steps[3]
                 and third == steps[2] and "cycle 0 -> 1 -> 2 -> 0" in last
                 and page.pane().endswith("Cycle: 0 -> 1 -> 2 -> 0\n"
                                          "So no order of this graph can be topological: in the "
                                          "printed one the back edge points backwards.\n")
                 and back_edge == ["2->0"],
                 "a session by keyboard alone: --explain ticked, lines typed, Ctrl-D, the walk "
                 "stepped with the arrow keys",
                 "focus on the line at first: %s; reached the controls: %s; Next focused at the "
                 "end: %s; steps %r; after 4 right %r, 1 left %r; end %r; back edges %r"
                 % (focused, reached, on_next, steps, fourth, third, last, back_edge))
    restarted = tab_to("restart", backwards=True)
    active().send_keys(Keys.ENTER)
    page.idle()
    checks.check(restarted and page.state() == "waiting"
                 and page.pane().endswith("How many nodes do you want in your graph(ex: 3)? ")
                 and active().get_attribute("id") == "line",
                 "Start again by keyboard: a new run, the input focused")
    active().send_keys(Keys.SHIFT + Keys.TAB)
    active().send_keys(Keys.SPACE)  # --explain off again
    page.idle()


# ---- examples, links, edges by pointer, downloads ----

def native_run(native, data, args=()):
    import subprocess
    return subprocess.run([native] + list(args), input=data, capture_output=True, timeout=60)


def example_checks(page, checks, native):
    """Each example of the menu typed into the page: its output is the native program's on the
    same lines."""
    page.open()
    examples = page.js("return toposortPage.examples();")
    for index, lines in enumerate(examples):
        page.js("document.getElementById('example').selectedIndex = arguments[0];"
                "document.getElementById('example').dispatchEvent(new Event('change'));", index)
        page.element("example-type").click()
        page.idle()
        typed = page.js("""return Array.from(document.querySelectorAll('#terminal .typed'),
                                             e => e.textContent);""")
        data = "".join(l + "\n" for l in lines).encode()
        name = page.js("return document.getElementById('example').selectedOptions[0].text;")
        if not native:
            checks.check(False, "example %r: no --native program to compare with" % name)
            continue
        want = native_run(native, data)
        problems = []
        if typed != [l + "\n" for l in lines]:
            problems.append("lines typed: %r" % typed)
        if page.pane() != want.stdout.decode():
            problems.append(differs(want.stdout.decode(), page.pane()))
        if page.stderr() != want.stderr.decode():
            problems.append("standard error: " + differs(want.stderr.decode(), page.stderr()))
        if page.state() != "ended" or page.status() != want.returncode:
            problems.append("state %s, status %s" % (page.state(), page.status()))
        checks.check(not problems, "example %r typed: the native program's output, byte for byte"
                     % name, "\n".join(problems))


def link_checks(page, checks, origin):
    """Copy link, then the link opened in a fresh page: the same pane and the same options; a
    broken link and one over the limit say so and start afresh."""
    whole = lambda: page.pane(without=())  # noqa: E731
    sessions = [
        # The cycle example with --explain and --kahn, the input ended.
        (True, lambda: (page.set_checkbox("opt-explain", True),
                        page.set_checkbox("opt-kahn", True),
                        page.js("document.getElementById('example').selectedIndex = 1;"),
                        page.element("example-type").click())),
        # Halfway through the entry, a word and a blank in it, --check given an order.
        (False, lambda: [page.type_line(l) for l in ("5", "0 1", "two  3", "4 4")]),
    ]
    for ended, make in sessions:
        page.open()
        if not ended:
            set_order(page, "4 0 1 2 3")
        make()
        page.idle()
        before = (whole(), page.state(), page.js("return document.getElementById('command')"
                                                   ".textContent;"))
        page.element("copy-link").click()
        page.wait_for("location.hash.length > 1")
        link = page.js("return location.href;")
        page.driver.get("about:blank")
        page.url, url = link, page.url
        page.open()
        after = (whole(), page.state(), page.js("return document.getElementById('command')"
                                                  ".textContent;"))
        served = None
        if not ended:  # the same link from the static web server
            page.url = origin + "index.html" + link[link.index("#"):]
            page.requests()
            page.open()
            served = whole()
            # (the picture's worker comes from a Blob the page made: memory, not the network)
            if not all(u.startswith((origin, "data:", "blob:" + origin.rstrip("/")))
                       for u in page.requests()):
                served = "a request left the web server's folder"
        page.url = url
        checks.check(after == before and (served is None or served == before[0]),
                     "link round trip (%s, %d characters): a fresh page shows the same pane, "
                     "state and options%s" % ("input ended" if ended else "during the entry",
                                              len(link) - link.index("#") - 1,
                                              ", from the web server too" if served else ""),
                     "before %r\nafter %r\nserved %r" % (before[1:], after[1:], served))
        page.js("document.getElementById('opt-explain').checked = false;"
                "document.getElementById('opt-kahn').checked = false;")
    limit = page.js("return toposortPage.linkLimit;")
    fresh = "How many nodes do you want in your graph(ex: 3)? "
    for fragment, want in (("in=3.0_1.%ZZ", "can't be read"),
                           ("in=3.0_1&color=red", "can't be read"),
                           ("in=" + "_" * limit, "more than the %d" % limit)):
        if not fragment.startswith("in=_"):  # (a whole link, with its check, that can't be read)
            fragment = ("sum=" + page.js("return toposortPage.linkCheckOf(arguments[0]);", fragment)
                        + "&" + fragment)
        page.url = url + "#" + fragment
        page.driver.get("about:blank")
        page.open()
        note = page.element("keep-note").text
        checks.check(want in note and page.state() == "waiting" and page.pane().endswith(fresh)
                     and page.js("return toposortPage.inputLength();") == 0,
                     "a link %s: %r, and the page starts afresh" % (
                         "over the limit" if "limit" in want or "more" in want else
                         "that can't be read (#%s)" % fragment, note))
    # A session too long for a link is told so when copied.
    page.url = url
    page.open()
    page.type_line("3")
    page.type_line(" " * limit + "0 1")
    page.element("copy-link").click()
    note = page.element("keep-note").text
    checks.check("more than the %d" % limit in note and page.js("return location.hash;") == "",
                 "Copy link on a session too long for a link: %r" % note)


def pointer_checks(page, checks):
    """During the entry: a pair by two clicks, one let go with Escape, a self-loop by the keys."""
    page.open()
    page.type_line("3")

    def vertex(name):
        return page.driver.find_element(
            "xpath", "//*[@id='graph']//*[local-name()='g'][contains(@class,'node')]"
            "[*[local-name()='title']='%s']" % name)

    def typed():
        return page.js("""return Array.from(document.querySelectorAll('#terminal .typed'),
                                             e => e.textContent);""")

    vertex("0").click()
    marked = page.js("return Array.from(document.querySelectorAll('#graph g.node.chosen'), "
                     "g => g.querySelector('title').textContent);")
    vertex("1").click()
    page.idle()
    nodes, edges = page.picture()
    checks.check(marked == ["0"] and typed() == ["3\n", "0 1\n"] and [t for t, _ in edges]
                 == ["0->1"] and page.pane().endswith("0-> 1, \n1-> \n2-> \n\nEnter 2 vertex IDs "
                                                      "(an edge pair), each between 0 and 2 "
                                                      "(separated by a space, then return): "),
                 "a pair by two clicks: 0 marked, then 0 1 typed and answered",
                 "marked %r, typed %r, edges %r" % (marked, typed(), edges))
    vertex("2").click()
    page.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    left = page.js("return document.querySelectorAll('#graph g.node.chosen').length;")
    vertex("1").click()
    vertex("2").click()
    page.idle()
    checks.check(left == 0 and typed() == ["3\n", "0 1\n", "1 2\n"],
                 "Escape lets go of the vertex chosen: the next two clicks make the pair",
                 "marked after Escape: %d, typed %r" % (left, typed()))
    page.js("arguments[0].focus();", vertex("2"))
    page.driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.idle()
    nodes, edges = page.picture()
    checks.check(typed()[-1] == "2 2\n" and "2->2" in [t for t, _ in edges],
                 "by the keys: a vertex focused, Enter twice, the self-loop 2 2",
                 "typed %r, edges %r" % (typed(), edges))
    page.type_line("-1 -1")
    vertex("0").click()
    checks.check(typed()[-1] == "-1 -1\n" and page.state() == "ended",
                 "after the entry a click types nothing")


def download_checks(page, checks, native):
    """Each download of the worked example: the bytes the program wrote, the input typed, the
    --dot file, the picture."""
    folder = tempfile.mkdtemp(prefix="toposort-downloads-")
    page.driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow",
                                                             "downloadPath": folder})
    page.open()
    page.js("document.getElementById('example').selectedIndex = 0;")
    page.element("example-type").click()
    page.idle()
    lines = page.js("return toposortPage.examples()[0];")
    data = "".join(l + "\n" for l in lines).encode()

    def download(button, name):
        page.element(button).click()
        path = os.path.join(folder, name)
        end = time.monotonic() + 20
        while not os.path.exists(path) and time.monotonic() < end:
            time.sleep(0.05)
        time.sleep(0.2)
        with open(path, "rb") as f:
            return f.read()

    output = download("download-output", "toposort-output.txt")
    typed_input = download("download-input", "toposort-input.txt")
    hint = page.element("keep-note").text
    dot = download("download-dot", "toposort.dot")
    svg = download("download-svg", "toposort-picture.svg").decode()
    want_dot = None
    if native:
        dot_file = os.path.join(folder, "native.dot")
        want = native_run(native, data, ["--dot=" + dot_file])
        with open(dot_file, "rb") as f:
            want_dot = f.read()
    checks.check(native and output == want.stdout and typed_input == data
                 and "toposort < toposort-input.txt" in hint,
                 "downloads: toposort-output.txt is the program's standard output, "
                 "toposort-input.txt the lines typed, and the page says how to replay it",
                 "note %r" % hint)
    nodes, _ = page.picture()
    checks.check(dot == want_dot and svg.startswith("<?xml") and "<svg" in svg
                 and all("<title>%s</title>" % n in svg for n in nodes),
                 "downloads: toposort.dot is the program's --dot file, toposort-picture.svg the "
                 "picture drawn")
    shutil.rmtree(folder, ignore_errors=True)


# ---- what the page teaches: the options, the layout, the step-through, accessibility ----

ALL_CLASSES = "4\n0 1\n1 2\n0 2\n2 0\n3 1\n-1 -1\n"  # a tree, a back, a forward and a cross edge


def session(page, text, explain=False, order=None, kahn=False):
    """A fresh run of the session `text` (its lines at once, then the end of input), with
    --explain, --kahn and --check ORDER as the controls give them."""
    page.js("return toposortPage.setArguments(null);")
    set_order(page, order or "")
    page.set_checkbox("opt-explain", explain)
    page.set_checkbox("opt-kahn", kahn)
    page.element("restart").click()
    page.idle()
    page.js("return toposortPage.feed(arguments[0], true);", list(text.encode()))
    page.idle()


def set_order(page, order):
    """The --check box holds `order`, applied."""
    box = page.element("opt-check-order")
    if box.get_attribute("value") != order:
        box.clear()
        if order:
            box.send_keys(order)
        page.element("opt-check-apply").click()
    page.idle()


def random_sessions(seed, count):
    """Sessions of a few random graphs, each with a few pairs twice or out of bounds."""
    rng = random.Random(seed)
    sessions = []
    for _ in range(count):
        n = rng.randint(5, 9)
        lines = [str(n)]
        for _ in range(rng.randint(n, 2 * n)):
            lines.append("%d %d" % (rng.randrange(n + 1), rng.randrange(n)))
        sessions.append("\n".join(lines + ["-1 -1", ""]))
    return sessions


def explained_steps(pane):
    """The walk's lines in the pane's --explain: (kind, vertex or edge, time or class)."""
    steps = []
    for line in pane.split("The search, step by step", 1)[1].split("\n"):
        m = re.match(r"^\s*(enter|finish) (\d+) [df]=(\d+)$", line)
        e = re.match(r"^\s*(\d+) -> (\d+) (tree|back|forward|cross)\b", line)
        if m:
            steps.append((m.group(1), m.group(2), m.group(3)))
        elif e:
            steps.append(("edge", e.group(1) + "->" + e.group(2), e.group(3)))
    return steps


def expected_walk_states(steps):
    """After each number of steps: the time labels of the vertices, the path and the order so
    far, as the search of those steps leaves them."""
    labels, path, order, states = {}, [], [], []
    states.append(({}, [], []))
    for kind, what, value in steps:
        if kind == "enter":
            labels[what] = value
            path.append(what)
        elif kind == "finish":
            labels[what] += "/" + value
            path.remove(what)
            order.insert(0, what)
        states.append((dict(labels), list(path), list(order)))
    return states


# The walk stepped with Next from step 0 to its end, and what the page shows at each step.
WALK_STATES = """
    const ids = id => { const e = document.getElementById(id);
                        return e ? (e.textContent.match(/\\d+/g) || []) : null; };
    const states = [];
    toposortPage.walkTo(0);
    for (let i = 0; i <= arguments[0]; i++) {
      if (i) document.getElementById('walk-next').click();
      const labels = {};
      for (const g of document.querySelectorAll('#graph svg g.node')) {
        const t = g.querySelector('text.times');
        if (t && t.textContent) labels[g.querySelector('title').textContent] = t.textContent;
      }
      const lit = document.querySelector('#pseudo [aria-current]');
      const current = document.querySelector('#graph svg .walk-current');
      states.push({position: toposortPage.walkPosition(), labels, path: ids('walk-path'),
                   queue: ids('walk-queue'), order: ids('walk-order'),
                   line: lit ? lit.dataset.step : null,
                   current: current ? current.querySelector('title').textContent : null,
                   text: document.getElementById('walk-line').textContent});
    }
    return states;"""


def walk_label_checks(page, checks, name, text):
    session(page, text, explain=True)
    steps = explained_steps(page.pane())
    expected = expected_walk_states(steps)
    wrong, kinds = [], set()
    for position, state in enumerate(page.js(WALK_STATES, len(steps))):
        labels, path, order = expected[position]
        want_line = None
        if position:
            kind, _, value = steps[position - 1]
            want_line = value if kind == "edge" else kind
            kinds.add(want_line)
        got = (state["position"], state["labels"], state["path"], state["order"], state["line"])
        if got != (position, labels, path, order, want_line):
            wrong.append("step %d: %r, expected %r" % (position, got,
                                                       (position, labels, path, order, want_line)))
    checks.check(steps and not wrong, "%s: the d/f labels, the path, the order so far and the "
                 "pseudo-code line at each of its %d steps, as --explain tells them"
                 % (name, len(steps)), "\n".join(wrong[:5]))
    return kinds


def options_checks(page, checks):
    page.open()
    driver = page.driver
    # Ticking an option gives the line the focus: what is typed next goes to the program.
    page.element("opt-explain").click()
    page.idle()
    focused = driver.switch_to.active_element.get_attribute("id")
    driver.switch_to.active_element.send_keys("1 2")
    typed = page.element("line").get_attribute("value")
    explain = page.element("opt-explain").is_selected()
    page.element("opt-explain").click()
    page.idle()
    focused_after_untick = driver.switch_to.active_element.get_attribute("id")
    checks.check(focused == "line" and focused_after_untick == "line" and typed == "1 2"
                 and explain,
                 "ticking or unticking an option gives the focus back to the line, and typing "
                 "'1 2' then goes to the line, --explain left as it was",
                 "focus %r then %r; line %r; --explain %s" % (focused, focused_after_untick,
                                                             typed, explain))
    page.element("line").clear()
    page.element("opt-kahn").click()
    page.idle()
    kahn_focus, kahn_command = (driver.switch_to.active_element.get_attribute("id"),
                                page.element("command").text)
    page.element("opt-kahn").click()
    page.idle()
    checks.check(kahn_focus == "line" and kahn_command == "toposort --kahn"
                 and driver.switch_to.active_element.get_attribute("id") == "line"
                 and page.element("command").text == "toposort",
                 "--kahn: ticking it gives the focus back to the line and 'Runs as:' shows it",
                 "focus %r, command %r; after unticking %r" % (
                     kahn_focus, kahn_command, page.element("command").text))

    # An empty --check box is no --check: the finished session is not run again with ''.
    session(page, "3\n0 1\n-1 -1\n")
    if page.js("return !!document.getElementById('opt-check');"):
        page.set_checkbox("opt-check", True)  # (a switch of its own, where the page has one)
    page.idle()
    box = page.element("opt-check-order")
    checks.check(page.status() == 0 and "Check:" not in page.pane()
                 and page.element("command").text == "toposort"
                 and box.get_attribute("placeholder") == "type your order",
                 "an empty --check box: the option is off, 'type your order' the hint",
                 "status %r, command %r, placeholder %r, pane ends %r" % (
                     page.status(), page.element("command").text,
                     box.get_attribute("placeholder"), page.pane()[-120:]))

    # The order applies as it is typed, after a pause; "Runs as:" shows it at once.
    box.send_keys("1 0 2")
    command_at_once = page.element("command").text
    page.wait_for("document.getElementById('terminal').dataset.status === '3'", timeout=10)
    page.idle()
    verdict_typed = page.pane()
    box.send_keys(Keys.BACKSPACE * 5 + "0 2 1")
    page.element("opt-check-apply").click()
    page.idle()
    verdict_button = page.pane()
    checks.check(command_at_once == "toposort --check '1 0 2'"
                 and verdict_typed.endswith("Check: your order is not a topological order: the "
                                            "edge 0 -> 1 points backwards, 1 is placed before "
                                            "0.\n")
                 and verdict_button.endswith("Check: your order is a topological order of this "
                                             "graph, though not the one printed above: a graph "
                                             "can have several.\nWhich order: Kahn's (see "
                                             "--kahn), not the depth-first one printed above.\n")
                 and page.status() == 0
                 and page.element("command").text == "toposort --check '0 2 1'",
                 "the order applies as it is typed (after a pause) and by its button; 'Runs as:'"
                 " shows it at once",
                 "command at once %r; after typing %r; after the button %r" % (
                     command_at_once, verdict_typed[-150:], verdict_button[-150:]))

    # A usage error from the box is shown beside it; the session stays as it was.
    before, status = page.pane(without=()), page.status()
    box.send_keys(Keys.BACKSPACE * 5 + "3 x 5" + Keys.ENTER)
    time.sleep(1.5)  # longer than the pause
    page.idle()
    error = page.js("const e = document.getElementById('opt-check-error');"
                    "return e ? e.textContent : null;")
    described = page.js("""const box = document.getElementById('opt-check-order');
        return (box.getAttribute('aria-describedby') || '').split(' ').includes('opt-check-error')
            && box.getAttribute('aria-invalid') === 'true';""")
    checks.check(page.pane(without=()) == before and page.status() == status
                 and error == "toposort: invalid answer for --check: 'x' is not a vertex id"
                 and described,
                 "a usage error from the --check box is shown beside it, the session's output "
                 "left as it was",
                 "error %r, described %r; pane now ends %r" % (
                     error, described, page.pane(without=())[-200:]))
    set_order(page, "")


def box_of(page, selector):
    return page.js("""const e = document.querySelector(arguments[0]);
        if (!e) return null; const r = e.getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom];""", selector)


def inside(inner, outer, slack=1):
    return (inner is not None and outer is not None and inner[0] >= outer[0] - slack
            and inner[1] >= outer[1] - slack and inner[2] <= outer[2] + slack
            and inner[3] <= outer[3] + slack)


# The size in CSS pixels of each text in the picture and its legend, smallest first.
TEXT_SIZES = """
    const sizes = [];
    for (const t of document.querySelectorAll('#graph svg text, .picture .legend-entry')) {
      if (!t.textContent.trim() || t.getBoundingClientRect().width === 0) continue;
      if (t instanceof SVGElement) {
        const size = parseFloat(getComputedStyle(t).fontSize);
        sizes.push([size * t.getScreenCTM().a, t.textContent]);
      } else {
        sizes.push([parseFloat(getComputedStyle(t).fontSize), t.textContent]);
      }
    }
    return sizes.sort((a, b) => a[0] - b[0]);"""


def graph_session(n, extra=()):
    """A chain of n vertices, with a few edges more."""
    lines = [str(n)] + ["%d %d" % (i, i + 1) for i in range(n - 1)] + list(extra)
    return "\n".join(lines + ["-1 -1", ""])


def layout_teaching_checks(page, checks):
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"
    page.viewport(390, 844)
    page.open()
    session(page, example, explain=True, order="4 5 6 0 3 1 2")
    # The verdict and the status in view when the run ends.
    status_box = box_of(page, "#status")
    last_line = page.js("""const t = document.getElementById('terminal');
        const range = document.createRange(); range.selectNodeContents(t.lastChild);
        const rects = range.getClientRects(); const r = rects[rects.length - 1];
        return [r.left, r.top, r.right, r.bottom];""")
    screen = [0, 0, 390, 844]
    checks.check(inside(status_box, screen) and inside(last_line, screen),
                 "390x844: when the run ends, the --check verdict and the status are in view",
                 "status %r, the verdict's last line %r" % (status_box, last_line))
    page.element("zoom-fit").click()  # (at its readable size it is panned)
    graph = box_of(page, "#graph")
    nodes = page.js("""return Array.from(document.querySelectorAll('#graph svg g.node'), g => {
        const r = g.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; });""")
    caption = page.js("""const c = document.querySelector('#graph-caption');
        return c ? [c.textContent, c.scrollWidth <= c.clientWidth] : null;""")
    fits = page.js("const g = document.getElementById('graph');"
                   "return g.scrollWidth <= g.clientWidth;")
    width = page.js("return document.documentElement.scrollWidth;")
    checks.check(fits and width <= 390 and all(inside(n, graph) for n in nodes)
                 and caption and caption[0].startswith("Vertices left to right") and caption[1],
                 "390 px: Fit fits the picture of the worked example in its box, every vertex "
                 "and the title whole, and the page doesn't scroll sideways",
                 "box %r, vertices %r, caption %r, picture fits %r, page width %r"
                 % (graph, nodes, caption, fits, width))
    page.js("toposortPage.walkTo(0);")
    while not page.element("walk-line").text.startswith("3 -> 2"):
        page.element("walk-next").click()
    edge, graph = box_of(page, "#graph svg g.edge.walk-current"), box_of(page, "#graph")
    checks.check(inside(edge, graph) and 0 <= edge[0] and edge[2] <= 390,
                 "390 px: the edge looked at (the cross edge 3 -> 2) is within the picture's box "
                 "and the screen", "edge %r, box %r" % (edge, graph))
    sizes = page.js(TEXT_SIZES)
    legend = [s for s in sizes if s[1].strip().lower().startswith(("tree", "back", "forward",
                                                                  "cross"))]
    checks.check(legend and min(s for s, _ in legend) >= 12,
                 "390 px: the legend's words are at least 12 px high",
                 "legend sizes %r" % legend)
    # 15 vertices are panned at their readable size, with a hint, and fit the phone's width
    # with Fit; 20 can be zoomed and panned, with a hint that says so.
    session(page, graph_session(15, ["0 14", "3 9"]))
    hint_15 = page.js("const h = document.getElementById('graph-hint');"
                      "return !!h && !h.hidden && h.textContent;")
    page.element("zoom-fit").click()
    fits = page.js("const g = document.getElementById('graph');"
                   "return g.scrollWidth <= g.clientWidth;")
    session(page, graph_session(20))
    pannable = page.js("const g = document.getElementById('graph');"
                       "return g.scrollWidth > g.clientWidth;")
    hint = page.js("const h = document.getElementById('graph-hint');"
                   "return h && !h.hidden && h.getBoundingClientRect().height > 0 ? "
                   "h.textContent : null;")
    before = page.js("return document.querySelector('#graph svg').getBoundingClientRect().width;")
    page.element("zoom-in").click()
    zoomed = page.js("return document.querySelector('#graph svg').getBoundingClientRect().width;")
    page.element("zoom-out").click()
    page.element("zoom-out").click()
    smaller = page.js("return document.querySelector('#graph svg').getBoundingClientRect().width;")
    width = page.js("return document.documentElement.scrollWidth;")
    checks.check(fits and hint_15 and pannable and hint and zoomed > before > smaller
                 and width <= 390,
                 "390 px: 15 vertices panned with a hint, and fitted to the width by Fit; 20 "
                 "are panned in their box, a visible hint says so, and the zoom buttons zoom "
                 "(page width %r)" % width,
                 "15 fit %r (hint %r); 20 pannable %r, hint %r, widths %r %r %r"
                 % (fits, hint_15, pannable, hint, before, zoomed, smaller))

    page.viewport(1280, 800)
    session(page, example, explain=True)
    sizes = page.js(TEXT_SIZES)
    session(page, graph_session(15, ["0 14", "3 9"]))
    sizes_15 = page.js(TEXT_SIZES)
    fits = page.js("const g = document.getElementById('graph');"
                   "return g.scrollWidth <= g.clientWidth;")
    width = page.js("return document.documentElement.scrollWidth;")
    checks.check(sizes and sizes_15 and sizes[0][0] >= 12 and sizes_15[0][0] >= 12 and fits
                 and width <= 1280,
                 "1280 px: every text of the picture is at least 12 px high (the worked example "
                 "and 15 vertices), and 15 vertices fit without scrolling sideways",
                 "smallest %r and %r; 15 fit %r; page width %r"
                 % (sizes[:2], sizes_15[:2], fits, width))


def walk_teaching_checks(page, checks):
    page.viewport(1280, 800)
    page.open()
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"
    session(page, example, explain=True)
    # Step 0: the graph before the search.
    before = page.js("""
        const svg = document.querySelector('#graph svg');
        const nodes = Array.from(svg.querySelectorAll('g.node'))
            .filter(g => /^\\d+$/.test(g.querySelector('title').textContent));
        const edges = Array.from(svg.querySelectorAll('g.edge'))
            .filter(g => !g.classList.contains('legend'));
        const fills = nodes.map(g => getComputedStyle(g.querySelector('ellipse')).fill);
        return {walking: svg.classList.contains('walking'),
                fresh: nodes.every(g => g.classList.contains('walk-new')),
                faint: edges.every(g => g.classList.contains('walk-unseen')
                                        && parseFloat(getComputedStyle(g).opacity) < 0.5),
                fills: Array.from(new Set(fills)),
                position: document.getElementById('walk-position').textContent};""")
    checks.check(before["walking"] and before["fresh"] and before["faint"]
                 and len(before["fills"]) == 1 and before["position"].startswith("Step 0"),
                 "step 0 shows the graph before the search: every vertex unentered, every edge "
                 "faint", repr(before))
    # A root stays a double circle while it is the current vertex.
    page.element("walk-next").click()
    ring = page.js("""
        const g = document.querySelector('#graph svg g.node.walk-current');
        const rings = Array.from(g.querySelectorAll('ellipse:not(.current-ring)'))
            .map(e => [parseFloat(e.getAttribute('rx')),
                       parseFloat(getComputedStyle(e).strokeWidth)])
            .sort((a, b) => a[0] - b[0]);
        return {name: g.querySelector('title').textContent, rings};""")
    rings = ring["rings"]
    checks.check(ring["name"] == "0" and len(rings) == 2
                 and (rings[0][1] + rings[1][1]) / 2 < rings[1][0] - rings[0][0],
                 "a root's double circle stays visible while the vertex is current (enter 0)",
                 "radius and stroke width of its circles %r" % rings)
    # The labels, the path, the order and the pseudo-code line at every step.
    kinds = walk_label_checks(page, checks, "the worked example", example)
    kinds |= walk_label_checks(page, checks, "a graph with the four classes", ALL_CLASSES)
    for i, text in enumerate(random_sessions(19, 3)):
        kinds |= walk_label_checks(page, checks, "random graph %d" % (i + 1), text)
    lines_of = page.js("""return Array.from(document.querySelectorAll('#pseudo [data-step]'),
                                            e => [e.dataset.step, e.textContent]);""")
    checks.check(kinds == {"enter", "tree", "back", "forward", "cross", "finish"}
                 and {k for k, _ in lines_of} == kinds,
                 "the pseudo-code has a line for each kind of step, lit at its steps: "
                 + ", ".join(sorted(kinds)), repr(lines_of))
    # Edge classes by more than colour: a line style each, and the class's letter once seen.
    session(page, ALL_CLASSES, explain=True)
    page.js("toposortPage.walkTo(0);")
    letters_before = page.js("""return Array.from(document.querySelectorAll(
        '#graph svg g.edge text.edge-letter'), t => getComputedStyle(t).display !== 'none'
        && t.getBoundingClientRect().width > 0).filter(x => x).length;""")
    page.js("toposortPage.walkTo(Infinity);")
    edges = page.js("""return Array.from(document.querySelectorAll('#graph svg g.edge'))
        .filter(g => !g.classList.contains('legend')).map(g => {
          const t = g.querySelector('text.edge-letter');
          return [g.querySelector('title').textContent,
                  ['tree', 'back', 'forward', 'cross'].find(c => g.classList.contains(c)),
                  t && t.getBoundingClientRect().width > 0 ? t.textContent : null,
                  getComputedStyle(g.querySelector('path')).strokeDasharray];
        });""")
    styles = {c: d for _, c, _, d in edges}
    checks.check(letters_before == 0 and len(edges) == 5
                 and all(letter == cls[0].upper() for _, cls, letter, _ in edges)
                 and len(set(styles.values())) == 4,
                 "each edge looked at shows its class's letter (T, B, F, C), and each class has "
                 "a line style of its own", "before %r; %r" % (letters_before, edges))

    # Play and pause: paused at first, plays at the speed chosen, pauses at once.
    session(page, example, explain=True)
    time.sleep(1.2)
    still = page.js("return toposortPage.walkPosition();")
    page.js("const s = document.getElementById('walk-speed');"
            "s.value = s.options[s.options.length - 1].value;"
            "s.dispatchEvent(new Event('change'));")
    page.element("walk-play").click()
    page.wait_for("toposortPage.walkPosition() >= 3", timeout=10)
    label_playing = page.element("walk-play").text
    page.element("walk-play").click()
    paused_at = page.js("return toposortPage.walkPosition();")
    time.sleep(1.5)
    later = page.js("return toposortPage.walkPosition();")
    checks.check(still == 0 and label_playing.startswith("Pause") and later == paused_at
                 and page.element("walk-play").text.startswith("Play"),
                 "Play steps on by itself and Pause stops it; it starts paused",
                 "at first %r; playing %r; paused at %r, %r later" % (still, label_playing,
                                                                     paused_at, later))
    # Each step's text is in a live region; arrow keys don't step while a text field has the
    # focus.
    live = page.js("""const e = document.getElementById('walk-line');
        return !!e.closest('[aria-live="polite"], [role="status"], [role="log"]');""")
    page.element("opt-check-order").click()
    at = page.js("return toposortPage.walkPosition();")
    page.element("opt-check-order").send_keys(Keys.ARROW_RIGHT + Keys.END + "x")
    moved = page.js("return toposortPage.walkPosition();")
    page.element("opt-check-order").send_keys(Keys.BACKSPACE)
    page.idle()
    checks.check(live and moved == at,
                 "each step's text is announced (a live region); the arrow keys and End don't "
                 "step while the focus is in a text field", "live %r, %r -> %r" % (live, at, moved))


# ---- Kahn's step-through, against the program's --kahn lines ----

KAHN_CYCLE = "4\n0 1\n1 2\n2 3\n3 1\n-1 -1\n"  # 0 taken; 1, 2 and 3 left over on a cycle


def kahn_steps(pane):
    """The steps of the --kahn block in the pane, as tuples, and the lines after its steps."""
    block = pane.split("\nKahn's algorithm, step by step", 1)[1].split("\n")[1:]
    steps, rest = [], []
    for line in block:
        m = (re.match(r"^(in-degree) of (\d+): (\d+)$", line)
             or re.match(r"^(queue) at the start: ((?:\d+, )*)$", line)
             or re.match(r"^(take) (\d+)$", line)
             or re.match(r"^  (\d+) -> (\d+): in-degree of \2 \d+ -> (\d+)(, \2 joins the "
                         r"queue)?$", line)
             or re.match(r"^(Every vertex was taken): ", line)
             or re.match(r"^(Left over), never at in-degree 0: ((?:\d+, )*)$", line))
        if not m:
            rest.append(line)
        elif m.group(1) in ("queue", "Left over"):
            steps.append((m.group(1), m.group(2).split(", ")[:-1], line))
        elif m.group(1).isdigit():
            steps.append(("edge", (m.group(1), m.group(2), m.group(3), bool(m.group(4))), line))
        else:
            steps.append((m.group(1), m.groups()[1:], line))
    return steps, [l for l in rest if l]


def expected_kahn_states(steps):
    """After each number of steps, as the lines tell them: the in-degree labels, the queue (the
    start's, then each vertex that joins it, less its front at each take), the order so far,
    the pseudo-code line lit and what the picture picks out; and where a take is not the
    queue's front."""
    degrees, queue, order = {}, [], []
    states, not_front = [({}, [], [], None, None)], []
    for kind, what, line in steps:
        current = None
        if kind == "in-degree":
            degrees[what[0]] = "in=" + what[1]
            lit, current = "indegree", what[0]
        elif kind == "queue":
            queue, lit = list(what), "queue"
        elif kind == "take":
            if not queue or queue[0] != what[0]:
                not_front.append(line)
            queue = queue[1:]
            order.append(what[0])
            lit, current = "take", what[0]
        elif kind == "edge":
            degrees[what[1]] = "in=" + what[2]
            if what[3]:
                queue.append(what[1])
            lit, current = ("joins" if what[3] else "decrease"), what[0] + "->" + what[1]
        else:
            lit = "done" if kind.startswith("Every") else "left"
        states.append((dict(degrees), list(queue), list(order), lit, current))
    return states, not_front


def kahn_walk_checks(page, checks, name, text):
    """The session with --kahn ticked, Kahn's step-through at each of its steps against the
    pane's --kahn lines; the kinds of step seen."""
    session(page, text, kahn=True)
    pane = page.pane()
    steps, rest = kahn_steps(pane)
    expected, not_front = expected_kahn_states(steps)
    wrong = []
    shown = page.js("return toposortPage.walkSteps();")
    if shown != [line.strip() for _, _, line in steps]:
        wrong.append("the steps %r, the lines %r" % (shown, steps))
    states = page.js(WALK_STATES, len(steps))
    for position, state in enumerate(states):
        got = (state["position"], state["labels"], state["queue"], state["order"], state["line"],
               state["current"])
        if got != (position,) + expected[position]:
            wrong.append("step %d: %r, expected %r" % (position, got,
                                                       (position,) + expected[position]))
    order = re.search(r"^Kahn's order: ((?:\d+, )*)$", pane, re.M).group(1).split(", ")[:-1]
    # The last step says how the block ends: its cycle and why there is no order, if any.
    ending = [l for l in rest if l.startswith(("Cycle among them", "So no"))]
    last = steps[-1][2].strip() + ("\n" + "\n".join(ending) if ending else "")
    checks.check(steps and not wrong and not not_front and states[-1]["order"] == order
                 and states[-1]["text"] == last,
                 "%s, Kahn's step-through: the in-degrees, the queue, the order so far, the "
                 "pseudo-code line and what is picked out at each of its %d steps as --kahn's "
                 "lines tell them; each take the queue's front; the order at the end Kahn's "
                 "order" % (name, len(steps)),
                 "\n".join(wrong[:5]) + "\ntakes not at the front %r; order %r, at the end %r; "
                 "last line %r, expected %r" % (not_front, order, states[-1]["order"],
                                                 states[-1]["text"], last))
    return {e[3] for e in expected[1:]}


def kahn_checks(page, checks):
    page.viewport(1280, 800)
    page.open()
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"
    session(page, example)
    depth_first = page.js("return toposortPage.walkSteps();")
    choice = page.js("""const f = document.getElementById('walk-choice');
        return [f.tagName, f.querySelector('legend').textContent,
                Array.from(f.querySelectorAll('input[type=radio]'),
                           r => [r.labels[0].textContent.trim(), r.checked])];""")
    # Chosen by keyboard: the arrow keys move within the radio group, and don't step.
    page.element("walk-algorithm-depth-first").send_keys(Keys.ARROW_RIGHT)
    page.idle()
    chosen = page.js("""return [document.getElementById('walk-algorithm-kahn').checked,
        document.activeElement.id, toposortPage.walkPosition(), toposortPage.walkSteps()[0],
        document.getElementById('pseudo').getAttribute('aria-label'),
        document.getElementById('practise').parentElement.hidden];""")
    checks.check(choice == ["FIELDSET", "Step through", [["Depth-first", True], ["Kahn", False]]]
                 and chosen[:4] == [True, "walk-algorithm-kahn", 0, "in-degree of 0: 0"]
                 and chosen[4] == "Kahn's algorithm in pseudo-code" and chosen[5],
                 "the step-through's choice Depth-first | Kahn, a group of radio buttons; the "
                 "arrow key chooses Kahn at its step 0 (practice, of the depth-first search, "
                 "out of the way)", "choice %r; after the arrow %r" % (choice, chosen))
    kinds = kahn_walk_checks(page, checks, "the worked example", example)
    kinds |= kahn_walk_checks(page, checks, "a cycle", KAHN_CYCLE)
    lines_of = page.js("""return Array.from(document.querySelectorAll('#pseudo [data-step]'),
                                            e => e.dataset.step);""")
    checks.check(kinds == set(lines_of) and len(kinds) == 7,
                 "Kahn's pseudo-code has a line for each kind of step, lit at its steps: "
                 + ", ".join(sorted(kinds)), "lit %r; lines %r" % (kinds, lines_of))
    # Back to the depth-first search: its own walk and pseudo-code again.
    session(page, example)
    page.element("walk-algorithm-kahn").send_keys(Keys.ARROW_LEFT)
    page.idle()
    back = page.js("""return [toposortPage.walkSteps(),
        document.getElementById('pseudo').getAttribute('aria-label'),
        document.getElementById('practise').parentElement.hidden];""")
    checks.check(back == [depth_first, "The search in pseudo-code", False],
                 "Depth-first chosen again: its walk and its pseudo-code", repr(back)[:300])


def focus_checks(page, checks):
    """Every control reached with Tab, each with a visible focus."""
    page.viewport(1280, 800)
    page.open()
    lines, _ = learn_example()
    session(page, "\n".join(lines) + "\n", explain=True)
    # (Tab reaches the chosen radio button of a group; the arrow keys the others.)
    controls = page.js("""return Array.from(document.querySelectorAll(
        'button, input, select, [tabindex="0"]')).filter(e => !e.disabled
        && e.getClientRects().length > 0 && !(e.type === 'radio' && !e.checked))
        .map(e => e.id || e.textContent.trim());""")
    reached, unseen = [], []
    page.driver.switch_to.active_element.send_keys(Keys.TAB)
    for _ in range(80):
        info = page.js("""const e = document.activeElement;
            if (!e || e === document.body || e === document.documentElement) return [null];
            const s = getComputedStyle(e);
            return [e.id || e.textContent.trim(), s.outlineStyle !== 'none'
                    && parseFloat(s.outlineWidth) >= 2];""")
        if info[0] in reached:
            break
        if info[0] is not None:  # (past the last control, Tab goes to the page itself)
            reached.append(info[0])
            if not info[1]:
                unseen.append(info[0])
        page.driver.switch_to.active_element.send_keys(Keys.TAB)
    missing = [c for c in controls if c not in reached]
    checks.check(not missing and not unseen,
                 "every control is reached with Tab (%d), each with a visible focus" % len(reached),
                 "not reached %r; no visible focus %r" % (missing, unseen))


def axe_checks(page, checks, axe_script, practise=None):
    """axe-core's rules on the page in each of its states at both widths."""
    if not axe_script:
        return
    with open(axe_script, encoding="utf-8") as f:
        source = f.read()
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"

    def run(state):
        if not page.js("return !!window.axe;"):
            page.js(source)
        result = page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document).then(r => done(r.violations.map(v => [v.id, v.impact,
                v.nodes.length, v.nodes.slice(0, 3).map(n => n.target.join(' '))])),
                e => done([['axe failed', String(e)]]));""")
        found.append((state, result))

    for width, height in ((1280, 800), (390, 844)):
        found = []
        page.viewport(width, height)
        page.open()
        run("opened")
        page.type_line(lines[0])
        page.type_line(lines[1])
        run("during entry")
        session(page, example, explain=True, order="4 5 6 0 3 1 2")
        run("after the order")
        for _ in range(5):
            page.element("walk-next").click()
        run("stepping")
        page.element("walk-algorithm-depth-first").send_keys(Keys.ARROW_RIGHT)
        for _ in range(5):
            page.element("walk-next").click()
        run("Kahn's step-through")
        page.element("walk-algorithm-kahn").send_keys(Keys.ARROW_LEFT)
        if practise:
            practise(page)
            run("practising")
            page.element("practise").click()
            page.idle()
        session(page, THREE_CYCLES, explain=True)
        page.js("toposortPage.walkTo(Infinity);")
        run("three cycles in the legend")
        page.driver.get(page.url.split("#")[0].replace("index.html", "learn.html"))
        run("the guide")
        bad = [(state, v) for state, vs in found for v in vs]
        checks.check(not bad, "axe-core %s at %dx%d: no violation in %s" % (
            page.js("return axe.version;"), width, height, ", ".join(s for s, _ in found)),
            "\n".join("%s: %r" % b for b in bad))
    page.viewport(1280, 800)


def practice_wrong_answers(table):
    """The cases of the table in which a walk is wrong at one step and right elsewhere, by the
    session they hold: {input: {step: (the wrong line, the program's reason)}}."""
    planted = {}
    for case in transcript_table.parse(table):
        if case.args[:1] != ["--check-walk"] or not case.name.startswith("walk-wrong-"):
            continue
        output = case.output.decode()
        m = re.search(r"^Walk check: wrong at step (\d+);.*\n(Step \1 \(line \1\): .*)$", output,
                      re.M)
        if m:
            walk = case.infiles[case.args[1]].decode().split("\n")
            step = int(m.group(1))
            planted.setdefault(case.input.decode(), {})[step] = (walk[step - 1].strip(),
                                                                  m.group(2), case.name)
    return planted


def practise_answer(page, line):
    """Answers the question asked with the step `line`, by keyboard alone."""
    active = page.driver.switch_to.active_element
    enter = re.match(r"^enter (\d+)", line)
    edge = re.match(r"^\d+ -> \d+ (tree|back|forward|cross)", line)
    finish = re.match(r"^finish \d+ f=(\d+)", line)
    if enter:
        active.send_keys(enter.group(1) + Keys.ENTER)
    elif edge:
        active.send_keys(edge.group(1)[0].upper())
    else:
        active.send_keys(finish.group(1) + Keys.ENTER)
    page.idle()


def start_practice(page):
    box = page.element("practise")
    if not box.is_selected():
        box.click()
    page.idle()


def practice_checks(page, checks, table):
    page.viewport(1280, 800)
    page.open()
    groups = practice_wrong_answers(table)
    checks.check(groups, "the table has walks wrong at one step, to plant as answers: "
                 + ", ".join(name for plants in groups.values() for _, _, name in plants.values()))
    for text, plants in groups.items():
        session(page, text, explain=True)
        start_practice(page)
        steps = page.js("return toposortPage.walkSteps();")
        hidden = page.js("""return getComputedStyle(document.getElementById('walk-lines')).display
                            === 'none' && document.getElementById('walk-next').disabled
                            && !document.getElementById('opt-explain').checked;""")
        page.driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
        moved = page.js("return toposortPage.walkPosition();")
        shown_at = max(set(range(1, len(steps) + 1)) - set(plants))  # "Show me" there
        clicked_at = min(i for i in range(2, len(steps) + 1) if i not in plants and i != shown_at
                         and steps[i - 1].startswith("enter"))  # a vertex clicked there
        judged, wrong_kinds = [], []
        for number, line in enumerate(steps, 1):
            question = page.element("practice-question").text
            if number in plants:
                # Wrong: the same question again; "Show me" then tells the program's reason.
                answer, reason, name = plants[number]
                practise_answer(page, answer)
                verdict = page.element("practice-verdict").text
                wrong_kinds.append(name)
                asked = page.element("practice-question").text
                page.element("practice-show").click()
                page.idle()
                shown = page.element("practice-verdict").text
                if (verdict != "Wrong at step %d. Try again, or Show me." % number
                        or asked != question or shown != "%s Shown: %s." % (reason, line)):
                    judged.append("%s, step %d (%s): %r, asked %r, then %r; the program says %r"
                                  % (name, number, question, verdict, asked, shown, reason))
            elif number == shown_at:
                page.element("practice-show").send_keys(Keys.ENTER)
                page.idle()
                if page.element("practice-verdict").text != "Shown: %s." % line:
                    judged.append("Show me at step %d: %r" % (
                        number, page.element("practice-verdict").text))
            else:
                if number == clicked_at:
                    vertex = re.match(r"enter (\d+)", line).group(1)
                    page.js("""for (const g of document.querySelectorAll('#graph svg g.node'))
                        if (g.querySelector('title').textContent === arguments[0])
                          g.querySelector('ellipse').dispatchEvent(
                              new MouseEvent('click', {bubbles: true}));""", vertex)
                    page.idle()
                else:
                    practise_answer(page, line)
                verdict = page.element("practice-verdict").text
                if not verdict.startswith("Right."):
                    judged.append("step %d (%s), answered %r: %r" % (number, question, line,
                                                                     verdict))
            if page.js("return toposortPage.walkPosition();") != number:
                judged.append("step %d: the picture not at the step" % number)
        score = page.element("practice-score").text
        want = "%d of %d right the first time, %d shown." % (len(steps) - len(plants) - 1,
                                                              len(steps), len(plants) + 1)
        checks.check(hidden and moved == 0 and not judged and score == want,
                     "practice by keyboard alone (a vertex clicked once): %d steps, wrong answers "
                     "planted (%s) judged as --check-walk judges them and shown, 'Show me' once "
                     "more, the score "
                     "%r" % (len(steps), ", ".join(wrong_kinds), score),
                     "walk hidden, --explain off: %r; moved by an arrow to %r; %s; score %r, "
                     "expected %r" % (hidden, moved, "\n".join(judged), score, want))
    page.element("practise").click()
    page.idle()


def practise_a_little(page):
    start_practice(page)
    steps = page.js("return toposortPage.walkSteps();")
    practise_answer(page, steps[0])
    practise_answer(page, "2 -> 1 tree" if steps[1].endswith("tree") else "2 -> 1 cross")


# ---- the picture tells the truth at every step; a big picture on a phone; the rest ----

# Three cycles in six vertices, each of two vertices, and an edge between two of them.
THREE_CYCLES = "6\n0 1\n1 0\n2 3\n3 2\n4 5\n5 4\n1 2\n-1 -1\n"


def random_graph(seed, n, pairs):
    rng = random.Random(seed)
    lines = [str(n)] + ["%d %d" % (rng.randrange(n), rng.randrange(n)) for _ in range(pairs)]
    return "\n".join(lines + ["-1 -1", ""])


# At each step of the walk (Next from step 0 to the end): what the picture shows that it should
# not. The ring of the current vertex filled, or outside the drawing (clipped); a root's outer
# circle filled over its inner one; a vertex's place in the order shown before it is finished (or,
# in Kahn's view, other than its place in Kahn's order); an edge's letter over a time label or
# another letter.
PICTURE_FAULTS = """
    const faults = [];
    const kahn = document.getElementById('walk-algorithm-kahn').checked;
    const svg = document.querySelector('#graph svg');
    const rect = e => e.getBoundingClientRect();
    const meets = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1
                            && b.top < a.bottom - 1;
    toposortPage.walkTo(0);
    const total = toposortPage.walkSteps().length;
    for (let i = 0; i <= total; i++) {
      if (i) document.getElementById('walk-next').click();
      const at = 'step ' + i + ': ';
      for (const ring of svg.querySelectorAll('.current-ring')) {
        const s = rect(svg), r = rect(ring);
        const w = parseFloat(getComputedStyle(ring).strokeWidth) / 2 * svg.getScreenCTM().a;
        if (getComputedStyle(ring).fill !== 'none') faults.push(at + 'the ring is filled');
        if (r.left - w < s.left - 0.5 || r.top - w < s.top - 0.5 || r.right + w > s.right + 0.5
            || r.bottom + w > s.bottom + 0.5) faults.push(at + 'the ring is clipped');
      }
      const order = kahn ? (document.getElementById('walk-order').textContent.match(/\\d+/g) || [])
                         : null;
      for (const g of svg.querySelectorAll('g.node')) {
        const name = g.querySelector('title').textContent;
        if (!/^\\d+$/.test(name)) continue;
        const circles = g.querySelectorAll('ellipse:not(.current-ring)');
        if (circles.length > 1 && getComputedStyle(circles[1]).display !== 'none'
            && getComputedStyle(circles[1]).fill !== 'none')
          faults.push(at + 'the outer circle of root ' + name + ' is filled');
        const place = Array.from(g.querySelectorAll('text:not(.times)'))[1];
        const shown = place && getComputedStyle(place).display !== 'none' ? place.textContent : '';
        const done = g.classList.contains('walk-done');
        const want = kahn ? (done ? (order.indexOf(name) + 1) + '' : '') : (done ? null : '');
        if (want === '' ? shown !== '' : want !== null && parseInt(shown, 10) + '' !== want)
          faults.push(at + 'vertex ' + name + ' shows the place ' + JSON.stringify(shown));
      }
      const shownText = Array.from(svg.querySelectorAll('text.times, text.edge-letter'))
          .filter(t => t.textContent && getComputedStyle(t).display !== 'none');
      const letters = shownText.filter(t => t.classList.contains('edge-letter'));
      for (const l of letters) {
        for (const t of shownText) {
          if (t !== l && meets(rect(l), rect(t)))
            faults.push(at + 'the letter ' + l.textContent + ' of ' +
                        l.parentNode.querySelector('title').textContent + ' meets "' +
                        t.textContent + '"');
        }
      }
    }
    return Array.from(new Set(faults));"""


# While practising, before each answer: what the picture, its legend and its words tell of the
# step asked and those after it.
PRACTICE_GIVEAWAYS = """
    const svg = document.querySelector('#graph svg');
    const told = [];
    const seen = new Set(toposortPage.walkSteps().slice(0, toposortPage.walkPosition())
        .filter(s => / -> /.test(s)).map(s => s.split(' ').slice(0, 3).join('')));
    const strokes = new Set();
    for (const g of svg.querySelectorAll('g.edge')) {
      const name = g.querySelector('title').textContent;
      if (seen.has(name)) continue;
      const path = getComputedStyle(g.querySelector('path'));
      strokes.add(path.stroke + ' ' + path.strokeDasharray + ' ' + path.strokeWidth);
    }
    if (strokes.size > 1) told.push('edges not looked at drawn in ' + strokes.size + ' ways');
    // (A cycle is found when its back edge, the last of its name, is looked at.)
    for (const li of document.querySelectorAll('#legend li')) {
      const ids = li.textContent.replace(/^cycle /, '').split(' -> ');
      if (/^cycle /.test(li.textContent) && li.getClientRects().length
          && !seen.has(ids[ids.length - 2] + '->' + ids[ids.length - 1]))
        told.push('the legend names ' + li.textContent + ', not found yet');
    }
    const label = svg.getAttribute('aria-label') || '';
    for (const m of label.matchAll(/(\\d+) -> (\\d+) (tree|back|forward|cross)/g))
      if (!seen.has(m[1] + '->' + m[2]))
        told.push('the words tell the class of ' + m[1] + ' -> ' + m[2]);
    for (const g of svg.querySelectorAll('g.node.walk-new')) {
      const circles = g.querySelectorAll('ellipse:not(.current-ring)');
      if (circles.length > 1 && getComputedStyle(circles[1]).display !== 'none')
        told.push('root ' + g.querySelector('title').textContent + ' shown before it is entered');
    }
    return told;"""


def truth_checks(page, checks):
    """What the picture shows at every step is what the walk has shown so far, and no more."""
    page.viewport(1280, 800)
    page.open()
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"
    for name, text, kahn in (("the worked example", example, False),
                             ("the worked example, Kahn's view", example, True),
                             ("three cycles", THREE_CYCLES, False),
                             ("a cycle, Kahn's view", KAHN_CYCLE, True),
                             ("30 vertices and 60 pairs", random_graph(26, 30, 60), False)):
        session(page, text, explain=True)
        if kahn:
            page.element("walk-algorithm-kahn").click()
            page.idle()
        faults = page.js(PICTURE_FAULTS)
        checks.check(not faults, "%s: at every step the current vertex's ring unfilled and whole, "
                     "a root's double circle visible, a vertex's place shown only once it has "
                     "one%s, no edge letter over a label" % (
                         name, " in Kahn's order" if kahn else ""),
                     "\n".join(faults[:8]))
        if kahn:
            page.element("walk-algorithm-depth-first").click()
            page.idle()

    # Practice: nothing asked is told before its answer; a wrong answer is tried again.
    session(page, ALL_CLASSES, explain=True)
    start_practice(page)
    steps = page.js("return toposortPage.walkSteps();")
    told, verdicts = [], []
    wrong_at = next(i for i, s in enumerate(steps) if s.startswith("2 -> 0"))
    for number, line in enumerate(steps):
        for what in page.js(PRACTICE_GIVEAWAYS):
            told.append("step %d (%s): %s" % (number + 1, line, what))
        question = page.element("practice-question").text
        if number == wrong_at:
            practise_answer(page, line.replace("back", "tree"))
            verdicts.append(page.element("practice-verdict").text)
            again = page.element("practice-question").text == question
            practise_answer(page, line)
        elif number == wrong_at + 1:
            practise_answer(page, "finish 2 f=9")
            page.element("practice-show").click()
            page.idle()
        else:
            practise_answer(page, line)
        verdicts.append(page.element("practice-verdict").text)
    score = page.element("practice-score").text
    total = len(steps)
    agree = (score == "%d of %d right the first time, 1 right at a later try, 1 shown."
             % (total - 2, total)
             and not any(re.search(r"steps? 1\b|all \d+ steps", v) for v in verdicts))
    checks.check(not told, "practice: before each answer, edges not looked at are alike, no cycle "
                 "is named, the picture's words tell no class not found, no root is marked before "
                 "it is entered", "\n".join(told[:8]))
    checks.check(again and verdicts[wrong_at].startswith("Wrong at step %d." % (wrong_at + 1))
                 and "The step" not in verdicts[wrong_at]
                 and verdicts[wrong_at + 1].startswith("Right")
                 and verdicts[wrong_at + 2].startswith("Step %d" % (wrong_at + 2)) and agree,
                 "practice: a wrong answer is asked again (right at try 2), 'Show me' tells the "
                 "program's reason and the step, and the verdicts agree with the score %r" % score,
                 "asked again %r; verdicts %r" % (again, verdicts))
    page.element("practise").click()
    page.idle()

    # Several cycles: one at a time, chosen in the legend, drawn in red; named alike in the text.
    session(page, THREE_CYCLES, explain=True)
    page.js("toposortPage.walkTo(Infinity);")
    red = """return Array.from(document.querySelectorAll('#graph svg g.edge'))
        .filter(g => getComputedStyle(g.querySelector('path')).stroke === 'rgb(214, 39, 40)'
                     && !g.classList.contains('back'))
        .map(g => g.querySelector('title').textContent).sort();"""
    buttons = page.js("""return Array.from(document.querySelectorAll('#legend button'),
        b => [b.textContent, b.getAttribute('aria-pressed')]);""")
    first_red = page.js(red)
    page.js("document.querySelectorAll('#legend button')[0].click();")
    second_red = page.js(red)
    pressed = page.js("""return Array.from(document.querySelectorAll('#legend button'),
        b => b.getAttribute('aria-pressed'));""")
    text = page.element("walk-line").text
    names = [b[0] for b in buttons]
    checks.check(names == ["cycle 0 -> 1 -> 0", "cycle 2 -> 3 -> 2", "cycle 4 -> 5 -> 4"]
                 and [b[1] for b in buttons].count("true") == 1 and first_red == ["4->5"]
                 and second_red == ["0->1"] and pressed == ["true", "false", "false"]
                 and all(n in text for n in names),
                 "three cycles: each a button of the legend, one at a time drawn in red (the "
                 "last found, then the one chosen), named in the step's text as in the legend",
                 "legend %r; red %r then %r; pressed %r; text %r" % (
                     buttons, first_red, second_red, pressed, text))


def phone_checks(page, checks, shots=None):
    """At 390x844, a 30-vertex walk: the view follows the step, Fit fits, the picture and the
    controls on one screen, labels at least 12 px; the picture under the line during entry."""
    page.viewport(390, 844)
    page.open()
    text = random_graph(26, 30, 60)
    lines = text.split("\n")
    # Each edge typed is seen drawn: the view follows it.
    unseen = []
    for line in lines[:16]:
        page.type_line(line)
        pair = line.split()
        if len(pair) == 2:
            shown = page.js("""const box = document.getElementById('graph');
                const g = Array.from(box.querySelectorAll('svg g.edge')).find(g =>
                    g.querySelector('title').textContent === arguments[0]);
                if (!g) return false;
                const r = g.getBoundingClientRect(), v = box.getBoundingClientRect();
                return r.right > v.left && r.left < v.left + box.clientWidth
                    && r.bottom > v.top && r.top < v.top + box.clientHeight;""", "->".join(pair))
            if not shown:
                unseen.append(line)
    checks.check(not unseen, "390 px, during entry: each of 15 edges typed into 30 vertices is "
                 "in the picture's view once drawn", "out of view: %r" % unseen)
    form, graph = box_of(page, "#line-form"), box_of(page, ".picture")
    checks.check(graph[1] - form[3] < 60,
                 "390 px, during entry: the picture directly under the line (%.0f px below it)"
                 % (graph[1] - form[3]), "line %r, picture %r" % (form, graph))
    lines, _ = learn_example()
    session(page, "\n".join(lines) + "\n", explain=True)
    page.js("toposortPage.walkTo(Infinity);")
    example_sizes = page.js(TEXT_SIZES)
    session(page, text, explain=True)
    page.js("toposortPage.walkTo(Infinity); toposortPage.walkTo(0);")
    sizes = sorted(page.js(TEXT_SIZES) + example_sizes)
    graph, nxt = box_of(page, "#graph"), box_of(page, "#walk-next")
    checks.check(nxt[3] - graph[1] <= 844 and sizes[0][0] >= 12,
                 "390x844, 30 vertices: the picture and Next on one screen (%.0f px from the "
                 "picture's top to Next's bottom); every label at least 12 px, in it and in the "
                 "worked example's (smallest %.1f)"
                 % (nxt[3] - graph[1], sizes[0][0]), repr(sizes[:3]))
    missed = page.js("""
        const box = document.getElementById('graph'); const missed = [];
        toposortPage.walkTo(0);
        const total = toposortPage.walkSteps().length;
        for (let i = 1; i <= total; i++) {
          document.getElementById('walk-next').click();
          const g = box.querySelector('svg .walk-current');
          const r = g.getBoundingClientRect(), v = box.getBoundingClientRect();
          const cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
          if (cx < v.left || cx > v.left + box.clientWidth || cy < v.top
              || cy > v.top + box.clientHeight) missed.push(i);
        }
        return [missed, total];""")
    checks.check(not missed[0], "390 px: the view follows the step: the current vertex or edge "
                 "in the picture's box at each of the %d steps" % missed[1],
                 "out of view at steps %r" % missed[0])
    if shots:
        page.js("toposortPage.walkTo(0);")
        for step in (1, 20, 60, 100):
            page.js("toposortPage.walkTo(arguments[0]);", step)
            page.js("document.querySelector('.picture').scrollIntoView({block: 'start'});")
            page.driver.save_screenshot(os.path.join(shots, "phone-walk-step-%d.png" % step))
    # Moved by the learner: the view stays; "Follow the step" follows again.
    page.js("toposortPage.walkTo(10); const b = document.getElementById('graph');"
            "b.scrollLeft = b.scrollWidth; b.dispatchEvent(new Event('scroll'));")
    time.sleep(0.1)
    stays = page.js("""const b = document.getElementById('graph'); const x = b.scrollLeft;
        document.getElementById('walk-next').click(); return [x, b.scrollLeft];""")
    follow_shown = page.js("return !document.getElementById('zoom-follow').hidden;")
    page.element("zoom-follow").click()
    back = page.js("""const box = document.getElementById('graph');
        const r = box.querySelector('svg .walk-current').getBoundingClientRect();
        const v = box.getBoundingClientRect();
        return r.right > v.left && r.left < v.left + box.clientWidth;""")
    checks.check(stays[0] == stays[1] and follow_shown and back,
                 "390 px: once the learner moves the picture the view stays; 'Follow the step' "
                 "brings the step back into view", "scroll %r, button %r, in view %r" % (
                     stays, follow_shown, back))
    page.element("zoom-fit").click()
    fits = page.js("""const b = document.getElementById('graph');
        return [b.scrollWidth <= b.clientWidth + 1, b.scrollHeight <= b.clientHeight + 1];""")
    checks.check(all(fits), "390 px: Fit fits the 30-vertex picture in its box", repr(fits))
    page.viewport(1280, 800)


def rest_checks(page, checks, folder):
    page.viewport(1280, 800)
    page.open()
    zoom_before = page.js("return document.getElementById('zoom-in').getClientRects().length;")
    checks.check(zoom_before == 0, "before there is a picture the zoom buttons are hidden")
    driver = page.driver
    focused = lambda: page.js("const e = document.activeElement;"  # noqa: E731
                              "return e === document.body ? 'body' : e.id || e.tagName;")
    # The focus never falls to the page.
    lines, _ = learn_example()
    session(page, "\n".join(lines) + "\n", explain=True)
    total = len(page.js("return toposortPage.walkSteps();"))
    page.js("toposortPage.walkTo(arguments[0] - 1);", total)
    page.element("walk-next").send_keys(Keys.ENTER)
    at_end = focused()
    page.js("toposortPage.walkTo(1);")
    page.element("walk-back").send_keys(Keys.ENTER)
    at_start = focused()
    page.js("toposortPage.walkTo(0); document.getElementById('walk-lines').focus();")
    page.element("walk-lines").send_keys(Keys.ARROW_DOWN + Keys.ARROW_DOWN + Keys.ARROW_DOWN)
    down = page.js("return toposortPage.walkPosition();")
    page.element("walk-lines").send_keys(Keys.ARROW_UP)
    up = page.js("return toposortPage.walkPosition();")
    page.element("restart").click()
    page.idle()
    page.type_line("3")
    vertex = lambda n: driver.find_element(  # noqa: E731
        "xpath", "//*[@id='graph']//*[local-name()='g'][contains(@class,'node')]"
        "[*[local-name()='title']='%s']" % n)
    page.js("arguments[0].focus();", vertex("0"))
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.js("arguments[0].focus();", vertex("1"))
    driver.switch_to.active_element.send_keys(Keys.ENTER)
    page.idle()
    after_pair = page.js("const e = document.activeElement; const t = e.querySelector &&"
                         " e.querySelector('title'); return t ? t.textContent : e.tagName;")
    checks.check(at_end == "walk-back" and at_start == "walk-next" and after_pair == "1",
                 "the focus never falls to the page: on Back when Next reaches the end, on Next "
                 "when Back reaches step 0, on the vertex after a pair added by Enter",
                 "%r, %r, %r" % (at_end, at_start, after_pair))
    checks.check((down, up) == (3, 2), "the list of steps by keyboard: down steps on, up back",
                 "after 3 down %r, 1 up %r" % (down, up))

    # Kahn's end: the program's lines, each on its own, no comma before a dash; no empty
    # paragraph that takes room.
    session(page, KAHN_CYCLE, kahn=True)
    page.element("walk-algorithm-kahn").click()
    page.idle()
    page.js("toposortPage.walkTo(Infinity);")
    end = page.js("return document.getElementById('walk-line').textContent;")
    empty = page.js("""return Array.from(document.querySelectorAll('p')).filter(p =>
        p.getClientRects().length && !p.textContent.trim() && (p.getBoundingClientRect().height
        + parseFloat(getComputedStyle(p).marginTop) + parseFloat(getComputedStyle(p).marginBottom))
        > 0).map(p => p.id || p.className);""")
    checks.check(not re.search(r",\s*\u2014", end) and end.split("\n")[1:2] ==
                 ["Cycle among them: 1 -> 2 -> 3 -> 1"] and not empty,
                 "Kahn's end: the line left over, then the cycle and the reason each on a line of "
                 "its own; no empty paragraph takes room", "%r; empty %r" % (end, empty))
    page.element("walk-algorithm-depth-first").click()
    page.idle()

    # A link cut short (its input, its options, its check), or changed, is said to be cut and
    # not replayed; an older link, made before links had a check, is replayed and said to be one.
    url = page.url

    def whole(text):
        return "sum=" + page.js("return toposortPage.linkCheckOf(arguments[0]);", text) + "&" + text

    long_one = whole("in=7.0_1.1_2.0_3.3_2.4_3.4_5.5_6.6_4")
    ended = whole("in=3.0_1.1_2.-1_-1.&end&explain")
    for fragment in (long_one[:long_one.index("4_5.5") + 5], ended[:ended.index("&explain")],
                     long_one[:6], long_one.replace("0_3", "0_2"), "sum=9-00000000&in=3.0_1."):
        page.url = url + "#" + fragment
        driver.get("about:blank")
        page.open()
        note = page.element("keep-note").text
        checks.check("cut short" in note and page.js("return toposortPage.inputLength();") == 0,
                     "a link cut short or changed (#%s) is said so, and not replayed: %r"
                     % (fragment, note))
    page.url = url + "#in=3.0_1.1_2.-1_-1.&end"
    driver.get("about:blank")
    page.open()
    note = page.element("keep-note").text
    checks.check("no check" in note and page.js("return toposortPage.inputLength();") > 0,
                 "an older link without a check is replayed and said to have none: %r" % note)
    page.url = url

    # The picture downloaded as it is drawn: its fill and fonts without the page's style sheet.
    driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow",
                                                        "downloadPath": folder})
    page.open()
    session(page, ALL_CLASSES, explain=True)
    page.js("toposortPage.walkTo(7);")
    drawn = page.js("""const g = document.querySelector('#graph svg g.node.walk-done ellipse');
        const t = document.querySelector('#graph svg g.node text');
        const e = document.querySelector('#graph svg g.edge.walk-unseen');
        return [getComputedStyle(g).fill, getComputedStyle(t).fontFamily,
                getComputedStyle(e).opacity];""")
    path = os.path.join(folder, "toposort-picture.svg")
    if os.path.exists(path):
        os.remove(path)
    page.element("download-svg").click()
    end_time = time.monotonic() + 20
    while not os.path.exists(path) and time.monotonic() < end_time:
        time.sleep(0.05)
    time.sleep(0.2)
    driver.get("file://" + path)
    alone = page.js("""const g = document.querySelectorAll('g.node')[0];
        const done = Array.from(document.querySelectorAll('g.node')).find(g =>
            /walk-done/.test(g.getAttribute('class')));
        const e = Array.from(document.querySelectorAll('g.edge')).find(g =>
            /walk-unseen/.test(g.getAttribute('class')));
        return [getComputedStyle(done.querySelector('ellipse')).fill,
                getComputedStyle(g.querySelector('text')).fontFamily,
                getComputedStyle(e).opacity];""")
    checks.check(alone == drawn, "the SVG downloaded is drawn as on the page, opened on its own "
                 "(a finished vertex's fill, the labels' fonts, a faint edge): %r" % (alone,),
                 "page %r, file %r" % (drawn, alone))

    # The guide, docs/learn.md, is a page of the site, linked from the page.
    page.open()
    page.driver.find_element("link text", "Learning with toposort").click()
    page.wait_for("document.readyState === 'complete'")
    guide = page.js("""return [document.querySelector('h1') && document.querySelector('h1')
        .textContent, Array.from(document.images).every(i => i.complete && i.naturalWidth > 0),
        document.images.length, document.querySelectorAll('table').length];""")
    checks.check(guide[0] and guide[0].startswith("Learning with toposort") and guide[1]
                 and guide[2] >= 2 and guide[3] >= 2,
                 "the guide (learn.html) linked from the page: its title, %d figures shown, %d "
                 "tables" % (guide[2], guide[3]), repr(guide))


# ---- layout, network, timings ----

def layout_checks(page, checks):
    box = """const r = document.getElementById(arguments[0]).getBoundingClientRect();
             return [r.left, r.top, r.right, r.bottom];"""
    page.viewport(1280, 800)
    t, g = page.js(box, "terminal"), page.js(box, "graph")
    checks.check(g[0] >= t[2] and g[1] < t[3], "1280x800: the picture beside the terminal",
                 "terminal %r, picture %r" % (t, g))
    page.viewport(390, 844)
    t, g = page.js(box, "terminal"), page.js(box, "graph")
    width = page.js("return document.documentElement.scrollWidth;")
    checks.check(g[1] >= t[3] and width <= 390 and t[2] <= 390,
                 "390 px wide: the picture below the terminal, nothing wider than the screen",
                 "terminal %r, picture %r, page width %r" % (t, g, width))
    page.viewport(1280, 800)


def first_prompt_timings(page, runs=3):
    times = []
    for _ in range(runs):
        page.open()
        times.append(page.js("return toposortPage.timings.firstPrompt;"))
    return times


def answer_timings(page, vertices=1000, measured=5):
    """A session of `vertices` vertices and as many pairs, the last `measured` of them typed,
    each timed from its Enter to the frame that shows the program's answer."""
    page.open()
    pairs = ["%d %d" % ((i * 37 + 11) % vertices, (i * 53 + 7) % vertices)
             for i in range(vertices)]
    # The session up to there pasted at once (typing it key by key takes Selenium a minute).
    paste(page, "\n".join([str(vertices)] + pairs[:-measured]) + "\n")
    for text in pairs[-measured:]:
        page.type_line(text)
    page.wait_for("toposortPage.timings.answers.length === %d" % measured)
    answers = page.js("return toposortPage.timings.answers;")
    listings = page.js("""return document.getElementById('terminal').textContent
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != len(pairs):
        raise AssertionError("%d listings for %d pairs typed" % (listings, len(pairs)))
    return answers[-measured:]


def paste(page, text):
    """`text` pasted into the line; the time until the page has shown the last answer, in ms."""
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        const started = performance.now();
        document.getElementById('line').dispatchEvent(new ClipboardEvent('paste',
            {clipboardData: data, bubbles: true, cancelable: true}));
        toposortPage.idle().then(() => done(performance.now() - started));""", text)


def paste_timings(page, vertices=300, lines=500):
    """A session of `lines` lines pasted into the line at once: the time until the page has
    shown the program's last answer, the same input run alone (the program's own speed, with no
    page to show it), and how often the pane and the picture changed meanwhile."""
    page.open()
    text = "\n".join([str(vertices)] + ["%d %d" % ((i * 37 + 11) % vertices,
                                                  (i * 53 + 7) % vertices)
                                         for i in range(lines - 1)]) + "\n"
    alone = page.driver.execute_async_script(
        "toposortPage.runAlone(arguments[0]).then(arguments[arguments.length - 1]);",
        list(text.encode()))
    page.js("""window.changes = {pane: 0, picture: 0};
        new MutationObserver(() => changes.pane++).observe(document.getElementById('terminal'),
            {childList: true, subtree: true, characterData: true});
        new MutationObserver(() => changes.picture++).observe(document.getElementById('graph'),
            {childList: true});""")
    elapsed = paste(page, text)
    changes = page.js("return changes;")
    changes["drawn"] = page.js("return toposortPage.timings.draws.slice(-1)[0];")
    listings = page.js("""return document.getElementById('terminal').textContent
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != lines - 1 or page.state() != "waiting":
        raise AssertionError("%d listings for %d pairs pasted" % (listings, lines - 1))
    return elapsed, alone, changes


def random_pairs_session(vertices, pairs, seed, end=True):
    r = random.Random("%d/%d/%d" % (vertices, pairs, seed))
    lines = [str(vertices)] + ["%d %d" % (r.randrange(vertices), r.randrange(vertices))
                               for _ in range(pairs)] + (["-1 -1"] if end else [])
    return "\n".join(lines) + "\n"


def freeze_checks(page, checks):
    """A graph of 200 vertices and 600 random pairs pasted, and a line typed while its picture
    is laid out: answered within 100 ms, the layout still under way, and the page's own thread
    never held up for 100 ms meanwhile (a beat every 10 ms: the longest time between two, since
    the picture was asked for; a key's time comes from the page, which can't tell a key that
    waited behind a frozen thread). Then a picture that takes longer than the page gives it:
    said so, and the walks go on without it."""
    page.open()
    page.js("""window.beats = {last: performance.now(), worst: 0};
        setInterval(() => {
          const now = performance.now();
          beats.worst = Math.max(beats.worst, now - beats.last);
          beats.last = now;
        }, 10);""")
    page.js("""const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        document.getElementById('line').dispatchEvent(new ClipboardEvent('paste',
            {clipboardData: data, bubbles: true, cancelable: true}));""",
            random_pairs_session(200, 600, 1, end=False))
    page.wait_for("document.getElementById('terminal').textContent"
                  ".split('Adjacencies: All Vertices').length - 1 === 600", timeout=60)
    page.js("beats.worst = 0; beats.last = performance.now();")
    hooked = page.js("return typeof toposortPage.layingOut === 'function';")
    if hooked:
        page.wait_for("toposortPage.layingOut()", timeout=20)
    else:
        time.sleep(0.5)  # a page without the hook: its picture is on its way
    before = page.js("return toposortPage.timings.answers.length;")
    page.element("line").send_keys("3 4" + Keys.ENTER)
    end = time.monotonic() + 30
    answer = None
    while time.monotonic() < end:
        answers = page.js("return toposortPage.timings.answers;")
        if len(answers) > before:
            answer = answers[-1]
            break
        time.sleep(0.02)
    still = hooked and page.js("return toposortPage.layingOut();")
    held = page.js("return Math.max(beats.worst, performance.now() - beats.last);")
    checks.check(answer is not None and answer < 100 and held < 100 and still,
                 "a line typed while the picture of 200 vertices and 600 pairs is laid out: "
                 "answered in %s, the page's thread held up for at most %.0f ms, the layout %s"
                 % ("no time within 30 s" if answer is None else "%.1f ms" % answer, held,
                    "still under way" if still else "not under way (or not known to be)"))
    # The time budget, made short: the picture of the order is given up, the rest goes on.
    page.open()
    page.js("toposortPage.setLayoutBudget(300);")
    paste(page, random_pairs_session(200, 600, 1))
    note = page.js("return document.getElementById('graph-note').textContent;")
    steps = page.js("return toposortPage.walkSteps();")
    drawn = page.js("return document.querySelectorAll('#graph svg').length;")
    lines = []
    for _ in range(3):
        page.element("walk-next").click()
        lines.append(page.js("return document.getElementById('walk-line').textContent;"))
    page.js("document.getElementById('walk-algorithm-kahn').click();")
    page.element("walk-next").click()
    kahn = page.js("return document.getElementById('walk-line').textContent;")
    checks.check("too big to lay out in time" in note and not drawn and steps
                 and len(set(lines)) == 3 and all(lines) and kahn and kahn not in lines
                 and page.status() is not None,
                 "a picture past the time budget (300 ms): the page says so (%r), draws none, "
                 "and the pane, the walk (%d steps) and Kahn's walk go on" % (
                     note, len(steps or [])),
                 "walk lines %r, Kahn's %r, drawn %r" % (lines, kahn, drawn))
    page.js("toposortPage.setLayoutBudget(15000);")


def serve(folder):
    handler = lambda *a: http.server.SimpleHTTPRequestHandler(*a, directory=folder)  # noqa: E731
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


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
        page = Page(driver, "file://" + index)
        page.viewport(1280, 800)
        if args.part:
            teaching_checks(page, checks, args.part, args.axe, args.table, out)
            return finish(checks)
        prompts = first_prompt_timings(page)
        layout_checks(page, checks)
        checks.section("the transcript table")
        transcript_table_checks(page, checks, args.table, args.only)
        if not args.only:
            checks.section("the worked example")
            worked_example_checks(page, checks, screenshots)
            checks.section("by keyboard alone")
            keyboard_checks(page, checks)
            teaching_checks(page, checks, sorted(PARTS), args.axe, args.table, out)
            checks.section("examples, links, pointer, downloads")
            example_checks(page, checks, args.native)
            link_checks(page, checks, origin)
            pointer_checks(page, checks)
            download_checks(page, checks, args.native)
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
}


def teaching_checks(page, checks, parts, axe_script, table, shots=None):
    for name in sorted(parts, key=list(PARTS).index):
        title, run = PARTS[name]
        checks.section(title)
        try:
            if name == "axe":
                if not axe_script:
                    checks.check(False, "axe-core: no --axe script given")
                else:
                    axe_checks(page, checks, axe_script, practise_a_little)
            elif name == "practice":
                practice_checks(page, checks, table)
            elif name == "phone":
                phone_checks(page, checks, shots)
            elif name == "rest":
                folder = tempfile.mkdtemp(prefix="toposort-svg-")
                rest_checks(page, checks, folder)
                shutil.rmtree(folder, ignore_errors=True)
            else:
                run(page, checks)
        except Exception as e:  # a part that stops halfway is a failure, and the next one runs
            checks.check(False, "%s: stopped by %s" % (title, type(e).__name__),
                         str(e).split("\n")[0])


if __name__ == "__main__":
    sys.exit(main())
