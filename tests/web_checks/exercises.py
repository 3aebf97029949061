"""Exercises: each kind answered wrong, helped by a hint, then right, the page's verdicts the
native program's own on the same session; the exercise's link; the progress kept over a reload
and cleared; the sheet to print, its answer key on pages of its own; axe-core in these states."""

import base64
import os
import re
import tempfile

from web_checks.common import STARTS, Keys, axe_violations
from web_checks.exercise_graphs import page_kinds, recorded_graph_checks
from web_checks.links import native_run


def exercise(page, level, kind, seed):
    return page.driver.execute_async_script(
        "toposortPage.exercise(arguments[0]).then(arguments[1]);",
        {"level": level, "kind": kind, "seed": seed})


def answer(page, text):
    return page.driver.execute_async_script(
        "toposortPage.answerExercise(arguments[0]).then(arguments[1]);", text)


def split(verdict):
    """The page's verdict: its lead (the page's words) and the program's text under it."""
    lead, _, output = verdict.partition("\n")
    return lead, output


def after(text, marker):
    at = text.find(marker)
    return None if at < 0 else text[at:]


def native_table(walk):
    """The table form of the native program's --explain walk: 'V d/f' and 'U -> V CLASS'."""
    entered, finished, edges = {}, {}, []
    for line in walk.split("\n"):
        line = line.strip()
        m = re.match(r"enter (\d+) d=(\d+)$", line) or re.match(r"finish (\d+) f=(\d+)$", line)
        if m:
            (entered if line.startswith("enter") else finished)[m.group(1)] = m.group(2)
        m = re.match(r"(\d+) -> (\d+) (tree|back|forward|cross)\b", line)
        if m:
            edges.append("%s -> %s %s" % m.groups())
    return ["%s %s/%s" % (v, entered[v], finished[v]) for v in sorted(entered, key=int)] + edges


def kahn_answer(kahn, take):
    """Kahn's order and the queue after take number `take`, replayed from --kahn's lines."""
    queue, takes = [], 0
    for line in kahn.split("\n"):
        m = re.match(r"queue at the start: (.*)$", line)
        if m:
            queue = re.findall(r"\d+", m.group(1))
        elif line.startswith(STARTS["take"]):
            if takes == take:
                break
            takes += 1
            queue.remove(line.split()[1])
        elif line.endswith(" joins the queue"):
            queue.append(line.split()[-4])
    order = re.search("^" + re.escape(STARTS["kahnOrder"]) + "(.*)$", kahn, re.M).group(1)
    return order, queue


def printed_order(output):
    """The order the program printed, its heading and the blank line after it."""
    order = after(output, STARTS["order"])
    return order[:order.index("\n\n") + 2]


def table_verdict(native, session, table):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(table)
    try:
        return native_run(native, session.encode(), ["--check-walk", f.name]).stdout.decode()
    finally:
        os.unlink(f.name)


def explained_of(native, session):
    return native_run(native, session.encode(), ["--explain"]).stdout.decode()


def cases(native, find_seed):
    """For each kind: (level, kind, seed, wrong answer, right answer, native verdict of the
    wrong one, native verdict of the right one), the answers worked out from the native
    program's own output on the exercise's session, and the verdicts its output too."""
    made = []
    for level, kind, want in ((2, "order", None), (3, "cycle", True), (1, "table", None),
                              (2, "kahn", None)):
        seed, session = find_seed(level, kind, want)
        data = session.encode()
        explained = native_run(native, data, ["--explain"]).stdout.decode()
        if kind == "order":
            order = re.search(re.escape(STARTS["order"]) + r"\n(.*)$", explained, re.M).group(1)
            ids = re.findall(r"\d+", order)
            right, wrong = " ".join(ids), " ".join(reversed(ids))
            # (the order the program printed above its verdict, which speaks of it)
            verdict = lambda a: after(native_run(native, data, ["--check", a])  # noqa: E731
                                      .stdout.decode(), STARTS["order"])
        elif kind == "cycle":
            cycle = re.search(r"^Cycle: (.*)$", explained, re.M).group(1)
            right, wrong = cycle, "none"
            verdict = lambda a: (  # noqa: E731
                after(native_run(native, data, ["--check-cycle", a]).stdout.decode(),
                      STARTS["order"]) if a != "none" else
                after(explained, STARTS["edges"]).split("\n", 1)[0] + "\n")
        elif kind == "table":
            table = native_table(explained)
            right = "\n".join(table)
            bad = table[-1].rsplit(" ", 1)
            wrong = "\n".join(table[:-1] + [bad[0] + (" back" if bad[1] != "back" else " tree")])

            def verdict(a):
                with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                    f.write(a + "\n")
                try:
                    return after(native_run(native, data, ["--check-walk", f.name])
                                 .stdout.decode(), STARTS["tableCheck"])
                finally:
                    os.unlink(f.name)
        else:
            made.append((level, kind, seed, data))
            continue
        made.append((level, kind, seed, wrong, right, verdict(wrong), verdict(right)))
    return made


