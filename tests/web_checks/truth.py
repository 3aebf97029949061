"""The picture tells no more than the walk has shown, at every step."""

import re

from web_checks.common import (
    ALL_CLASSES, KAHN_CYCLE, THREE_CYCLES, learn_example, random_graph, session)
from web_checks.practice import practise_answer, start_practice


# At each step of the walk (Next from step 0 to the end): what the picture shows that it should
# not. The ring of the current vertex filled, or outside the drawing (clipped); a root's outer
# circle filled over its inner one; a vertex's place in the order shown before it is finished (or,
# in Kahn's view, other than its place in Kahn's order); an edge's letter over a time label or
# another letter.
PICTURE_FAULTS = """
    const faults = [];
    const kahn = document.getElementById('walk-algorithm-kahn').checked;
    const svg = document.querySelector('#graph svg');
    const rect = e => e.getBoundingClientRect();
    const meets = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1
                            && b.top < a.bottom - 1;
    toposortPage.walkTo(0);
    const total = toposortPage.walkSteps().length;
    for (let i = 0; i <= total; i++) {
      if (i) document.getElementById('walk-next').click();
      const at = 'step ' + i + ': ';
      for (const ring of svg.querySelectorAll('.current-ring')) {
        const s = rect(svg), r = rect(ring);
        const w = parseFloat(getComputedStyle(ring).strokeWidth) / 2 * svg.getScreenCTM().a;
        if (getComputedStyle(ring).fill !== 'none') faults.push(at + 'the ring is filled');
        if (r.left - w < s.left - 0.5 || r.top - w < s.top - 0.5 || r.right + w > s.right + 0.5
            || r.bottom + w > s.bottom + 0.5) faults.push(at + 'the ring is clipped');
      }
      const order = kahn ? (document.getElementById('walk-order').textContent.match(/\\d+/g) || [])
                         : null;
      for (const g of svg.querySelectorAll('g.node')) {
        const name = g.querySelector('title').textContent;
        if (!/^\\d+$/.test(name)) continue;
        const circles = g.querySelectorAll('ellipse:not(.current-ring)');
        if (circles.length > 1 && getComputedStyle(circles[1]).display !== 'none'
            && getComputedStyle(circles[1]).fill !== 'none')
          faults.push(at + 'the outer circle of root ' + name + ' is filled');
        const place = Array.from(g.querySelectorAll('text:not(.times)'))[1];
        const shown = place && getComputedStyle(place).display !== 'none' ? place.textContent : '';
        const done = g.classList.contains('walk-done');
        const want = kahn ? (done ? (order.indexOf(name) + 1) + '' : '') : (done ? null : '');
        if (want === '' ? shown !== '' : want !== null && parseInt(shown, 10) + '' !== want)
          faults.push(at + 'vertex ' + name + ' shows the place ' + JSON.stringify(shown));
      }
      const shownText = Array.from(svg.querySelectorAll('text.times, text.edge-letter'))
          .filter(t => t.textContent && getComputedStyle(t).display !== 'none');
      const letters = shownText.filter(t => t.classList.contains('edge-letter'));
      for (const l of letters) {
        for (const t of shownText) {
          if (t !== l && meets(rect(l), rect(t)))
            faults.push(at + 'the letter ' + l.textContent + ' of ' +
                        l.parentNode.querySelector('title').textContent + ' meets "' +
                        t.textContent + '"');
        }
      }
    }
    return Array.from(new Set(faults));"""


