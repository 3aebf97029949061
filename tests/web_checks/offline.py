"""The page installed from a web server and opened again without a network: its service worker
keeps the whole site on the first visit, a new version replaces the old cache and the page says
so, and a reload offline runs the worked example with its order and its picture."""

import os
import re
import shutil
import sys
import tempfile
import time

from web_checks.common import ROOT, Page, differs, learn_example
from web_checks.walks import stored_edges

sys.path.insert(0, os.path.join(ROOT, "tests"))
from serve_site import serve  # noqa: E402


def cache_contents(page):
    """{cache name: sorted paths of the requests it holds} for the site's caches."""
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        (async () => {
          const found = {};
          for (const name of await caches.keys()) {
            const keys = await (await caches.open(name)).keys();
            found[name] = keys.map(r => new URL(r.url).pathname.slice(1)).sort();
          }
          return found;
        })().then(done, e => done({error: String(e)}));""")


def printed_order():
    """What docs/learn.md shows the program printing at the end of its worked example."""
    with open(os.path.join(ROOT, "docs", "learn.md"), encoding="utf-8") as f:
        found = re.search(r"the program prints:\n\n```text\n(.*?)```", f.read(), re.S)
    return found.group(1).rstrip("\n")


def wait_note(page, words, timeout=30):
    page.wait_for("document.getElementById('offline-note').textContent.includes(%r)" % words,
                  timeout)
    return page.element("offline-note").text


def type_worked_example(page):
    lines, _ = learn_example()
    page.set_checkbox("opt-explain", False)
    for line in lines:
        page.type_line(line)
    return lines


def offline_checks(page, checks, site):
    """`page` is the page from file://, where no worker may be registered."""
    page.open()
    registered = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        if (!navigator.serviceWorker) { done(0); return; }
        navigator.serviceWorker.getRegistrations().then(r => done(r.length), () => done(0));""")
    note = page.element("offline-note").text
    checks.check(page.url.startswith("file://") and registered == 0 and note == "",
                 "from file://: no service worker, and nothing said of one",
                 "%d registered; the page says %r" % (registered, note))
    driver = page.driver
    folder = os.path.join(tempfile.mkdtemp(prefix="toposort-offline-"), "site")
    shutil.copytree(site, folder)
    server = serve(folder)
    origin = "http://127.0.0.1:%d/" % server.server_address[1]
    page = Page(driver, origin + "index.html")
    try:
        page.open()
        page.wait_for("navigator.serviceWorker.controller !== null", 60)
        note = wait_note(page, "works offline")
        script = page.js("return navigator.serviceWorker.controller.scriptURL;")
        checks.check(script == origin + "sw.js",
                     "over HTTP: the worker installed and in control; the page says: " + note,
                     "the page's worker: " + script)
        with open(os.path.join(folder, "sw.js"), encoding="utf-8") as f:
            worker = f.read()
        version = re.search(r'^const VERSION = "(\w+)";$', worker, re.M).group(1)
        site_files = sorted(
            os.path.relpath(os.path.join(d, n), folder).replace(os.sep, "/")
            for d, _, names in os.walk(folder) for n in names
            if not n.endswith((".br", ".gz")) and n != "sw.js")
        caches = cache_contents(page)
        checks.check(list(caches) == ["toposort %s %s" % (origin, version)]
                     and caches[list(caches)[0]] == site_files
                     and "layout-worker-source.js" in site_files,
                     "one cache, of this version, holding every file of the site (%d files, "
                     "Graphviz's worker among them)" % len(site_files),
                     "caches: %r\nsite: %r" % (caches, site_files))
        errors = driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
        checks.check(errors.get("installabilityErrors") == [],
                     "installable: Chromium finds no fault with the manifest, its icons and the "
                     "worker", repr(errors))

        # Online, the worked example: what the offline page must give again.
        lines = type_worked_example(page)
        online = page.pane(), page.picture()

        # A new version of the site (another worker): installed at the next visit, the old
        # cache gone, and the page says so.
        newer = ("1" if version[0] == "0" else "0") + version[1:]
        with open(os.path.join(folder, "sw.js"), "w", encoding="utf-8") as f:
            f.write(worker.replace(version, newer))
        for copy in ("sw.js.br", "sw.js.gz"):  # the old version's, which the host would prefer
            os.remove(os.path.join(folder, copy))
        # Caches not this copy's, which the new version must leave be: another copy of the site
        # on the same host (another folder), and another site's.
        others = ["toposort %sother-class/ %s" % (origin, version), "another site's cache"]
        driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all(arguments[0].map(name => caches.open(name).then(
                c => c.put(new Request(name.startsWith('toposort') ? 'other-class/index.html'
                                                                  : 'elsewhere.txt'),
                           new Response('kept'))))).then(() => done(), () => done());""",
                                    others)
        driver.refresh()
        page.wait_for("window.toposortPage && toposortPage.timings.firstPrompt !== null")
        note = wait_note(page, "new version")
        # (the page hears of the new version as it starts, before it clears the old cache)
        end = time.monotonic() + 10
        want = sorted(["toposort %s %s" % (origin, newer)] + others)
        while True:
            caches = cache_contents(page)
            if sorted(caches) == want or time.monotonic() > end:
                break
            time.sleep(0.1)
        checks.check(sorted(caches) == want,
                     "a new version: its cache replaces the old one, the caches of another copy "
                     "of the site on the same host and of another site kept, and the page says: "
                     + note, "caches: %r" % list(caches))
        page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all(arguments[0].map(name => caches.delete(name))).then(done, done);""",
                                         others)

        # No network: the host answers nothing, and Chromium is told it is offline.
        server.unreachable = True
        asked = len(server.requests)
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        driver.refresh()
        page.wait_for("window.toposortPage && toposortPage.timings.firstPrompt !== null")
        page.idle()
        online_flag, state = page.js("return navigator.onLine;"), page.state()
        checks.check(online_flag is False and state == "waiting",
                     "offline, reloaded (navigator.onLine %s): the page opens and the program "
                     "waits for its first line" % online_flag, "state %r" % state)
        type_worked_example(page)
        pane, (nodes, edges) = page.pane(), page.picture()
        count = int(lines[0])
        pairs = [tuple(int(x) for x in l.split()) for l in lines[1:-1]]
        expected = sorted("%d->%d" % e for e in stored_edges(count, pairs))
        checks.check(pane == online[0] and pane.rstrip("\n").endswith(printed_order()),
                     "offline: the worked example typed, its order printed as online and as "
                     "docs/learn.md shows it: " + pane.rstrip("\n").split("\n")[-1],
                     differs(online[0], pane) or "the pane ends: %r" % pane[-80:])
        checks.check(sorted(nodes, key=int) == [str(i) for i in range(count)]
                     and sorted(t for t, _ in edges) == expected and [nodes, edges] == online[1],
                     "offline: its picture drawn by Graphviz from the cache, %d vertices and %d "
                     "edges, as online" % (len(nodes), len(edges)),
                     "offline %r\nonline %r" % ((nodes, edges), online[1]))
        # The browser's own look for a new worker goes on, and gets no answer.
        asked = [r for r in server.requests[asked:] if r != "/sw.js"]
        checks.check(not asked, "offline: no request of the page reached the host (only the "
                     "browser's look for a newer sw.js)", "requests: %r" % asked)
    finally:
        driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
            "offline": False, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1})
        server.shutdown()
        server.server_close()
        shutil.rmtree(os.path.dirname(folder), ignore_errors=True)
