"""Layout and accessibility: by keyboard alone, the layout at two widths, every control by
keyboard, and axe-core in each state."""

from web_checks.common import (
    THREE_CYCLES, Keys, axe_violations, learn_example, random_graph, session)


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
                 and caption and caption[0].startswith("Vertices top to bottom") and caption[1],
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
    # 15 vertices fit their box whole at their readable size, with no hint; 40 can be zoomed
    # and panned, with a hint that says so.
    session(page, graph_session(15, ["0 14", "3 9"]))
    hint_15 = page.js("const h = document.getElementById('graph-hint');"
                      "return !!h && !h.hidden && h.textContent;")
    fits = page.js("const g = document.getElementById('graph');"
                   "return g.scrollWidth <= g.clientWidth && g.scrollHeight <= g.clientHeight;")
    session(page, graph_session(40))
    pannable = page.js("const g = document.getElementById('graph');"
                       "return g.scrollWidth > g.clientWidth || g.scrollHeight > g.clientHeight;")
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
    checks.check(fits and not hint_15 and pannable and hint and zoomed > before > smaller
                 and width <= 390,
                 "390 px: 15 vertices whole in their box, with no hint to pan; 40 are panned "
                 "in their box, a visible hint says so, and the zoom buttons zoom "
                 "(page width %r)" % width,
                 "15 fit %r (hint %r); 40 pannable %r, hint %r, widths %r %r %r"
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
        result = axe_violations(page, source)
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


# At ten steps spread over the walk, Next scrolled into view as a learner scrolls to press it:
# whether the current vertex or edge is then on the screen and in the picture's box.
STEP_IN_SIGHT = """
    const box = document.getElementById('graph');
    const total = toposortPage.walkSteps().length;
    const seen = [];
    for (let k = 1; k <= 10; k++) {
      toposortPage.walkTo(Math.round(k * total / 10));
      document.getElementById('walk-next').scrollIntoView({block: 'nearest'});
      const g = box.querySelector('svg .walk-current');
      if (!g) { seen.push(false); continue; }
      const r = g.getBoundingClientRect(), v = box.getBoundingClientRect();
      const x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
      const n = document.getElementById('walk-next').getBoundingClientRect();
      seen.push(x >= Math.max(0, v.left) && x <= Math.min(innerWidth, v.left + box.clientWidth)
                && y >= Math.max(0, v.top) && y <= Math.min(innerHeight, v.top + box.clientHeight)
                && n.top >= -1 && n.bottom <= innerHeight + 1);
    }
    return [seen.filter(s => s).length, Math.round(box.getBoundingClientRect().height)];"""

# Every vertex of the picture wholly inside the box's visible part: [vertices, outside].
WHOLE_IN_BOX = """
    const box = document.getElementById('graph'), v = box.getBoundingClientRect();
    const nodes = Array.from(box.querySelectorAll('svg g.node'))
        .filter(g => /^\\d+$/.test(g.querySelector('title').textContent));
    const out = nodes.filter(g => { const r = g.getBoundingClientRect();
        return r.left < v.left - 1 || r.right > v.left + box.clientWidth + 1
            || r.top < v.top - 1 || r.bottom > v.top + box.clientHeight + 1; })
        .map(g => g.querySelector('title').textContent);
    return [nodes.length, out, Math.round(box.querySelector('svg').getBoundingClientRect().width),
            box.clientWidth];"""


def picture_box_checks(page, checks):
    """At both widths the picture's box no taller than a screen with Next under it, so that at
    every step of a walk of 30, 100 or 300 vertices the current vertex or edge and Next are on
    one screen; at a phone's width the worked example at its end, and a graph of 15 vertices,
    whole in the box with labels of 12 px or more."""
    for width, height in ((1280, 800), (390, 844)):
        page.viewport(width, height)
        page.open()
        for n in (30, 100, 300) if width == 1280 else (100,):
            session(page, random_graph(n, n, 2 * n), explain=True)
            seen, box = page.js(STEP_IN_SIGHT)
            checks.check(seen == 10, "%d px, %d vertices: with Next in view the current step on "
                         "the screen at %d of 10 steps (the picture's box %d px high)"
                         % (width, n, seen, box))
    page.viewport(390, 844)
    lines, _ = learn_example()
    for name, text in (("the worked example at its end", "\n".join(lines) + "\n"),
                       ("15 vertices at their walk's end", graph_session(15, ("0 7", "3 12")))):
        session(page, text, explain=True)
        page.js("toposortPage.walkTo(Infinity);")
        count, out, drawn, room = page.js(WHOLE_IN_BOX)
        smallest = page.js(TEXT_SIZES)[0][0]
        checks.check(count and not out and smallest >= 12,
                     "390 px, %s: all %d vertices in the picture's box (the picture %d px wide in "
                     "%d), labels of %.1f px or more" % (name, count, drawn, room, smallest),
                     "out of sight: %r" % out)
    page.viewport(1280, 800)


# The controls on the screen smaller than 24 by 24 px, a link inside a sentence excepted.
SMALL_TARGETS = """
    const small = [];
    for (const e of document.querySelectorAll('button, input, select, textarea, summary, a')) {
      const r = e.getBoundingClientRect();
      if (!r.width || !r.height || getComputedStyle(e).visibility === 'hidden') continue;
      if (e.tagName === 'A' && getComputedStyle(e).display === 'inline') continue;
      if (r.width < 23.5 || r.height < 23.5) {
        small.push((e.id || e.tagName.toLowerCase() + (e.type ? '[' + e.type + ']' : ''))
                   + ' ' + Math.round(r.width) + 'x' + Math.round(r.height));
      }
    }
    return small;"""


def target_size_checks(page, checks):
    """At both widths, opened and stepping the worked example while practising: every control
    at least 24 by 24 px."""
    lines, _ = learn_example()
    for width, height in ((1280, 800), (390, 844)):
        page.viewport(width, height)
        page.open()
        small = page.js(SMALL_TARGETS)
        session(page, "\n".join(lines) + "\n", explain=True)
        page.set_checkbox("practise", True)
        small += page.js(SMALL_TARGETS)
        page.set_checkbox("practise", False)
        checks.check(not small, "%d px: every control on the screen at least 24x24 px, opened and "
                     "practising the worked example" % width, ", ".join(sorted(set(small))))
    page.viewport(1280, 800)


# Where the pane's text `arguments[0]` last stands, if drawn: its box on the screen.
PANE_TEXT_BOX = """
    const t = document.getElementById('terminal');
    const walker = document.createTreeWalker(t, NodeFilter.SHOW_TEXT);
    let found = null;
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const at = n.textContent.lastIndexOf(arguments[0]);
      if (at >= 0) { found = [n, at]; }
    }
    if (!found) return null;
    const range = document.createRange();
    range.setStart(found[0], found[1]); range.setEnd(found[0], found[1] + arguments[0].length);
    const r = range.getBoundingClientRect(), v = t.getBoundingClientRect();
    return [r.left, r.top, r.right, r.bottom, v.top, v.bottom];"""


def typing_screen_checks(page, checks):
    """At 390x844: the page's main parts reached by a menu at its top; while the worked
    example is typed, the line, the pane's latest lists and the picture on one screen."""
    page.viewport(390, 844)
    page.open()
    menu = page.js("""return Array.from(document.querySelectorAll('nav a'), a => {
        const r = a.getBoundingClientRect(), h = a.getAttribute('href');
        return [a.textContent, r.bottom, h.startsWith('#') ? !!document.querySelector(h) : true];
        });""")
    names = [m[0] for m in menu]
    checks.check(menu and all(bottom < 300 and there for _, bottom, there in menu)
                 and any("Exercise" in n for n in names) and any("Example" in n for n in names),
                 "390 px: a menu at the top of the page to its main parts: %s" % ", ".join(names))
    lines, _ = learn_example()
    unseen = []
    for line in lines[:6]:
        page.type_line(line)
        form, graph = box_of(page, "#line"), box_of(page, "#graph")
        listing = page.js(PANE_TEXT_BOX, "6->")
        if line != lines[0]:
            if not (form and 0 <= form[1] and form[3] <= 844 and graph[1] < 844 - 150
                    and listing and listing[1] >= max(0, listing[4]) - 1
                    and listing[3] <= min(844, listing[5]) + 1):
                unseen.append("after %r: line %r, picture's top %r, the last list %r"
                              % (line, form, graph and graph[1], listing))
    checks.check(not unseen, "390x844, typing the worked example: the line, the pane's latest "
                 "lists and the picture on one screen after each pair", "\n".join(unseen))
    page.viewport(1280, 800)


# Each vertex's name: [id, the name's box, its vertex's outer ellipse's box], and the boxes of
# all the vertices.
NAME_BOXES = """
    const box = r => [r.left, r.top, r.right, r.bottom];
    const nodes = Array.from(document.querySelectorAll('#graph svg g.node'))
        .filter(g => /^\\d+$/.test(g.querySelector('title').textContent));
    const shape = g => { const e = g.querySelectorAll('ellipse:not(.current-ring)');
        return box(e[e.length - 1].getBoundingClientRect()); };
    return [nodes.filter(g => g.querySelector('text.vertex-name')).map(g => [
                g.querySelector('title').textContent,
                box(g.querySelector('text.vertex-name').getBoundingClientRect()), shape(g)]),
            nodes.map(g => [g.querySelector('title').textContent, shape(g)])];"""


def overlap(a, b):
    return a[0] < b[2] - 0.5 and b[0] < a[2] - 0.5 and a[1] < b[3] - 0.5 and b[1] < a[3] - 0.5


def course_names_checks(page, checks):
    """The example of course prerequisites at both widths, as entered and ordered: each name
    inside its own vertex, over no other vertex, and no two names touching."""
    for width, height in ((1280, 800), (390, 844)):
        page.viewport(width, height)
        page.open()
        page.js("const s = document.getElementById('example');"
                "s.selectedIndex = Array.from(s.options).findIndex(o => /Course/.test(o.text));"
                "s.dispatchEvent(new Event('change'));")
        page.element("example-type").click()
        page.idle()
        named, shapes = page.js(NAME_BOXES)
        wrong = []
        for vertex, name, own in named:
            if not inside(name, own):
                wrong.append("%s's name outside its vertex" % vertex)
            wrong += ["%s's name over vertex %s" % (vertex, other) for other, shape in shapes
                      if other != vertex and overlap(name, shape)]
            wrong += ["the names of %s and %s touch" % (vertex, other) for other, box, _ in named
                      if other > vertex and overlap(name, box)]
        checks.check(len(named) == 10 and not wrong,
                     "%d px, course prerequisites: %d names, each inside its own vertex, none "
                     "over another vertex or name" % (width, len(named)), "; ".join(wrong))
    page.viewport(1280, 800)
