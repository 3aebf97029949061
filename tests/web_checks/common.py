"""What the browser test's checks share: the browser, the page and its reads and waits, the
count of checks, and the sessions and graphs that more than one concern types."""

import difflib
import http.server
import os
import random
import re
import threading
import time

import program_text


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The program's headings and the first words of its verdicts, as the page names them (the
# program_text test holds them to the program's output): the checks cut the output by them too.
STARTS = program_text.names()["STARTS"]

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.keys import Keys
except ImportError:
    webdriver = Service = Keys = None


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
    # and what the page writes to the console, to check that it reports no error.
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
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
        classes = [w.lstrip(".") for w in without]
        return self.js("""if (toposortPage.paneText) return toposortPage.paneText(arguments[0]);
            const copy = document.getElementById('terminal').cloneNode(true);  // an older page
            for (const e of copy.querySelectorAll(arguments[1])) e.remove();
            return copy.textContent;""", classes, ",".join(without) if without else "none")

    def marked(self, cls):
        return self.js("""if (toposortPage.paneMarked) return toposortPage.paneMarked(arguments[0]);
            return Array.from(document.querySelectorAll('#terminal .' + arguments[0]),
                              e => e.textContent);""", cls)

    def stderr(self):
        return "".join(self.marked("stderr"))

    def typed(self):
        """The lines echoed in the pane, as typed."""
        return self.marked("typed")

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

    def console_errors(self):
        """The errors the page wrote to the console since the last call."""
        return [e["message"] for e in self.driver.get_log("browser") if e["level"] == "SEVERE"]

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


def axe_violations(page, source):
    """axe-core's violations on the page as it is now, [id, impact, count, first targets] each;
    source is axe.min.js, injected once into each page loaded."""
    if not page.js("return !!window.axe;"):
        page.js(source)
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        // WCAG 2.2 AA's rules (target-size among them) and axe-core's best practices; the
        // style sheets not fetched again by axe-core (from file:// that is refused, an error in
        // the console that would not be the page's).
        const tags = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'];
        axe.run(document, {runOnly: {type: 'tag', values: tags}, preload: false}).then(r => done(
            r.violations.map(v => [v.id, v.impact, v.nodes.length,
                                   v.nodes.slice(0, 3).map(n => n.target.join(' '))])),
            e => done([['axe failed', String(e)]]));""")


def differs(expected, actual):
    return "\n".join(difflib.unified_diff(expected.split("\n"), actual.split("\n"), "expected",
                                          "the page", lineterm=""))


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


KAHN_CYCLE = "4\n0 1\n1 2\n2 3\n3 1\n-1 -1\n"  # 0 taken; 1, 2 and 3 left over on a cycle


# Three cycles in six vertices, each of two vertices, and an edge between two of them.
THREE_CYCLES = "6\n0 1\n1 0\n2 3\n3 2\n4 5\n5 4\n1 2\n-1 -1\n"


def random_graph(seed, n, pairs):
    rng = random.Random(seed)
    lines = [str(n)] + ["%d %d" % (rng.randrange(n), rng.randrange(n)) for _ in range(pairs)]
    return "\n".join(lines + ["-1 -1", ""])


def serve(folder):
    handler = lambda *a: http.server.SimpleHTTPRequestHandler(*a, directory=folder)  # noqa: E731
    http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server
