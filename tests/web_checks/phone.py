"""A 30-vertex walk at a phone's width."""

import os
import time

from web_checks.common import Keys, learn_example, random_graph, session
from web_checks.layout import TEXT_SIZES, box_of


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


def editor_input_checks(page, checks):
    """The editor takes the keys it announces once opened by keyboard; at a phone's width a
    one-finger swipe on its ground scrolls the page, one that starts on a vertex doesn't."""
    page.viewport(1280, 800)
    page.open()
    toggle = page.element("edit-toggle")
    page.js("arguments[0].focus();", toggle)
    toggle.send_keys(Keys.ENTER)
    page.driver.switch_to.active_element.send_keys("n")
    added = len(page.js("return toposortPage.drawn().vertices;"))
    status = page.js("return document.getElementById('editor-status').textContent;")
    checks.check(added == 1, "Enter on 'Draw the graph', then N as its status says: a vertex "
                 "added (%d)" % added, "status: %r" % status)
    page.viewport(390, 844)
    page.open()
    page.element("edit-toggle").click()
    for _ in range(2):
        page.js("document.getElementById('editor-add').click();")
    page.idle()
    page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                {"enabled": True, "maxTouchPoints": 1})

    def swipe(x, y):
        page.js("window.scrollTo(0, document.getElementById('editor-canvas')"
                ".getBoundingClientRect().top + scrollY - 200);")
        before = page.js("return scrollY;")
        touch = lambda kind, points: page.driver.execute_cdp_cmd(  # noqa: E731
            "Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})
        touch("touchStart", [{"x": x, "y": y}])
        for k in range(1, 11):
            touch("touchMove", [{"x": x, "y": y - 15 * k}])
        touch("touchEnd", [])
        # Until the page stands still: a touch while it still scrolls can't stop the scroll.
        moved, last = None, None
        while moved != last or last is None:
            last = moved
            time.sleep(0.3)
            moved = page.js("return scrollY;")
        return moved - before

    page.js("window.scrollTo(0, document.getElementById('editor-canvas')"
            ".getBoundingClientRect().top + scrollY - 200);")
    ground = page.js("""const r = document.getElementById('editor-canvas').getBoundingClientRect();
        return [r.right - 10, r.bottom - 10];""")
    vertex = page.js("""const r = document.querySelector('#editor-svg .editor-vertex')
        .getBoundingClientRect(); return [(r.left + r.right) / 2, (r.top + r.bottom) / 2];""")
    on_vertex = swipe(*vertex)
    on_ground = swipe(*ground)
    page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
    checks.check(on_ground > 50 and on_vertex < 5,
                 "390 px: a one-finger swipe on the editor's ground scrolls the page (%.0f px), "
                 "one that starts on a vertex doesn't (%.0f px)" % (on_ground, on_vertex))
    page.element("edit-toggle").click()
    page.viewport(1280, 800)