def exercise_checks(page, checks, native, axe_source, shots=None):
    page.viewport(1280, 800)
    page.open()
    page.js("localStorage.clear();")
    page.open()
    if not native:
        checks.check(False, "exercises: no --native program to compare with")
        return
    recorded_graph_checks(page, checks)

    def find_seed(level, kind, want_cycle):
        for seed in range(1, 40):
            shown = exercise(page, level, kind, seed)
            out = native_run(native, shown["input"].encode(), ["--explain"]).stdout.decode()
            if want_cycle is None or ("\n" + STARTS["cycle"] in out) == want_cycle:
                return seed, shown["input"]
        raise AssertionError("no seed of level %d with a cycle %r" % (level, want_cycle))

    # The level's property, as the native program tells it of each graph the page makes.
    problems = []
    attempts = []
    for level in (1, 2, 3):
        cycles = 0
        for seed in range(1, 21):
            shown = exercise(page, level, "order", seed)
            attempts.append(shown["attempts"])
            out = native_run(native, shown["input"].encode(), ["--explain"]).stdout.decode()
            count = int(shown["input"].split("\n")[0])
            m = re.search(r"^Edges: \d+ tree, (\d+) back, (\d+) forward, (\d+) cross\.$", out,
                          re.M)
            back, forward, cross = (int(g) for g in m.groups())
            cycles += back > 0
            if ((level == 1 and (back or not 4 <= count <= 5))
                    or (level == 2 and (back or not forward or not cross or count != 8))
                    or (level == 3 and not 11 <= count <= 13)):
                problems.append("%s: %d vertices, %s" % (shown["name"], count, m.group(0)))
        if level == 3 and cycles in (0, 20):
            problems.append("level 3: %d of 20 graphs with a cycle" % cycles)
    again = exercise(page, 2, "order", 5)["input"] == exercise(page, 2, "order", 5)["input"]
    checks.check(not problems and again, "exercises of the three levels have their property "
                 "by the native program's --explain (a few vertices and no back edge; 8 with "
                 "forward and cross edges and no back edge; about 12, some with a cycle) for "
                 "20 seeds each (at most %d candidate graphs tried for one), the same seed the "
                 "same graph" % max(attempts), "\n".join(problems))

    for case in cases(native, find_seed):
        if case[1] == "kahn":
            level, kind, seed, data = case
            shown = exercise(page, level, kind, seed)
            kahn = native_run(native, data, ["--kahn"]).stdout.decode()
            order, queue = kahn_answer(kahn, shown["take"])
            ids = re.findall(r"\d+", order)
            wrong = "%s\n%s" % (" ".join(ids[1:] + ids[:1]), " ".join(queue) or "empty")
            right = "%s\n%s" % (" ".join(ids), " ".join(queue) or "empty")
            steps = after(kahn, STARTS["kahn"]).split("\n")[1:]
            takes = [l for l in steps if l.startswith(STARTS["take"])]
            upto = steps.index(takes[shown["take"]]) if shown["take"] < len(takes) else None
            # The hint names the take where the answer parts from Kahn's, not the vertex
            # taken there.
            want_wrong = "the 1st take"
            secret = [takes[0]]
            want_right = "Kahn's order: %s\n%s\n" % (order, "\n".join(
                l for l in steps[:upto] if l))
        else:
            level, kind, seed, wrong, right, want_wrong, want_right = case
            shown = exercise(page, level, kind, seed)
            lines = want_wrong.split("\n")
            if kind == "table":
                # The first wrong entry as the learner wrote it, not what the search has.
                first = [l for l in lines if l.startswith("Line ")][0]
                secret = [first[first.index('"; ') + 3:]]
                want_wrong = first[:first.index('"; ') + 1] + "\n"
            else:
                secret = [] if kind == "order" else re.findall(r"\d+ -> \d+", explained_of(
                    native, shown["input"]).split("\n" + STARTS["edges"], 1)[1])
                want_wrong = [l for l in lines if l.startswith((STARTS["check"], STARTS["edges"]))][0] + "\n"
        problems = []
        lead, out = split(answer(page, wrong))
        if kind == "table" and shots:
            shoot(page, shots, "exercise-wrong")
        if not lead.startswith("Not right") or out:
            problems.append("wrong answer %r: %r %r" % (wrong, lead, out))
        lead, out = split(page.js("return toposortPage.exerciseHint();"))
        if kind == "table" and shots:
            shoot(page, shots, "exercise-wrong-hint")
        if (kind == "kahn" and (want_wrong not in lead or out)) or (
                kind != "kahn" and out != want_wrong):
            problems.append("hint %r %r, expected %r" % (lead, out, want_wrong))
        if any(bit in lead + out for bit in secret):
            problems.append("the hint %r %r tells the answer: %r" % (lead, out, secret))
        lead, out = split(answer(page, right))
        if lead != "Right, at try 2." or out != want_right:
            problems.append("right answer: %r\n%r\nthe native program's:\n%r" % (lead, out,
                                                                                want_right))
        if not page.js("return getComputedStyle(document.getElementById("
                       "'exercise-answer-form')).display === 'none' "
                       "&& document.getElementById('exercise-hint').disabled;"):
            problems.append("the exercise not over once right")
        checks.check(not problems, "exercise %s (%s): wrong, the hint where it first goes wrong "
                     "(the native program's words up to what is right there) telling nothing of "
                     "the answer, then right with the native verdict byte for byte, the order "
                     "it speaks of above it"
                     % (shown["name"], kind), "\n".join(problems))
        if kind == "table" and shots:
            shoot(page, shots, "exercise-wrong-then-right")

    # Right the first time, and shown.
    first = exercise(page, 1, "order", 2)
    ids = re.findall(r"\d+", re.search(r"is: \n(.*)$", native_run(
        native, first["input"].encode()).stdout.decode(), re.M).group(1))
    lead, out = split(answer(page, ", ".join(ids)))
    shown = exercise(page, 3, "table", 4)
    walk = native_run(native, shown["input"].encode(), ["--explain"]).stdout.decode()
    lead2, out2 = split(page.driver.execute_async_script(
        "toposortPage.exerciseAnswer().then(arguments[0]);"))
    # The key in the form asked for: the table of the native walk, and the program's own check
    # of that table under it.
    table = "\n".join(native_table(walk)) + "\n"
    want2 = table + "\n" + after(table_verdict(native, shown["input"], table),
                                 STARTS["tableCheck"]).split("\n")[0] + "\n"
    checks.check(lead == "Right." and "\nCheck: your order is a topological order" in out
                 and lead2 == "The program's answer:" and out2 == want2
                 and "Table check: right: all " in out2,
                 "an order right the first time; 'Show the answer' of a table the table of the "
                 "native program's walk, as that program checks it",
                 "%r %r\n%r %r" % (lead, out, lead2, out2[:200]))

    # "none": right for an order of a graph with a cycle and for a cycle of one without, wrong
    # the other way round, each verdict the native --explain's lines after its count of edges.
    problems = []
    for kind, has_cycle, right in (("order", True, True), ("cycle", False, True),
                                   ("cycle", True, False), ("order", False, False)):
        seed, text = find_seed(3, kind, has_cycle)
        explained = native_run(native, text.encode(), ["--explain"]).stdout.decode()
        summary = printed_order(explained) + after(explained, STARTS["edges"]).split("\n", 1)[1]
        # Any case, a full stop: "none" is a word, however it is typed.
        for said in ("none", "None", "NO", "no cycle.") if right else ("none",):
            exercise(page, 3, kind, seed)
            lead, out = split(answer(page, said))
            if right and (lead != "Right." or out != summary):
                problems.append("3-%s-%d, %r: %r %r, the native %r" % (kind, seed, said, lead,
                                                                       out, summary))
            if not right and not lead.startswith("Not right"):
                problems.append("3-%s-%d: %r" % (kind, seed, lead))
    checks.check(not problems, "'none' (also None, NO, no cycle.) judged by the native "
                 "program's --explain: right for an order of a graph with a cycle and a cycle "
                 "of one without, its verdict below the order it speaks of; else wrong",
                 "\n".join(problems))

    whole_checks(page, checks, native)
    keyboard_checks(page, checks, native)
    progress_checks(page, checks, native, shots)
    link_checks(page, checks)
    print_checks(page, checks, shots)
    if axe_source:
        axe_checks(page, checks, axe_source, shots)


