"""Practice: the learner's answers judged by --check-walk."""

import re

from toposort_grade import transcript_table

from web_checks.common import Keys, session


def practice_wrong_answers(table):
    """The cases of the table in which a walk is wrong at one step and right elsewhere, by the
    session they hold: {input: {step: (the wrong line, the program's reason)}}."""
    planted = {}
    for case in transcript_table.parse(table):
        if case.args[:1] != ["--check-walk"] or not case.name.startswith("walk-wrong-"):
            continue
        output = case.output.decode()
        m = re.search(r"^Walk check: wrong at step (\d+);.*\n(Step \1 \(line \1\): .*)$", output,
                      re.M)
        if m:
            walk = case.infiles[case.args[1]].decode().split("\n")
            step = int(m.group(1))
            planted.setdefault(case.input.decode(), {})[step] = (walk[step - 1].strip(),
                                                                  m.group(2), case.name)
    return planted


def practise_answer(page, line):
    """Answers the question asked with the step `line`, by keyboard alone."""
    active = page.driver.switch_to.active_element
    enter = re.match(r"^enter (\d+)", line)
    edge = re.match(r"^\d+ -> \d+ (tree|back|forward|cross)", line)
    finish = re.match(r"^finish \d+ f=(\d+)", line)
    if enter:
        active.send_keys(enter.group(1) + Keys.ENTER)
    elif edge:
        active.send_keys(edge.group(1)[0].upper())
    else:
        active.send_keys(finish.group(1) + Keys.ENTER)
    page.idle()


def start_practice(page):
    box = page.element("practise")
    if not box.is_selected():
        box.click()
    page.idle()


def practice_checks(page, checks, table):
    page.viewport(1280, 800)
    page.open()
    groups = practice_wrong_answers(table)
    checks.check(groups, "the table has walks wrong at one step, to plant as answers: "
                 + ", ".join(name for plants in groups.values() for _, _, name in plants.values()))
    for text, plants in groups.items():
        session(page, text, explain=True)
        start_practice(page)
        steps = page.js("return toposortPage.walkSteps();")
        hidden = page.js("""return getComputedStyle(document.getElementById('walk-lines')).display
                            === 'none' && document.getElementById('walk-next').disabled
                            && !document.getElementById('opt-explain').checked;""")
        # Nothing of the answer on screen: the pane's order is out of sight (the text rendered).
        pane_shown = page.js("return document.getElementById('terminal').innerText;")
        if "Topological order" in pane_shown:
            hidden = False
        page.driver.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
        moved = page.js("return toposortPage.walkPosition();")
        shown_at = max(set(range(1, len(steps) + 1)) - set(plants))  # "Show me" there
        clicked_at = min(i for i in range(2, len(steps) + 1) if i not in plants and i != shown_at
                         and steps[i - 1].startswith("enter"))  # a vertex clicked there
        judged, wrong_kinds = [], []
        for number, line in enumerate(steps, 1):
            question = page.element("practice-question").text
            if number in plants:
                # Wrong: the same question again; "Show me" then tells the program's reason.
                answer, reason, name = plants[number]
                practise_answer(page, answer)
                verdict = page.element("practice-verdict").text
                wrong_kinds.append(name)
                asked = page.element("practice-question").text
                page.element("practice-show").click()
                page.idle()
                shown = page.element("practice-verdict").text
                if (verdict != "Wrong at step %d. Try again, or Show me." % number
                        or asked != question or shown != "%s Shown: %s." % (reason, line)):
                    judged.append("%s, step %d (%s): %r, asked %r, then %r; the program says %r"
                                  % (name, number, question, verdict, asked, shown, reason))
            elif number == shown_at:
                page.element("practice-show").send_keys(Keys.ENTER)
                page.idle()
                if page.element("practice-verdict").text != "Shown: %s." % line:
                    judged.append("Show me at step %d: %r" % (
                        number, page.element("practice-verdict").text))
            else:
                if number == clicked_at:
                    vertex = re.match(r"enter (\d+)", line).group(1)
                    page.js("""for (const g of document.querySelectorAll('#graph svg g.node'))
                        if (g.querySelector('title').textContent === arguments[0])
                          g.querySelector('ellipse').dispatchEvent(
                              new MouseEvent('click', {bubbles: true}));""", vertex)
                    page.idle()
                else:
                    practise_answer(page, line)
                verdict = page.element("practice-verdict").text
                if not verdict.startswith("Right."):
                    judged.append("step %d (%s), answered %r: %r" % (number, question, line,
                                                                     verdict))
            if page.js("return toposortPage.walkPosition();") != number:
                judged.append("step %d: the picture not at the step" % number)
        score = page.element("practice-score").text
        # The search over, the order is no secret: the pane shows it again.
        if "Topological order" not in page.js(
                "return document.getElementById('terminal').innerText;"):
            judged.append("the pane's order still out of sight after the search")
        want = "%d of %d right the first time, %d shown." % (len(steps) - len(plants) - 1,
                                                              len(steps), len(plants) + 1)
        checks.check(hidden and moved == 0 and not judged and score == want,
                     "practice by keyboard alone (a vertex clicked once), the pane's order out of "
                     "sight until the search is over: %d steps, wrong answers "
                     "planted (%s) judged as --check-walk judges them and shown, 'Show me' once "
                     "more, the score "
                     "%r" % (len(steps), ", ".join(wrong_kinds), score),
                     "walk and the pane's order out of sight, --explain off: %r; moved by an "
                     "arrow to %r; %s; score %r, expected %r" % (hidden, moved, "\n".join(judged), score, want))
    page.element("practise").click()
    page.idle()


def practise_a_little(page):
    start_practice(page)
    steps = page.js("return toposortPage.walkSteps();")
    practise_answer(page, steps[0])
    practise_answer(page, "2 -> 1 tree" if steps[1].endswith("tree") else "2 -> 1 cross")
