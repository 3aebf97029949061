"""The graph drawn by hand: the worked example's graph drawn by pointer and by keyboard, with
undo and redo, run as the typed session is; a deletion's renumbering; a list's order; vertices'
names in the picture, the step-through and the link, shown as text; axe-core while drawing."""

import os

from web_checks.common import Keys, axe_violations, differs

try:
    from selenium.webdriver.common.action_chains import ActionChains
except ImportError:
    ActionChains = None

# The worked example's graph: its pairs as typed, less the pair typed twice and the one out of
# range, which a drawing can't hold.
EXAMPLE = ["7", "0 1", "0 3", "1 2", "3 2", "4 3", "4 5", "5 6", "-1 -1"]
PLACES = [(60, 80), (180, 40), (300, 80), (180, 160), (60, 260), (180, 280), (300, 260)]


def whole_pane(page):
    return page.pane(without=())


def typed_lines(page):
    return page.typed()


def typed_pane(page, lines):
    """The pane and the echoed lines of `lines` typed into the line, one at a time."""
    page.open()
    for line in lines:
        page.type_line(line)
    return whole_pane(page), typed_lines(page)


def drawn(page):
    return page.js("return toposortPage.drawn();")


def status(page):
    return page.js("return document.getElementById('editor-status').textContent;")


def open_editor(page):
    page.open()
    page.element("edit-toggle").click()
    page.idle()


def at(page, chain, x, y):
    """The pointer to the drawing's point (x, y)."""
    svg = page.element("editor-svg")
    size = svg.size
    return chain.move_to_element_with_offset(svg, int(x - size["width"] / 2),
                                             int(y - size["height"] / 2))


def at_vertex(page, chain, i):
    v = drawn(page)["vertices"][i]
    return at(page, chain, v["x"], v["y"])


def vertex(page, i):
    return page.driver.find_element("css selector", "#editor-svg [data-vertex='%d']" % i)


def keys(page, *pressed):
    """Keys pressed where the focus is."""
    ActionChains(page.driver).send_keys(*pressed).perform()


def ctrl(page, key, shift=False):
    chain = ActionChains(page.driver).key_down(Keys.CONTROL)
    if shift:
        chain.key_down(Keys.SHIFT)
    chain.send_keys(key)
    if shift:
        chain.key_up(Keys.SHIFT)
    chain.key_up(Keys.CONTROL).perform()
    page.idle()


def by_pointer(page, checks):
    """Vertices by clicks on the ground, edges by drags and by two clicks, an undo and a redo
    by keys, a vertex moved (and that undone and redone): the session is the example's."""
    open_editor(page)
    chain = ActionChains(page.driver)
    for x, y in PLACES:
        at(page, chain, x, y).click()
    chain.perform()
    page.idle()

    def drag(u, v):
        chain = ActionChains(page.driver)
        at_vertex(page, chain, u).click_and_hold()
        at_vertex(page, chain, v).release().perform()
        page.idle()

    def clicks(u, v):
        chain = ActionChains(page.driver)
        at_vertex(page, chain, u).click()
        chain.perform()
        chosen = page.js("return document.querySelector('#editor-svg .chosen')"
                         "?.getAttribute('aria-pressed');")
        chain = ActionChains(page.driver)
        at_vertex(page, chain, v).click().perform()
        page.idle()
        return chosen

    problems = []
    drag(0, 1)
    if clicks(0, 3) != "true":
        problems.append("the first vertex of two clicks not marked as chosen")
    drag(1, 2)
    ctrl(page, "z")
    undone = (drawn(page)["edges"], status(page))
    ctrl(page, "z", shift=True)
    redone = drawn(page)["edges"]
    if undone[0] != [[0, 1], [0, 3]] or "Undone: edge 1 -> 2 added" not in undone[1]:
        problems.append("Ctrl-Z: %r" % (undone,))
    if redone != [[0, 1], [0, 3], [1, 2]]:
        problems.append("Ctrl-Shift-Z: %r" % redone)
    clicks(3, 2)
    drag(4, 3)
    clicks(4, 5)
    drag(5, 6)
    # A vertex moved with the pointer changes the drawing, not the session.
    session_before = page.js("return toposortPage.inputLength();")
    page.element("editor-move").click()
    chain = ActionChains(page.driver)
    at_vertex(page, chain, 6).click_and_hold()
    at(page, chain, 340, 320).release().perform()
    page.idle()
    moved = drawn(page)["vertices"][6]
    ctrl(page, "z")
    back = drawn(page)["vertices"][6]
    ctrl(page, "y")
    again = drawn(page)["vertices"][6]
    if ((moved["x"], moved["y"]) != (340, 320) or (back["x"], back["y"]) != PLACES[6]
            or again != moved or page.js("return toposortPage.inputLength();")
            != session_before):
        problems.append("moved to %r, undone to %r, redone to %r" % (moved, back, again))
    pane, typed = whole_pane(page), typed_lines(page)
    want, want_typed = typed_pane(page, EXAMPLE)
    if pane != want or typed != want_typed:
        problems.append(differs(want, pane))
    checks.check(not problems, "the worked example's graph drawn by pointer (drags, two clicks, "
                 "Ctrl-Z, Ctrl-Shift-Z, a move undone and redone by Ctrl-Z and Ctrl-Y): the pane "
                 "is the typed session's, byte for byte", "\n".join(problems))