def whole_checks(page, checks, native):
    """A table right only when whole, a Kahn order only when it ends where Kahn's does, a shown
    exercise shown for good, and cycle questions at every level with and without a cycle."""
    shown = exercise(page, 2, "table", 6)
    table = native_table(explained_of(native, shown["input"]))
    problems = []
    for name, part in (("one line", table[:1]), ("times only", [t for t in table if "/" in t]),
                       ("classes only", [t for t in table if "->" in t])):
        lead, out = split(answer(page, "\n".join(part)))
        if not lead.startswith("Not whole yet") or "\n" + STARTS["notGiven"] not in "\n" + out:
            problems.append("%s: %r %r" % (name, lead, out))
    lead, out = split(answer(page, "\n".join(table)))
    if lead != "Right." or "Not given" in out:
        problems.append("whole: %r %r" % (lead, out))
    checks.check(not problems, "2-table-6 answered with one line, times only, classes only: "
                 "not right, the program's words on what is missing; then whole: right",
                 "\n".join(problems))

    shown = exercise(page, 3, "kahn", 5)
    order, queue = kahn_answer(native_run(native, shown["input"].encode(), ["--kahn"])
                               .stdout.decode(), shown["take"])
    ids = re.findall(r"\d+", order)
    lead, _ = split(answer(page, "%s %s\n%s" % (" ".join(ids), ids[0], " ".join(queue) or
                                                 "empty")))
    hint_lead, hint = split(page.js("return toposortPage.exerciseHint();"))
    checks.check(lead.startswith("Not right") and "goes on" in lead and not hint,
                 "a Kahn order that goes on past Kahn's is not right, and told so",
                 "%r %r %r" % (lead, hint_lead, hint))

    # Shown, then opened again and answered: still shown.
    empty_storage(page)
    exercise(page, 1, "order", 50)
    page.driver.execute_async_script("toposortPage.exerciseAnswer().then(arguments[0]);")
    shown = exercise(page, 1, "order", 50)
    ids = re.findall(r"\d+", re.search(r"is: \n(.*)$", native_run(
        native, shown["input"].encode()).stdout.decode(), re.M).group(1))
    lead, _ = split(answer(page, " ".join(ids)))
    cell = progress(page)[0][1]
    checks.check(lead == "Right. Its answer was shown before, so it stays counted as shown."
                 and cell.endswith("/1"),
                 "1-order-50 shown, opened again and answered right: counted as shown",
                 "%r, the cell %r" % (lead, cell))

    problems = []
    for level in (1, 2):
        with_cycle = 0
        for seed in range(1, 13):
            shown = exercise(page, level, "cycle", seed)
            out = explained_of(native, shown["input"])
            with_cycle += "\n" + STARTS["cycle"] in out
            if level == 2 and re.search(r" 0 (forward|cross)", out.split("\n" + STARTS["edges"])[1]
                                        .split("\n")[0]):
                problems.append("%s without forward or cross edges" % shown["name"])
        if with_cycle in (0, 12):
            problems.append("level %d: %d of 12 cycle questions with a cycle" % (level,
                                                                               with_cycle))
    names = page.js("return Array.from(document.getElementById('exercise-level').options, "
                    "o => o.textContent);")
    checks.check(not problems and not any("no cycle" in n for n in names),
                 "cycle questions at levels 1 and 2, some with a cycle and some without; no "
                 "level named as without cycles", "\n".join(problems) + repr(names))


