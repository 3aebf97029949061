#!/usr/bin/env python3
"""The web page in headless Chromium, driven by Selenium: the transcript table typed into the page,
the picture and the walk of the worked example of docs/learn.md, one session by keyboard alone,
the page's layout at two widths, that nothing is fetched from the network, and the two timings:
the first prompt after opening the page, and the answer to a line in a 200-vertex session.

usage: web_page.py SITE TABLE [--out DIR] [--screenshot PNG] [--only NAME]

SITE is the folder the web build made (build-web/site). The screenshot of the worked example
goes to DIR/web.png, and to PNG as well when given (docs/figures/web.png is made that way).
Exits 77 (skipped) without Selenium, Chromium or its driver.
"""

import argparse
import difflib
import http.server
import os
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
    """The checkboxes and the field that give exactly these arguments, or None."""
    explain = args[:1] == ["--explain"]
    rest = args[1:] if explain else args
    if not rest:
        return explain, None
    if len(rest) == 2 and rest[0] == "--check":
        return explain, rest[1]
    return None


def run_case(page, case, use_button):
    """Types the case's input into the page; returns how the arguments and the input got
    there."""
    ui = ui_arguments(case.args)
    how = "arguments " + ("by the checkboxes" if ui else "by the test hook") + ", " \
        if case.args else ""
    page.element("opt-check-order").clear()
    page.idle()  # (a change of the field runs the session again when --check is ticked)
    if ui is None:
        page.js("return toposortPage.setArguments(arguments[0]);", case.args)
        page.set_checkbox("opt-explain", False)
        page.set_checkbox("opt-check", False)
    else:
        page.js("return toposortPage.setArguments(null);")
        explain, order = ui
        if order is not None:
            page.element("opt-check-order").send_keys(order)
        page.set_checkbox("opt-explain", explain)
        page.set_checkbox("opt-check", order is not None)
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
    page.set_checkbox("opt-check", False)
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
    checks.check(all(os.path.getsize(p) > 10000 for p in screenshots),
                 "screenshot of the worked example: " + ", ".join(screenshots))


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
        # The cycle example with --explain, the input ended.
        (True, lambda: (page.set_checkbox("opt-explain", True),
                        page.js("document.getElementById('example').selectedIndex = 1;"),
                        page.element("example-type").click())),
        # Halfway through the entry, a word and a blank in it, --check given an order.
        (False, lambda: [page.type_line(l) for l in ("5", "0 1", "two  3", "4 4")]),
    ]
    for ended, make in sessions:
        page.open()
        if not ended:
            page.element("opt-check-order").send_keys("4 0 1 2 3")
            page.set_checkbox("opt-check", True)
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
            if not all(u.startswith((origin, "data:")) for u in page.requests()):
                served = "a request left the web server's folder"
        page.url = url
        checks.check(after == before and (served is None or served == before[0]),
                     "link round trip (%s, %d characters): a fresh page shows the same pane, "
                     "state and options%s" % ("input ended" if ended else "during the entry",
                                              len(link) - link.index("#") - 1,
                                              ", from the web server too" if served else ""),
                     "before %r\nafter %r\nserved %r" % (before[1:], after[1:], served))
        page.js("document.getElementById('opt-check').checked = false;"
                "document.getElementById('opt-explain').checked = false;")
    limit = page.js("return site.link.LIMIT;")
    fresh = "How many nodes do you want in your graph(ex: 3)? "
    for fragment, want in (("in=3.0_1.%ZZ", "can't be read"),
                           ("in=3.0_1&color=red", "can't be read"),
                           ("in=" + "_" * limit, "more than the %d" % limit)):
        page.url = url + "#" + fragment
        page.driver.get("about:blank")
        page.open()
        note = page.element("keep-note").text
        checks.check(want in note and page.state() == "waiting" and page.pane().endswith(fresh)
                     and page.js("return site.session.input.length;") == 0,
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
    """A session of `vertices` vertices and as many pairs typed, the last `measured` of them
    each timed from its Enter to the frame that shows the program's answer."""
    page.open()
    pairs = ["%d %d" % ((i * 37 + 11) % vertices, (i * 53 + 7) % vertices)
             for i in range(vertices)]
    # The session typed as fast as keys go: the page takes each line in turn.
    line = page.element("line")
    for text in [str(vertices)] + pairs[:-measured]:
        line.send_keys(text + Keys.ENTER)
    page.idle()
    for text in pairs[-measured:]:
        page.type_line(text)
    page.wait_for("toposortPage.timings.answers.length === %d" % (len(pairs) + 1))
    answers = page.js("return toposortPage.timings.answers;")
    listings = page.js("""return document.getElementById('terminal').textContent
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != len(pairs):
        raise AssertionError("%d listings for %d pairs typed" % (listings, len(pairs)))
    return answers[-measured:]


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
    elapsed = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        const started = performance.now();
        document.getElementById('line').dispatchEvent(new ClipboardEvent('paste',
            {clipboardData: data, bubbles: true, cancelable: true}));
        toposortPage.idle().then(() => done(performance.now() - started));""", text)
    changes = page.js("return changes;")
    listings = page.js("""return document.getElementById('terminal').textContent
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != lines - 1 or page.state() != "waiting":
        raise AssertionError("%d listings for %d pairs pasted" % (listings, lines - 1))
    return elapsed, alone, changes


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
    args = parser.parse_args()
    sys.stdout.reconfigure(line_buffering=True)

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
        prompts = first_prompt_timings(page)
        layout_checks(page, checks)
        checks.section("the transcript table")
        transcript_table_checks(page, checks, args.table, args.only)
        if not args.only:
            checks.section("the worked example")
            worked_example_checks(page, checks, screenshots)
            checks.section("by keyboard alone")
            keyboard_checks(page, checks)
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
                         "500 lines pasted at once: answered in %.0f ms (the program alone on "
                         "them: %.0f ms); the pane changed %d times, the picture %d"
                         % (pasted, alone, changes["pane"], changes["picture"]))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    checks.section("done")
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