def by_keyboard(page, checks):
    """The same graph with the keys alone: N, Enter on a vertex and then on another, an arrow
    key's move, Delete, and Ctrl-Z and Ctrl-Y."""
    page.open()
    page.element("edit-toggle").send_keys(Keys.ENTER)
    page.element("editor-add").send_keys(Keys.ENTER)
    keys(page, *("n" * 6))
    page.idle()
    problems = []
    focused = page.js("return document.activeElement.dataset.vertex;")
    if focused != "6":
        problems.append("after N the new vertex isn't focused: %r" % focused)

    def pair(u, v):
        vertex(page, u).send_keys(Keys.ENTER)
        vertex(page, v).send_keys(Keys.ENTER)
        page.idle()

    for line in EXAMPLE[1:4]:
        pair(*map(int, line.split()))
    # Vertex 3 deleted by its key, then brought back, and its edge 3 -> 2 drawn after.
    vertex(page, 3).send_keys(Keys.DELETE)
    page.idle()
    deleted = drawn(page)
    ctrl(page, "z")
    restored = drawn(page)
    if len(deleted["vertices"]) != 6 or deleted["edges"] != [[0, 1], [1, 2]] or \
            len(restored["vertices"]) != 7 or restored["edges"] != [[0, 1], [0, 3], [1, 2]]:
        problems.append("Delete then Ctrl-Z: %r, then %r" % (deleted["edges"],
                                                              restored["edges"]))
    ctrl(page, "y")
    ctrl(page, "z")
    x = drawn(page)["vertices"][2]["x"]
    vertex(page, 2).send_keys(Keys.ARROW_RIGHT)
    if drawn(page)["vertices"][2]["x"] != x + 10:
        problems.append("ArrowRight didn't move vertex 2 by 10")
    for line in EXAMPLE[4:-1]:
        pair(*map(int, line.split()))
    pane, typed = whole_pane(page), typed_lines(page)
    want, want_typed = typed_pane(page, EXAMPLE)
    if pane != want or typed != want_typed:
        problems.append(differs(want, pane))
    checks.check(not problems, "the worked example's graph drawn by keyboard (N, Enter twice a "
                 "pair, an arrow, Delete, Ctrl-Z, Ctrl-Y): the pane is the typed session's, "
                 "byte for byte", "\n".join(problems))


