"""The transcript table typed into the page, and the options of the dialogue."""

import time

from toposort_grade import transcript_table

from web_checks.common import Keys, differs, session, set_order


def typeable(data):
    """Whether an input can be typed into the line: text without bytes that a text field
    can't hold (CR, NUL, tab and other control bytes, bytes that aren't UTF-8)."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return not any(ord(c) < 0x20 and c != "\n" for c in text)


def ui_arguments(args):
    """The checkboxes and the field that give exactly these arguments (in the order the page
    puts them: --explain, --kahn, --check ORDER), or None."""
    rest = list(args)
    ticked = []
    for option in ("--explain", "--kahn"):
        ticked.append(rest[:1] == [option])
        rest = rest[1:] if ticked[-1] else rest
    if not rest:
        return ticked[0], ticked[1], None
    if len(rest) == 2 and rest[0] == "--check" and rest[1]:
        return ticked[0], ticked[1], rest[1]  # (an empty box is no --check)
    return None


def run_case(page, case, use_button):
    """Types the case's input into the page; returns how the arguments and the input got
    there."""
    # (An order that is a usage error is refused by the --check box, and shown beside it: the
    # page's own check of that is in options_checks.)
    ui = ui_arguments(case.args) if case.status != 2 else None
    how = "arguments " + ("by the checkboxes" if ui else "by the test hook") + ", " \
        if case.args else ""
    # The files the case reads, in the file system of each of its runs.
    page.js("toposortPage.setFiles(arguments[0]);",
            {name: list(data) for name, data in case.infiles.items()})
    if case.infiles:
        how += "its file%s by the test hook, " % ("s" if len(case.infiles) > 1 else "")
    if ui is None:
        page.js("return toposortPage.setArguments(arguments[0]);", case.args)
        set_order(page, "")
        page.set_checkbox("opt-explain", False)
        page.set_checkbox("opt-kahn", False)
    else:
        page.js("return toposortPage.setArguments(null);")
        explain, kahn, order = ui
        set_order(page, order or "")
        page.set_checkbox("opt-explain", explain)
        page.set_checkbox("opt-kahn", kahn)
    page.element("restart").click()
    page.idle()
    if not typeable(case.input):
        # The same path as a typed line, for bytes no text field carries.
        if page.state() == "waiting":
            page.js("return toposortPage.feed(arguments[0], true);", list(case.input))
            page.idle()
        return how + "input fed as bytes"
    lines = case.input.decode("utf-8").split("\n")
    for line in lines[:-1]:
        if page.state() != "waiting":
            break  # the program has stopped reading, as it would stop reading a pipe
        page.type_line(line)
    if page.state() == "waiting":
        # The end of input, after what the last line holds without a newline.
        if use_button:
            page.element("line").send_keys(lines[-1])
            page.element("end-input").click()
        else:
            page.element("line").send_keys(lines[-1], Keys.CONTROL, "d")
        page.idle()
    return how + "input typed"


def transcript_table_checks(page, checks, table, only):
    cases = transcript_table.parse(table)
    if only:
        cases = [c for c in cases if c.name == only]
    fed = []
    for number, case in enumerate(cases):
        how = run_case(page, case, use_button=number % 2 == 1)
        if how.endswith("fed as bytes"):
            fed.append(case.name)
        problems = []
        if page.state() != "ended":
            problems.append("the program still waits for input")
        expected = case.output.decode("utf-8")
        actual = page.pane()
        if actual != expected:
            problems.append("standard output differs:\n" + differs(expected, actual))
        expected_err = (case.stderr or b"").decode("utf-8")
        if page.stderr() != expected_err:
            problems.append("standard error differs:\n" + differs(expected_err, page.stderr()))
        if page.status() != case.status:
            problems.append("status %s, expected %d" % (page.status(), case.status))
        for name, data in case.files.items():
            written = page.js("return toposortPage.readFile(arguments[0]);", name)
            if written is None or bytes(written) != data:
                problems.append("file %s differs or is missing" % name)
        checks.check(not problems, "transcript %s (%s%s)" % (
            case.name, " ".join(case.args) + ": " if case.args else "", how), "\n".join(problems))
    page.js("return toposortPage.setArguments(null);")
    page.set_checkbox("opt-explain", False)
    page.set_checkbox("opt-kahn", False)
    set_order(page, "")
    print("     cases fed as bytes, for bytes a text field can't hold: " + (", ".join(fed) or "none"))


def options_checks(page, checks):
    page.open()
    driver = page.driver
    # Ticking an option gives the line the focus: what is typed next goes to the program.
    page.element("opt-explain").click()
    page.idle()
    focused = driver.switch_to.active_element.get_attribute("id")
    driver.switch_to.active_element.send_keys("1 2")
    typed = page.element("line").get_attribute("value")
    explain = page.element("opt-explain").is_selected()
    page.element("opt-explain").click()
    page.idle()
    focused_after_untick = driver.switch_to.active_element.get_attribute("id")
    checks.check(focused == "line" and focused_after_untick == "line" and typed == "1 2"
                 and explain,
                 "ticking or unticking an option gives the focus back to the line, and typing "
                 "'1 2' then goes to the line, --explain left as it was",
                 "focus %r then %r; line %r; --explain %s" % (focused, focused_after_untick,
                                                             typed, explain))
    page.element("line").clear()
    page.element("opt-kahn").click()
    page.idle()
    kahn_focus, kahn_command = (driver.switch_to.active_element.get_attribute("id"),
                                page.element("command").text)
    page.element("opt-kahn").click()
    page.idle()
    checks.check(kahn_focus == "line" and kahn_command == "toposort --kahn"
                 and driver.switch_to.active_element.get_attribute("id") == "line"
                 and page.element("command").text == "toposort",
                 "--kahn: ticking it gives the focus back to the line and 'Runs as:' shows it",
                 "focus %r, command %r; after unticking %r" % (
                     kahn_focus, kahn_command, page.element("command").text))

    # An empty --check box is no --check: the finished session is not run again with ''.
    session(page, "3\n0 1\n-1 -1\n")
    if page.js("return !!document.getElementById('opt-check');"):
        page.set_checkbox("opt-check", True)  # (a switch of its own, where the page has one)
    page.idle()
    box = page.element("opt-check-order")
    checks.check(page.status() == 0 and "Check:" not in page.pane()
                 and page.element("command").text == "toposort"
                 and box.get_attribute("placeholder") == "type your order",
                 "an empty --check box: the option is off, 'type your order' the hint",
                 "status %r, command %r, placeholder %r, pane ends %r" % (
                     page.status(), page.element("command").text,
                     box.get_attribute("placeholder"), page.pane()[-120:]))

    # The order applies as it is typed, after a pause; "Runs as:" shows it at once.
    box.send_keys("1 0 2")
    command_at_once = page.element("command").text
    page.wait_for("document.getElementById('terminal').dataset.status === '3'", timeout=10)
    page.idle()
    verdict_typed = page.pane()
    box.send_keys(Keys.BACKSPACE * 5 + "0 2 1")
    page.element("opt-check-apply").click()
    page.idle()
    verdict_button = page.pane()
    checks.check(command_at_once == "toposort --check '1 0 2'"
                 and verdict_typed.endswith("Check: your order is not a topological order: the "
                                            "edge 0 -> 1 points backwards, 1 is placed before "
                                            "0.\n")
                 and verdict_button.endswith("Check: your order is a topological order of this "
                                             "graph, though not the one printed above: a graph "
                                             "can have several.\nWhich order: Kahn's (see "
                                             "--kahn), not the depth-first one printed above.\n")
                 and page.status() == 0
                 and page.element("command").text == "toposort --check '0 2 1'",
                 "the order applies as it is typed (after a pause) and by its button; 'Runs as:'"
                 " shows it at once",
                 "command at once %r; after typing %r; after the button %r" % (
                     command_at_once, verdict_typed[-150:], verdict_button[-150:]))

    # A usage error from the box is shown beside it; the session stays as it was.
    before, status = page.pane(without=()), page.status()
    box.send_keys(Keys.BACKSPACE * 5 + "3 x 5" + Keys.ENTER)
    time.sleep(1.5)  # longer than the pause
    page.idle()
    error = page.js("const e = document.getElementById('opt-check-error');"
                    "return e ? e.textContent : null;")
    described = page.js("""const box = document.getElementById('opt-check-order');
        return (box.getAttribute('aria-describedby') || '').split(' ').includes('opt-check-error')
            && box.getAttribute('aria-invalid') === 'true';""")
    checks.check(page.pane(without=()) == before and page.status() == status
                 and error == "toposort: invalid answer for --check: 'x' is not a vertex id"
                 and described,
                 "a usage error from the --check box is shown beside it, the session's output "
                 "left as it was",
                 "error %r, described %r; pane now ends %r" % (
                     error, described, page.pane(without=())[-200:]))
    set_order(page, "")
