"""The page while a large picture is laid out: a line typed is answered."""

import random
import subprocess
import time

from web_checks.common import Keys
from web_checks.timings import paste


def random_pairs_session(vertices, pairs, seed, end=True):
    r = random.Random("%d/%d/%d" % (vertices, pairs, seed))
    lines = [str(vertices)] + ["%d %d" % (r.randrange(vertices), r.randrange(vertices))
                               for _ in range(pairs)] + (["-1 -1"] if end else [])
    return "\n".join(lines) + "\n"


def start_paste(page, text):
    """`text` pasted into the line, not waiting for the page to show it."""
    page.js("""const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        document.getElementById('line').dispatchEvent(new ClipboardEvent('paste',
            {clipboardData: data, bubbles: true, cancelable: true}));""", text)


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
    start_paste(page, random_pairs_session(200, 600, 1, end=False))
    page.wait_for("toposortPage.paneText()"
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


def big_output_checks(page, checks, native):
    """A link whose session writes some hundred megabytes (a count of 3,000,000 and one pair):
    replayed at about the program's own speed, the pane drawing only what is in sight wherever
    it is scrolled, the whole of it still copied; and the first prompt after a count of
    10,000,000 typed within a second."""
    count = 3000000
    lines = "%d\n0 1\n-1 -1\n" % count
    page.open()
    alone = page.driver.execute_async_script(
        "toposortPage.runAlone(arguments[0]).then(arguments[arguments.length - 1]);",
        list(lines.encode()))
    started = time.monotonic()
    page.driver.get(page.url + "#in=%d.0_1.-1_-1.&end" % count)
    page.wait_for("window.toposortPage && document.getElementById('terminal').dataset.state"
                  " === 'ended'", timeout=300)
    page.idle()
    replay = (time.monotonic() - started) * 1000
    expected = subprocess.run([native], input=lines.encode(), stdout=subprocess.PIPE,
                              check=True).stdout.decode() if native else None
    whole = page.pane()
    drawn_end = page.js("return document.getElementById('terminal').textContent.length;")
    page.js("const t = document.getElementById('terminal'); t.scrollTop = t.scrollHeight / 2;")
    page.js("return new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)));")
    middle = page.js("return document.getElementById('terminal').textContent;")
    at = whole.find(middle[-2000:]) if middle else -1
    checks.check(whole == expected and drawn_end < 300000 and 0.2 < at / len(whole) < 0.8
                 and replay < 4 * alone + 3000,
                 "a link of %d vertices: replayed in %.0f ms (the program alone: %.0f ms), %d "
                 "characters in the pane, %d of them drawn at its end; scrolled to its middle, "
                 "what is drawn is the text there (at %.2f of it)"
                 % (count, replay, alone, len(whole), drawn_end,
                    at / len(whole) if whole else -1),
                 "" if whole == expected else "the pane is not the native program's output "
                 "(%d characters, not %d)" % (len(whole), len(expected or "")))
    copied = page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        navigator.clipboard.writeText = text => { done(text.length); return Promise.resolve(); };
        const button = document.getElementById('copy-pane');
        if (!button) done(null); else button.click();""")
    typed = len("".join(page.typed()))
    checks.check(copied == len(whole) + typed,
                 "Copy the pane copies all of it: %r characters" % copied)
    page.open()
    page.type_line("10000000")
    answer = page.js("return toposortPage.timings.answers.slice(-1)[0];")
    prompt = "Enter 2 vertex IDs" in page.pane()
    checks.check(prompt and answer < 1000, "a count of 10,000,000 typed: the first prompt "
                 "after it in %.0f ms" % answer)


ENTRY_PICTURE = """
    const svg = document.querySelector('#graph svg');
    return [document.getElementById('graph-note').textContent,
            svg ? svg.querySelectorAll('g.node').length : 0,
            svg ? Array.from(svg.querySelectorAll('g.edge title'), t => t.textContent) : [],
            toposortPage.layingOut(), toposortPage.timings.draws.length];"""


def entry_picture_checks(page, checks):
    """A session of 300 vertices pasted on a fresh page, then two lines typed while its picture
    is laid out: what the note says of the picture is true at each moment (laid out, given up
    with its word, or older than the latest line with a word), and only the newest line's
    picture is laid out after them."""
    page.open()
    untrue = []

    def look(what):
        note, nodes, edges, busy, draws = page.js(ENTRY_PICTURE)
        if note.startswith("The graph as entered so far") and nodes != 300:
            untrue.append("%s: %r with %d vertices drawn" % (what, note, nodes))
        if note.startswith("The graph is drawn here once"):
            untrue.append("%s: %r" % (what, note))
        return note, edges, busy, draws

    start_paste(page, random_pairs_session(300, 600, 2, end=False))
    page.wait_for("(toposortPage.paneText ? toposortPage.paneText() : document.getElementById("
                  "'terminal').textContent).split('Adjacencies: All Vertices').length - 1 === 600",
                  timeout=60)
    page.wait_for("toposortPage.layingOut()", timeout=20)
    look("while the pasted session is laid out")
    _, _, _, draws = look("then")
    for line in ("1 2", "2 3"):
        page.element("line").send_keys(line + Keys.ENTER)
        time.sleep(0.2)
        look("after %r" % line)
    page.idle()
    note, edges, _, after = look("at the end")
    drawn_last = "2->3" in edges or "too big" in note
    checks.check(not untrue and drawn_last and after - draws <= 1,
                 "300 vertices pasted, two lines typed during its layout: the note true at each "
                 "moment (%r at the end), %d picture laid out after them, the newest"
                 % (note[:60], after - draws), "; ".join(untrue))