def redo_checks(page, checks):
    """A change after an undo ends what can be redone: Redo would bring back a drawing the
    learner has left."""
    draw_by_keys(page, 3, [(0, 1), (1, 2)])
    ctrl(page, "z")
    vertex(page, 0).send_keys(Keys.ENTER)
    vertex(page, 2).send_keys(Keys.ENTER)
    page.idle()
    offered = page.js("return !document.getElementById('editor-redo').disabled;")
    ctrl(page, "y")
    edges, said = drawn(page)["edges"], status(page)
    checks.check(not offered and edges == [[0, 1], [0, 2]] and "Nothing to redo" in said,
                 "an edge undone, then another drawn: Redo no longer offered, and Ctrl-Y "
                 "brings nothing back", "Redo offered %r; after Ctrl-Y %r, %r"
                 % (offered, edges, said))


def draw_by_keys(page, count, pairs):
    open_editor(page)
    page.element("editor-add").send_keys(Keys.ENTER)
    keys(page, *("n" * (count - 1)))
    for u, v in pairs:
        vertex(page, u).send_keys(Keys.ENTER)
        vertex(page, v).send_keys(Keys.ENTER)
    page.idle()


def deletion_checks(page, checks):
    """A deleted vertex's edges go, the ids above it move down, names with them, and the status
    says so; the session run is the renumbered graph's."""
    cases = [
        (1, "Vertex 1 deleted, and its 2 edges; vertices 2 to 3 are now 1 to 2.",
         ["3", "1 2", "2 0", "-1 -1"]),
        (2, "Vertex 2 deleted, and its 2 edges; vertex 3 is now vertex 2.",
         ["3", "0 1", "2 0", "-1 -1"]),
        (3, "Vertex 3 deleted, and its 2 edges; no other id changes.",
         ["3", "0 1", "1 2", "-1 -1"]),
    ]
    for k, words, lines in cases:
        draw_by_keys(page, 4, [(0, 1), (1, 2), (2, 3), (3, 0)])
        name = page.driver.find_element("css selector", "#editor-lists [data-key='name:3']")
        name.send_keys("Last" + Keys.TAB)
        vertex(page, k).send_keys(Keys.DELETE)
        page.idle()
        said = status(page)
        names = [v["name"] for v in drawn(page)["vertices"]]
        pane = whole_pane(page)
        want, _ = typed_pane(page, lines)
        want_names = ["", "", "Last"] if k != 3 else ["", "", ""]
        checks.check(said == words and pane == want and names == want_names,
                     "vertex %d of 4 deleted: %r, names %r, and the pane of %s typed"
                     % (k, said, names, " / ".join(lines)),
                     "said %r, names %r\n%s" % (said, names, differs(want, pane)))


def list_order_checks(page, checks):
    """An edge moved later in its list: the pairs go in that order, and the search follows it."""
    draw_by_keys(page, 3, [(0, 1), (0, 2)])
    before = page.pane().rsplit("\n", 1)[-1]
    page.driver.find_element("css selector", "#editor-lists [data-key='down:0>1']").click()
    page.idle()
    after = page.pane().rsplit("\n", 1)[-1]
    session = page.js("return toposortPage.drawnSession();")
    checks.check(before == "0, 2, 1, " and after == "0, 1, 2, " and
                 session == "3\n0 2\n0 1\n-1 -1\n" and "0's list is now 2, 1." in status(page),
                 "0 -> 1 moved later in 0's list: the pairs 0 2, 0 1, and the order %r, before "
                 "it %r" % (after, before), "session %r, status %r" % (session, status(page)))


def import_checks(page, checks):
    """The editor opened on a typed session draws its graph: the pairs the program took, in
    their order, less the lines it refused; opened and closed, the session is left as it was."""
    page.open()
    page.element("example-type").click()  # the worked example, with a repeated pair and one
    page.idle()                           # out of range
    pane = whole_pane(page)
    page.element("edit-toggle").click()
    drawn_session, said = page.js("return toposortPage.drawnSession();"), status(page)
    page.element("edit-toggle").click()
    page.idle()
    checks.check(drawn_session == "".join(l + "\n" for l in EXAMPLE) and "left out" in said and
                 whole_pane(page) == pane,
                 "the editor opened on the worked example typed: its graph drawn, the refused "
                 "lines left out, and said so: %r" % said, "drawn %r" % drawn_session)


