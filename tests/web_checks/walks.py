"""The step-throughs: the worked example of docs/learn.md, the depth-first search's walk against
--explain, and Kahn's against --kahn."""

import os
import random
import re
import time

from web_checks.common import (
    ALL_CLASSES, KAHN_CYCLE, STARTS, Keys, differs, learn_example, session)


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
    explained = [l.strip() for l in pane.split(STARTS["search"], 1)[1].split("\n")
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
    for line in pane.split(STARTS["search"], 1)[1].split("\n"):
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


def kahn_steps(pane):
    """The steps of the --kahn block in the pane, as tuples, and the lines after its steps: the
    in-degrees and the queue at the start one step, ("start", (degrees, queue), its lines)."""
    block = pane.split("\n" + STARTS["kahn"], 1)[1].split("\n")[1:]
    steps, rest = [], []
    start = [{}, [], []]
    for line in block:
        m = re.match(r"^in-degree of (\d+): (\d+)$", line)
        if m:
            start[0][m.group(1)] = m.group(2)
            start[2].append(line)
            continue
        m = re.match(r"^queue at the start: ((?:\d+, )*)$", line)
        if m:
            start[1] = m.group(1).split(", ")[:-1]
            start[2].append(line.strip())
            steps.append(("start", (start[0], start[1]), "\n".join(start[2])))
            continue
        m = (re.match(r"^(take) (\d+)$", line)
             or re.match(r"^  (\d+) -> (\d+): in-degree of \2 \d+ -> (\d+)(, \2 joins the "
                         r"queue)?$", line)
             or re.match(r"^(Every vertex was taken): ", line)
             or re.match(r"^(Left over), never at in-degree 0: ((?:\d+, )*)$", line))
        if not m:
            rest.append(line)
        elif m.group(1) == "Left over":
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
        if kind == "start":
            degrees.update((v, "in=" + d) for v, d in what[0].items())
            queue, lit = list(what[1]), "start"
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
    ending = [l for l in rest if l.startswith((STARTS["cycleAmong"], STARTS["noOrder"]))]
    last = steps[-1][2].strip() + ("\n" + "\n".join(ending) if ending else "")
    # The in-degrees and the queue at the start are one step: the second press is a take.
    if not shown or len(shown) < 2 or not shown[1].startswith("take "):
        wrong.append("the first steps %r: the second not the first take" % (shown or [])[:3])
    checks.check(steps and not wrong and not not_front and states[-1]["order"] == order
                 and states[-1]["text"] == last,
                 "%s, Kahn's step-through: the in-degrees and the queue at the start one step, "
                 "the second the first take; the in-degrees, the queue, the order so far, the "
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
                 and chosen[:3] == [True, "walk-algorithm-kahn", 0]
                 and chosen[3].startswith("in-degree of 0: 0\n")
                 and chosen[4] == "Kahn's algorithm in pseudo-code" and chosen[5],
                 "the step-through's choice Depth-first | Kahn, a group of radio buttons; the "
                 "arrow key chooses Kahn at its step 0 (practice, of the depth-first search, "
                 "out of the way)", "choice %r; after the arrow %r" % (choice, chosen))
    kinds = kahn_walk_checks(page, checks, "the worked example", example)
    kinds |= kahn_walk_checks(page, checks, "a cycle", KAHN_CYCLE)
    lines_of = page.js("""return Array.from(document.querySelectorAll('#pseudo [data-step]'),
                                            e => e.dataset.step);""")
    checks.check(kinds == set(lines_of) and len(kinds) == 6,
                 "Kahn's pseudo-code has a line for each kind of step, lit at its steps: "
                 + ", ".join(sorted(kinds)), "lit %r; lines %r" % (kinds, lines_of))
    # On a larger graph the first step's text says its many in-degrees in a few lines; the list
    # of steps has them all.
    session(page, "30\n0 1\n-1 -1\n")
    page.js("document.getElementById('walk-algorithm-kahn').click();")
    page.idle()
    page.element("walk-next").click()
    page.idle()
    said = page.js("return document.getElementById('walk-line').textContent;").split("\n")
    listed = page.js("return toposortPage.walkSteps()[0];").split("\n")
    checks.check(len(said) <= 14 and said[:12] == listed[:12] and said[-1] == listed[-1]
                 and "18 more in-degrees" in said[12] and len(listed) == 31,
                 "30 vertices: Kahn's first step says 12 in-degrees, how many more, and the "
                 "queue (%d lines); the list of steps has all 31" % len(said),
                 "%r\n%r" % (said, listed[:3]))
    # Back to the depth-first search: its own walk and pseudo-code again.
    session(page, example)
    page.element("walk-algorithm-kahn").send_keys(Keys.ARROW_LEFT)
    page.idle()
    back = page.js("""return [toposortPage.walkSteps(),
        document.getElementById('pseudo').getAttribute('aria-label'),
        document.getElementById('practise').parentElement.hidden];""")
    checks.check(back == [depth_first, "The search in pseudo-code", False],
                 "Depth-first chosen again: its walk and its pseudo-code", repr(back)[:300])