# While practising, before each answer: what the picture, its legend and its words tell of the
# step asked and those after it.
PRACTICE_GIVEAWAYS = """
    const svg = document.querySelector('#graph svg');
    const told = [];
    const seen = new Set(toposortPage.walkSteps().slice(0, toposortPage.walkPosition())
        .filter(s => / -> /.test(s)).map(s => s.split(' ').slice(0, 3).join('')));
    const strokes = new Set();
    for (const g of svg.querySelectorAll('g.edge')) {
      const name = g.querySelector('title').textContent;
      if (seen.has(name)) continue;
      const path = getComputedStyle(g.querySelector('path'));
      strokes.add(path.stroke + ' ' + path.strokeDasharray + ' ' + path.strokeWidth);
    }
    if (strokes.size > 1) told.push('edges not looked at drawn in ' + strokes.size + ' ways');
    // (A cycle is found when its back edge, the last of its name, is looked at.)
    for (const li of document.querySelectorAll('#legend li')) {
      const ids = li.textContent.replace(/^cycle /, '').split(' -> ');
      if (/^cycle /.test(li.textContent) && li.getClientRects().length
          && !seen.has(ids[ids.length - 2] + '->' + ids[ids.length - 1]))
        told.push('the legend names ' + li.textContent + ', not found yet');
    }
    const label = svg.getAttribute('aria-label') || '';
    for (const m of label.matchAll(/(\\d+) -> (\\d+) (tree|back|forward|cross)/g))
      if (!seen.has(m[1] + '->' + m[2]))
        told.push('the words tell the class of ' + m[1] + ' -> ' + m[2]);
    for (const g of svg.querySelectorAll('g.node.walk-new')) {
      const circles = g.querySelectorAll('ellipse:not(.current-ring)');
      if (circles.length > 1 && getComputedStyle(circles[1]).display !== 'none')
        told.push('root ' + g.querySelector('title').textContent + ' shown before it is entered');
    }
    return told;"""


# The DOT text of the picture's latest layout, as the page hands it to its layout worker, and
# what the picture shows of the order: [invisible edges, node statements' ids, the caption shown,
# the drawn edges with their classes].
RECORD_LAYOUT = """
    if (!Worker.prototype.toposortRecorded) {
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (data, ...rest) {
        if (data && typeof data.dot === 'string') window.toposortLaidOut = data.dot;
        return post.call(this, data, ...rest);
      };
      Worker.prototype.toposortRecorded = true;
    }"""
ORDER_SHOWN = """
    const dot = window.toposortLaidOut || '';
    const caption = document.getElementById('graph-caption');
    return [(dot.match(/^\\s*\\d+ -> \\d+ \\[[^\\]]*style=invis/gm) || []).length,
            Array.from(dot.matchAll(/^\\s*(\\d+) \\[/gm), m => Number(m[1])),
            caption.hidden ? '' : caption.textContent,
            Array.from(document.querySelectorAll('#graph svg g.edge:not(.legend)'))
              .filter(g => g.querySelector('path'))
              .map(g => g.querySelector('title').textContent + ' ' + Array.from(g.classList)
                .filter(c => !c.startsWith('walk-')).join(' '))
              .sort()];"""


def practice_order_checks(page, checks):
    """While practising, the picture is laid out without the printed order: the learner is
    asked to work it out."""
    lines, _ = learn_example()
    page.js(RECORD_LAYOUT)
    session(page, "\n".join(lines) + "\n")
    ordered = page.js(ORDER_SHOWN)
    start_practice(page)
    during = page.js(ORDER_SHOWN)
    note = page.element("graph-note").text
    steps = page.js("return toposortPage.walkSteps();")
    for line in steps:
        practise_answer(page, line)
    done = page.js(ORDER_SHOWN)
    page.element("practice-again").click()
    page.idle()
    again = page.js(ORDER_SHOWN)
    page.element("practise").click()
    page.idle()
    left = page.js(ORDER_SHOWN)
    ids = sorted(ordered[1])
    caption = "Vertices left to right in the printed order"
    checks.check(ordered[0] == len(ids) - 1 and ordered[1] != ids and ordered[2].startswith(caption)
                 and during[0] == 0 and during[1] == ids and not during[2]
                 and during[3] == ordered[3] and "without the printed order" in note
                 and again[:3] == during[:3],
                 "practice on the worked example: the picture laid out without the order's "
                 "invisible edges, its vertices in ascending id, no caption of the order, the "
                 "same edges drawn; the note says why",
                 "ordered %r\npractising %r\nnote %r\nagain %r" % (ordered, during, note, again))
    checks.check(done[:3] == ordered[:3] and left[:3] == ordered[:3],
                 "practice done, and practice left: the picture laid out in the printed order "
                 "again, its caption back", "done %r\nleft %r" % (done, left))


