"""Examples, links, edges by pointer and downloads."""

import os
import shutil
import tempfile
import time

from web_checks.common import Keys, differs, set_order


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
        typed = page.typed()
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
            fragment = ("sum=" + page.js("return toposortPage.linkCheckOf(arguments[0]);",
                                         fragment) + "&" + fragment)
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
        return page.typed()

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