NASTY = "<b>x</b> & \"q\" 'r'"


def names_checks(page, checks):
    """The course example's names beside the ids in the picture and the step-through; a name
    with markup's characters shown as text, a long one cut with a word; names in a link."""
    page.open()
    page.js("document.getElementById('example').selectedIndex = 3;"
            "document.getElementById('example').dispatchEvent(new Event('change'));")
    page.element("example-type").click()
    page.idle()
    want = page.js("return toposortPage.examples()[3];")  # (the lines, for the count)
    shown = page.js("""return Object.fromEntries(Array.from(
        document.querySelectorAll('#graph svg g.node'), g => [g.querySelector('title')
        .textContent, g.querySelector('text.vertex-name')?.textContent ?? null]));""")
    page.js("toposortPage.walkTo(1);")
    line = page.js("return document.getElementById('walk-line').textContent;")
    checks.check(len(shown) == int(want[0]) and shown.get("3") == "Data structures" and
                 shown.get("9") == "Final project" and line.endswith("(0: Programming 1)"),
                 "course prerequisites: each vertex named under its id in the picture (3 %r), "
                 "and in the step-through's line: %r" % (shown.get("3"), line), repr(shown))

    # Names typed in the editor, one with markup's characters and one too long.
    page.element("edit-toggle").click()
    field = page.driver.find_element("css selector", "#editor-lists [data-key='name:4']")
    field.clear()
    field.send_keys(NASTY + Keys.TAB)
    field = page.driver.find_element("css selector", "#editor-lists [data-key='name:5']")
    field.clear()
    field.send_keys("A" * 40)
    cut = (field.get_attribute("value"), status(page))
    field.send_keys(Keys.TAB)
    in_editor = page.js("return Array.from(document.querySelectorAll('#editor-svg text.name'),"
                        " t => t.textContent);")
    page.element("edit-toggle").click()
    page.idle()

    def picture_names():
        return page.js("""
            const g = Array.from(document.querySelectorAll('#graph svg g.node'))
                .find(g => g.querySelector('title').textContent === arguments[0]);
            const t = g && g.querySelector('text.vertex-name');
            const line = document.getElementById('walk-line');
            return [t ? t.textContent : null,
                    document.querySelectorAll('#graph b, #walk-line b, #editor b').length,
                    line.textContent];""", "4")

    page.js("toposortPage.walkTo(toposortPage.walkSteps().findIndex("
            "s => /^enter 4 /.test(s)) + 1);")
    drawn_name, injected, line = picture_names()
    checks.check(drawn_name == NASTY and NASTY in in_editor and injected == 0 and
                 line.endswith("(4: %s)" % NASTY),
                 "a name with <, &, quotes shown as text in the editor, the picture and the "
                 "step-through (%r), no element made of it" % line,
                 "picture %r, editor %r, <b> elements %d" % (drawn_name, in_editor, injected))
    checks.check(cut[0] == "A" * 30 and "at most 30 characters" in cut[1],
                 "a name of 40 characters cut to 30, with a word: %r" % cut[1])

    # The link carries the names; opened afresh, the picture has them.
    page.element("copy-link").click()
    page.wait_for("location.hash.length > 1")
    link = page.js("return location.href;")
    pane = whole_pane(page)
    page.driver.get("about:blank")
    page.url, url = link, page.url
    page.open()
    page.url = url
    page.js("toposortPage.walkTo(toposortPage.walkSteps().findIndex("
            "s => /^enter 4 /.test(s)) + 1);")
    again, injected, line = picture_names()
    three = page.js("""return Array.from(document.querySelectorAll('#graph svg g.node'))
        .find(g => g.querySelector('title').textContent === '5')
        .querySelector('text.vertex-name').textContent;""")
    checks.check(again == NASTY and three == "A" * 30 and injected == 0 and
                 whole_pane(page) == pane,
                 "the names in the link (%d characters): opened afresh, the same pane and the "
                 "names in the picture" % (len(link) - link.index("#") - 1),
                 "name 4 %r, name 5 %r" % (again, three))


