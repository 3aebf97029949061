"""The rest: focus, cut links, the SVG as drawn, Kahn's end, the guide."""

import os
import re
import time

from web_checks.common import ALL_CLASSES, KAHN_CYCLE, Keys, learn_example, session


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
        return ("sum=" + page.js("return toposortPage.linkCheckOf(arguments[0]);", text) + "&"
                + text)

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