def keyboard_checks(page, checks, native):
    """An exercise chosen and answered by keyboard alone: Enter in its number, then the answer
    typed over two lines and sent by Ctrl-Enter."""
    page.js("document.getElementById('exercise-level').value = '1';"
            "document.getElementById('exercise-kind').value = 'kahn';")
    number = page.element("exercise-seed")
    number.clear()
    number.send_keys("7" + Keys.ENTER)
    page.wait_for("toposortPage.exerciseShown() === '1-kahn-7'")
    page.driver.execute_async_script("toposortPage.exerciseIdle().then(arguments[0]);")
    focused = page.js("return document.activeElement.id;")
    shown = exercise(page, 1, "kahn", 7)
    order, queue = kahn_answer(native_run(native, shown["input"].encode(), ["--kahn"])
                               .stdout.decode(), shown["take"])
    box = page.driver.switch_to.active_element
    box.send_keys(order)
    box.send_keys(Keys.SHIFT, Keys.ENTER)  # a new line in the box, not an answer
    box.send_keys(" ".join(queue) or "empty")
    typed = page.js("return document.getElementById('exercise-answer').value;")
    box.send_keys(Keys.CONTROL, Keys.ENTER)
    page.driver.execute_async_script("toposortPage.exerciseIdle().then(arguments[0]);")
    lead = page.element("exercise-lead").text
    checks.check(focused == "exercise-answer" and lead == "Right." and "\n" in typed,
                 "an exercise by keyboard: Enter in its number shows it, the answer box "
                 "focused; Ctrl-Enter answers two lines typed", "focus %r, typed %r, lead %r"
                 % (focused, typed, lead))