# The drawing read back from its SVG: each edge sampled along its path (getPointAtLength) must
# keep out of every other vertex's circle, two opposite edges apart, and every text and loop
# inside the viewBox, which fits its box without a scroll. The fixture's own faults are asked
# for too (an edge whose chord crosses a vertex, names centred past an edge, a loop on a vertex
# at the top), so that it can't lose them unseen.
GEOMETRY = """
const [wantChord, wantCut] = arguments;
const svg = document.getElementById('editor-svg');
const vb = svg.viewBox.baseVal;
const inside = (b) => b.x >= vb.x - 0.5 && b.y >= vb.y - 0.5 &&
  b.x + b.width <= vb.x + vb.width + 0.5 && b.y + b.height <= vb.y + vb.height + 0.5;
const show = (b) => [b.x, b.y, b.x + b.width, b.y + b.height].map(Math.round).join(',');
const problems = [];
const centres = Array.from(svg.querySelectorAll('.editor-vertex'), (g) => {
  const c = g.querySelector('circle');
  return [+c.getAttribute('cx'), +c.getAttribute('cy'), +c.getAttribute('r')];
});
const toSegment = ([x, y], [ax, ay], [bx, by]) => {
  const l = (bx - ax) ** 2 + (by - ay) ** 2;
  const t = Math.max(0, Math.min(1, ((x - ax) * (bx - ax) + (y - ay) * (by - ay)) / l));
  return Math.hypot(x - ax - t * (bx - ax), y - ay - t * (by - ay));
};
if (wantChord) {
  const [u, v, w] = wantChord;
  if (toSegment(centres[w], centres[u], centres[v]) >= centres[w][2]) {
    problems.push(`fixture: the chord ${u} -> ${v} no longer crosses vertex ${w}`);
  }
}
const paths = new Map();
let loops = 0;
for (const g of svg.querySelectorAll('.editor-edge')) {
  const [u, v] = g.querySelector('title').textContent.split(' -> ').map(Number);
  const line = g.querySelector('path.line');
  const points = [];
  for (let s = 0, l = line.getTotalLength(); s <= l; s += 1) {
    const p = line.getPointAtLength(s);
    points.push([p.x, p.y]);
  }
  paths.set(u + '>' + v, points);
  centres.forEach(([x, y, r], w) => {
    const near = Math.min(...points.map(([px, py]) => Math.hypot(px - x, py - y)));
    if (w !== u && w !== v && near < r) {
      problems.push(`edge ${u} -> ${v} passes ${near.toFixed(1)} from vertex ${w}'s centre`);
    }
  });
  if (u === v) {
    loops++;
    if (centres[u][1] > 2 * centres[u][2] + 2) {
      problems.push(`fixture: the loop's vertex ${u} is not at the top`);
    }
    if (!inside(line.getBBox())) {
      problems.push(`the loop on ${u} (${show(line.getBBox())}) leaves the drawing ${show(vb)}`);
    }
  }
}
if (loops === 0) {
  problems.push('fixture: no loop');
}
for (const [key, points] of paths) {
  const [u, v] = key.split('>');
  const other = paths.get(v + '>' + u);
  if (Number(u) < Number(v) && other) {
    const apart = Math.min(...points.map(([x, y]) =>
      Math.min(...other.map(([ox, oy]) => Math.hypot(x - ox, y - oy)))));
    if (apart < 5) {
      problems.push(`edges ${u} -> ${v} and ${v} -> ${u} come ${apart.toFixed(1)} apart`);
    }
  }
}
for (const t of svg.querySelectorAll('text')) {
  if (!inside(t.getBBox())) {
    problems.push(`text "${t.textContent}" (${show(t.getBBox())}) outside ${show(vb)}`);
  }
}
// Each name's width, had it been centred under its vertex.
const box = document.getElementById('editor-canvas');
const names = Array.from(svg.querySelectorAll('text.name'));
// (by 10 px at least, so that no font's widths make the fixture's case a near one)
const cut = toposortPage.drawn().vertices.filter(({x, name}) => {
  const t = names.find((t) => t.textContent === name);
  const half = t ? t.getBBox().width / 2 : 0;
  return t && (x - half < -10 || x + half > box.clientWidth + 10);
}).length;
if (cut < wantCut) {
  problems.push(`fixture: ${cut} names, not ${wantCut}, would pass an edge centred by 10 px`);
}
if (svg.getBoundingClientRect().width > box.clientWidth + 0.5) {
  problems.push(`the drawing (${svg.getBoundingClientRect().width} px) is wider than its box ` +
                `(${box.clientWidth} px)`);
}
return problems;
"""