def truth_checks(page, checks):
    """What the picture shows at every step is what the walk has shown so far, and no more."""
    page.viewport(1280, 800)
    page.open()
    lines, _ = learn_example()
    example = "\n".join(lines) + "\n"
    for name, text, kahn in (("the worked example", example, False),
                             ("the worked example, Kahn's view", example, True),
                             ("three cycles", THREE_CYCLES, False),
                             ("a cycle, Kahn's view", KAHN_CYCLE, True),
                             ("30 vertices and 60 pairs", random_graph(26, 30, 60), False)):
        session(page, text, explain=True)
        if kahn:
            page.element("walk-algorithm-kahn").click()
            page.idle()
        faults = page.js(PICTURE_FAULTS)
        checks.check(not faults, "%s: at every step the current vertex's ring unfilled and whole, "
                     "a root's double circle visible, a vertex's place shown only once it has "
                     "one%s, no edge letter over a label" % (
                         name, " in Kahn's order" if kahn else ""),
                     "\n".join(faults[:8]))
        if kahn:
            page.element("walk-algorithm-depth-first").click()
            page.idle()

    # Practice: nothing asked is told before its answer; a wrong answer is tried again.
    session(page, ALL_CLASSES, explain=True)
    start_practice(page)
    steps = page.js("return toposortPage.walkSteps();")
    told, verdicts = [], []
    wrong_at = next(i for i, s in enumerate(steps) if s.startswith("2 -> 0"))
    for number, line in enumerate(steps):
        for what in page.js(PRACTICE_GIVEAWAYS):
            told.append("step %d (%s): %s" % (number + 1, line, what))
        question = page.element("practice-question").text
        if number == wrong_at:
            practise_answer(page, line.replace("back", "tree"))
            verdicts.append(page.element("practice-verdict").text)
            again = page.element("practice-question").text == question
            practise_answer(page, line)
        elif number == wrong_at + 1:
            practise_answer(page, "finish 2 f=9")
            page.element("practice-show").click()
            page.idle()
        else:
            practise_answer(page, line)
        verdicts.append(page.element("practice-verdict").text)
    score = page.element("practice-score").text
    total = len(steps)
    agree = (score == "%d of %d right the first time, 1 right at a later try, 1 shown."
             % (total - 2, total)
             and not any(re.search(r"steps? 1\b|all \d+ steps", v) for v in verdicts))
    checks.check(not told, "practice: before each answer, edges not looked at are alike, no cycle "
                 "is named, the picture's words tell no class not found, no root is marked before "
                 "it is entered", "\n".join(told[:8]))
    checks.check(again and verdicts[wrong_at].startswith("Wrong at step %d." % (wrong_at + 1))
                 and "The step" not in verdicts[wrong_at]
                 and verdicts[wrong_at + 1].startswith("Right")
                 and verdicts[wrong_at + 2].startswith("Step %d" % (wrong_at + 2)) and agree,
                 "practice: a wrong answer is asked again (right at try 2), 'Show me' tells the "
                 "program's reason and the step, and the verdicts agree with the score %r" % score,
                 "asked again %r; verdicts %r" % (again, verdicts))
    page.element("practise").click()
    page.idle()
    practice_order_checks(page, checks)

    # Several cycles: one at a time, chosen in the legend, drawn in red; named alike in the text.
    session(page, THREE_CYCLES, explain=True)
    page.js("toposortPage.walkTo(Infinity);")
    red = """return Array.from(document.querySelectorAll('#graph svg g.edge'))
        .filter(g => getComputedStyle(g.querySelector('path')).stroke === 'rgb(214, 39, 40)'
                     && !g.classList.contains('back'))
        .map(g => g.querySelector('title').textContent).sort();"""
    buttons = page.js("""return Array.from(document.querySelectorAll('#legend button'),
        b => [b.textContent, b.getAttribute('aria-pressed')]);""")
    first_red = page.js(red)
    page.js("document.querySelectorAll('#legend button')[0].click();")
    second_red = page.js(red)
    pressed = page.js("""return Array.from(document.querySelectorAll('#legend button'),
        b => b.getAttribute('aria-pressed'));""")
    text = page.element("walk-line").text
    names = [b[0] for b in buttons]
    checks.check(names == ["cycle 0 -> 1 -> 0", "cycle 2 -> 3 -> 2", "cycle 4 -> 5 -> 4"]
                 and [b[1] for b in buttons].count("true") == 1 and first_red == ["4->5"]
                 and second_red == ["0->1"] and pressed == ["true", "false", "false"]
                 and all(n in text for n in names),
                 "three cycles: each a button of the legend, one at a time drawn in red (the "
                 "last found, then the one chosen), named in the step's text as in the legend",
                 "legend %r; red %r then %r; pressed %r; text %r" % (
                     buttons, first_red, second_red, pressed, text))