def progress(page):
    return page.js("""return Array.from(document.querySelectorAll('#progress-body tr'),
        r => Array.from(r.children, c => c.textContent));""")


def empty_storage(page):
    """The page opened again with nothing kept in its storage: no results of earlier checks."""
    page.js("localStorage.clear();")
    page.open()


def native_order(native, session):
    """The ids of the order the native program prints for `session`."""
    return re.findall(r"\d+", re.search(r"is: \n(.*)$", native_run(
        native, session.encode()).stdout.decode(), re.M).group(1))


def progress_checks(page, checks, native, shots):
    # From empty storage: 1-order-2 right the first time, 2-order-3 right after a wrong "none"
    # (an order at level 2 always has one), 2-kahn-1 and 3-table-4 shown.
    empty_storage(page)
    answer(page, " ".join(native_order(native, exercise(page, 1, "order", 2)["input"])))
    right = native_order(native, exercise(page, 2, "order", 3)["input"])
    answer(page, "none")
    answer(page, " ".join(right))
    for level, kind, seed in ((2, "kahn", 1), (3, "table", 4)):
        exercise(page, level, kind, seed)
        page.driver.execute_async_script("toposortPage.exerciseAnswer().then(arguments[0]);")
    kinds = page_kinds(page)
    done = {(1, "order"): "1/0/0", (2, "order"): "0/1/0", (2, "kahn"): "0/0/1",
            (3, "table"): "0/0/1"}
    want = [["Level %d" % n] + [done.get((n, k), "–") for k in kinds] for n in (1, 2, 3)]
    head = page.js("return Array.from(document.querySelectorAll('.progress-table thead th'), "
                   "c => c.textContent);")
    before = progress(page)
    page.open()
    kept = progress(page)
    page.js("document.getElementById('progress').open = true;")
    if shots:
        shoot(page, shots, "exercise-progress", "print-form")
    page.element("progress-clear").click()
    cleared = progress(page)
    page.open()
    still = progress(page)
    empty = [["Level %d" % n] + ["–"] * len(kinds) for n in (1, 2, 3)]
    checks.check(head[:4] == ["Order", "Cycle", "Table", "Kahn"] and len(head) == len(kinds)
                 and before == want and kept == want
                 and cleared == empty and still == empty,
                 "progress by level and kind (right first time/after tries or hints/"
                 "shown), from empty storage, under the kinds' headings, the same after a "
                 "reload, cleared by its button, and still cleared after a reload",
                 "head %r\nbefore %r\nafter reload %r\ncleared %r\nreloaded %r"
                 % (head, before, kept, cleared, still))