# The worked example's first edges at both widths, with an edge back (2 -> 1), a loop on a
# vertex at the top and a name at each side of the drawing: at 390 px the chord 3 -> 2 crosses
# vertex 1.
SHOWN = [tuple(map(int, l.split())) for l in EXAMPLE[1:5]] + [(2, 1), (2, 2)]
SHOWN_NAMES = {4: "Data structures", 5: "Compilers and type systems"}


def to_the_sides(page):
    """Vertex 4 moved by arrow keys as far left as it goes, 5 as near the box's right edge as
    keeps the drawing within the box, both measured: their names, centred, would pass the
    edges whatever the fonts."""
    width = page.js("return document.getElementById('editor-canvas').clientWidth;")
    x4, x5 = (drawn(page)["vertices"][i]["x"] for i in (4, 5))
    vertex(page, 4).send_keys(Keys.ARROW_LEFT * max(0, -(-(x4 - 20) // 10)))
    # (the drawing widens past a vertex nearer than 32 px to the box's right edge)
    vertex(page, 5).send_keys(Keys.ARROW_RIGHT * max(0, (width - 32 - x5) // 10))
    page.idle()


def axe_and_shots(page, checks, axe_script, shots):
    """axe-core while drawing, a vertex chosen and a name given, at both widths; a screenshot of
    each; the drawing's geometry at each width."""
    if not axe_script:
        checks.check(False, "axe-core: no --axe script given")
        return
    with open(axe_script, encoding="utf-8") as f:
        source = f.read()
    for width, height in ((1280, 800), (390, 844)):
        page.viewport(width, height)
        # The fixture drawn, its names given, and the next edge under way.
        draw_by_keys(page, 7, SHOWN)
        for i, name in SHOWN_NAMES.items():
            field = page.driver.find_element("css selector",
                                             "#editor-lists [data-key='name:%d']" % i)
            field.send_keys(name + Keys.TAB)
        vertex(page, 2).send_keys(Keys.ARROW_UP * 3)  # to the top, under its loop
        to_the_sides(page)
        wrong = page.js(GEOMETRY, [3, 2, 1] if width == 390 else None, 2)
        checks.check(not wrong, "the drawing at %d px: each edge clear of the other vertices, "
                     "the edges 1 -> 2 and 2 -> 1 apart, the loop at the top, the names at "
                     "its sides and every id inside it" % width, "\n".join(wrong))
        vertex(page, 4).send_keys(Keys.ENTER)
        found = axe_violations(page, source)
        if shots:
            page.js("document.getElementById('editor').scrollIntoView();")
            page.driver.save_screenshot(os.path.join(shots, "editor-%d.png" % width))
        checks.check(not found, "axe-core at %dx%d: no violation while drawing (a vertex chosen, "
                     "a name given)" % (width, height), "\n".join(map(repr, found)))
    page.viewport(1280, 800)


def editor_checks(page, checks, axe_script=None, shots=None):
    if ActionChains is None:
        checks.check(False, "the editor: no selenium ActionChains")
        return
    by_pointer(page, checks)
    by_keyboard(page, checks)
    redo_checks(page, checks)
    deletion_checks(page, checks)
    list_order_checks(page, checks)
    import_checks(page, checks)
    names_checks(page, checks)
    axe_and_shots(page, checks, axe_script, shots)
