"""The page while a large picture is laid out: a line typed is answered."""

import random
import time

from web_checks.common import Keys
from web_checks.timings import paste


def random_pairs_session(vertices, pairs, seed, end=True):
    r = random.Random("%d/%d/%d" % (vertices, pairs, seed))
    lines = [str(vertices)] + ["%d %d" % (r.randrange(vertices), r.randrange(vertices))
                               for _ in range(pairs)] + (["-1 -1"] if end else [])
    return "\n".join(lines) + "\n"


def freeze_checks(page, checks):
    """A graph of 200 vertices and 600 random pairs pasted, and a line typed while its picture
    is laid out: answered within 250 ms, the layout still under way, and the page's own thread
    never held up for 250 ms meanwhile (a beat every 10 ms: the longest time between two, since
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
    # Both are about 10 ms here, and a layout on the page's own thread holds it up for seconds;
    # a machine busy with other work may pause a thread for tens of milliseconds now and then.
    bound = 250
    checks.check(answer is not None and answer < bound and held < bound and still,
                 "a line typed while the picture of 200 vertices and 600 pairs is laid out: "
                 "answered in %s, the page's thread held up for at most %.0f ms (both under %d "
                 "ms), the layout %s"
                 % ("no time within 30 s" if answer is None else "%.1f ms" % answer, held, bound,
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