def link_checks(page, checks):
    shown = exercise(page, 3, "kahn", 17)
    page.element("exercise-link").click()
    page.wait_for("location.hash.indexOf('ex=') >= 0")
    address = page.js("return location.href;")
    url = page.url
    page.driver.get("about:blank")
    page.url = address
    page.open()
    page.wait_for("toposortPage.exerciseShown() === '3-kahn-17'")
    page.driver.execute_async_script("toposortPage.exerciseIdle().then(arguments[0]);")
    question = page.element("exercise-question").text
    session = page.element("exercise-session").text
    state = page.state()
    # A link whose exercise was changed: the check tells it.
    page.url = address.replace("3-kahn-17", "3-kahn-18")
    page.open()
    note = page.element("keep-note").text
    page.url = url
    page.open()
    checks.check(question == shown["question"] and "0 to " in session and state == "waiting"
                 and "cut short or changed" in note and
                 page.js("return toposortPage.exerciseShown();") is None,
                 "an exercise's link opens the same exercise, the dialogue fresh beside it; "
                 "the link changed is refused", "%r %r %r %r" % (question, session, state, note))


def pdf_pages(page, width, height, hide=None):
    if hide:
        page.js("const s = document.createElement('style'); s.id = 'e29-hide';"
                "s.textContent = '@media print { %s { display: none !important; } }';"
                "document.head.appendChild(s);" % hide)
    pdf = base64.b64decode(page.driver.execute_cdp_cmd("Page.printToPDF", {
        "paperWidth": width, "paperHeight": height, "preferCSSPageSize": False,
        "marginTop": 0, "marginBottom": 0, "marginLeft": 0, "marginRight": 0})["data"])
    if hide:
        page.js("document.getElementById('e29-hide').remove();")
    return len(re.findall(rb"/Type\s*/Page(?!s)", pdf)), pdf


SHEET_MEASURES = """
// Under print's media, at the printed width (180 mm between A4's and Letter's margins): each
// exercise's smallest label in pt, the lines its answer room holds against those asked for, and
// the answer key's entries.
const mm = 96 / 25.4;
return Array.from(document.querySelectorAll('#print-sheet .sheet-exercise'), (block) => {
  const svg = block.querySelector('svg');
  const perUnit = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
  const sizes = Array.from(svg.querySelectorAll('text'),
                           (t) => parseFloat(t.getAttribute('font-size')) * perUnit * 0.75);
  const edges = block.querySelectorAll('.edge-text').length;
  const vertices = svg.querySelectorAll('g.node').length;
  const kind = block.querySelector('h2').textContent.split('-')[1];
  const asked = kind === 'table' ? [vertices, edges] : kind === 'kahn' ? [1, 1] : [1];
  const room = Array.from(block.querySelectorAll('.sheet-lines'),
                          (r) => Math.floor(r.getBoundingClientRect().height / (7 * mm)));
  return {kind, label: Math.min(...sizes), asked, room};
});
"""


def sheet_measures(page):
    page.viewport(680, 900)
    page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    try:
        return page.js(SHEET_MEASURES)
    finally:
        page.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
        page.viewport(1280, 800)


def sheet_form_checks(page, checks):
    """A level-3 sheet of each kind: labels of 9 pt or more, a line of room (7 mm at least) for
    each line of the answer asked for, the table's key a table and a key that speaks of the
    printed order under that order."""
    page.driver.execute_async_script(
        "toposortPage.printSheet(arguments[0]).then(arguments[1]);",
        {"level": 3, "kind": "mixed", "count": 4, "seed": 1})
    measured = sheet_measures(page)
    keys = page.js("return Array.from(document.querySelectorAll('#print-sheet .sheet-key pre'),"
                   " p => p.textContent);")
    page.js("toposortPage.printSheetDone();")
    problems = ["%s: labels %.1f pt" % (m["kind"], m["label"]) for m in measured
                if m["label"] < 9]
    problems += ["%s: room for %r lines, asked %r" % (m["kind"], m["room"], m["asked"])
                 for m in measured if any(r < a for r, a in zip(m["room"], m["asked"]))
                 or len(m["room"]) != len(m["asked"])]
    table = keys[2].split("\n")
    if not (re.match(r"^\d+ \d+/\d+$", table[0]) and "Table check: right: all " in keys[2]):
        problems.append("the table's key is not a table: %r" % keys[2][:120])
    problems += ["a key speaks of the printed order without it: %r" % k[:120] for k in keys
                 if "printed" in k and STARTS["order"] not in k]
    checks.check(len(measured) == 4 and not problems, "a level-3 sheet printed: labels of %s pt "
                 "at the least, room for each line asked for (%s), the table's key a table, the "
                 "order above each key that speaks of it" % (
                     ", ".join("%.1f" % m["label"] for m in measured),
                     "; ".join("%s %s of %s" % (m["kind"], m["room"], m["asked"])
                               for m in measured)), "\n".join(problems))


def print_checks(page, checks, shots):
    page.open()
    sheet_form_checks(page, checks)
    page.driver.execute_async_script(
        "toposortPage.printSheet(arguments[0]).then(arguments[1]);",
        {"level": 2, "kind": "mixed", "count": 6, "seed": 1})
    blocks = page.js("return document.querySelectorAll('#print-sheet .sheet-exercise svg')"
                     ".length;")
    keys = page.js("return Array.from(document.querySelectorAll('#print-sheet .sheet-key pre'),"
                   " p => p.textContent);")
    figures = []
    for paper, (w, h) in (("A4", (8.27, 11.69)), ("Letter", (8.5, 11))):
        total, pdf = pdf_pages(page, w, h)
        alone = pdf_pages(page, w, h, ".sheet-key")[0]
        key = pdf_pages(page, w, h, ".sheet-exercise, #print-sheet > h1, .sheet-about")[0]
        figures.append((paper, total, alone, key))
        if shots:
            with open(os.path.join(shots, "sheet-%s.pdf" % paper), "wb") as f:
                f.write(pdf)
    page.js("toposortPage.printSheetDone();")
    hidden = page.js("return document.getElementById('print-sheet').hidden;")
    ok = all(total == alone + key and alone >= 2 and key >= 1
             for _, total, alone, key in figures)
    checks.check(blocks == 6 and len(keys) == 6 and all(keys) and hidden and ok,
                 "the sheet of 6 exercises printed: "
                 + "; ".join("%s %d pages (%d of exercises, %d of the answer key)" % f
                             for f in figures)
                 + ", the answer key on pages of its own", "%d pictures, %d keys" % (
                     blocks, len(keys)))


def shoot(page, shots, name, bottom="exercise-verdict"):
    """The exercise panel as it stands, at both widths, down to the element `bottom`."""
    for width, height in ((1280, 900), (390, 844)):
        page.viewport(width, height)
        page.js("document.getElementById(arguments[0]).scrollIntoView({block: 'end'});",
                bottom)
        page.driver.save_screenshot(os.path.join(shots, "%s-%d.png" % (name, width)))
    page.viewport(1280, 800)


def axe_checks(page, checks, axe_script, shots):
    with open(axe_script, encoding="utf-8") as f:
        source = f.read()

    def run():
        return axe_violations(page, source)

    # Every cell of the progress at its widest likely figures, 10/10/10, kept before the page
    # opens: the table must still fit a phone's width.
    kept = {}
    for level in (1, 2, 3):
        for kind in page_kinds(page):
            for n, result in enumerate(["first", "later", "shown"] * 10):
                kept["%d-%s-%d" % (level, kind, 100 + n)] = result
    found = []
    for width, height in ((1280, 800), (390, 844)):
        page.viewport(width, height)
        page.open()
        page.js("localStorage.setItem('toposort-exercises', JSON.stringify(arguments[0]));",
                kept)
        page.open()
        exercise(page, 2, "cycle", 3)
        answer(page, "0 1")
        page.js("toposortPage.exerciseHint();")
        found.append(("%d px, a wrong answer and its hint" % width, run()))
        page.js("document.getElementById('progress').open = true;")
        answer(page, "none")
        found.append(("%d px, right, and the progress open" % width, run()))
        wide = page.js("return document.documentElement.scrollWidth;")
        cell = page.js("return document.querySelector('#progress-body td').textContent;")
        if wide > width or cell != "10/10/10":
            found.append(("%d px, right, and the progress open" % width,
                          "the page %d px wide, its first cell %r" % (wide, cell)))
    page.js("localStorage.clear();")
    page.viewport(1280, 800)
    bad = [(state, v) for state, v in found if v]
    checks.check(not bad, "axe-core: no violation in the exercise's states at 1280 and 390 px, "
                 "and the page no wider than the screen",
                 "\n".join("%s: %r" % b for b in bad))
