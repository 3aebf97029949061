"""The timings: the first prompt, the answer in a long session, lines pasted at once."""




def first_prompt_timings(page, runs=3):
    times = []
    for _ in range(runs):
        page.open()
        times.append(page.js("return toposortPage.timings.firstPrompt;"))
    return times


def answer_timings(page, vertices=1000, measured=5):
    """A session of `vertices` vertices and as many pairs, the last `measured` of them typed,
    each timed from its Enter to the frame that shows the program's answer."""
    page.open()
    pairs = ["%d %d" % ((i * 37 + 11) % vertices, (i * 53 + 7) % vertices)
             for i in range(vertices)]
    # The session up to there pasted at once (typing it key by key takes Selenium a minute).
    paste(page, "\n".join([str(vertices)] + pairs[:-measured]) + "\n")
    for text in pairs[-measured:]:
        page.type_line(text)
    page.wait_for("toposortPage.timings.answers.length === %d" % measured)
    answers = page.js("return toposortPage.timings.answers;")
    listings = page.js("""return toposortPage.paneText()
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != len(pairs):
        raise AssertionError("%d listings for %d pairs typed" % (listings, len(pairs)))
    return answers[-measured:]


def paste(page, text):
    """`text` pasted into the line; the time until the page has shown the last answer, in ms."""
    return page.driver.execute_async_script("""
        const done = arguments[arguments.length - 1];
        const data = new DataTransfer();
        data.setData('text/plain', arguments[0]);
        const started = performance.now();
        document.getElementById('line').dispatchEvent(new ClipboardEvent('paste',
            {clipboardData: data, bubbles: true, cancelable: true}));
        toposortPage.idle().then(() => done(performance.now() - started));""", text)


def paste_timings(page, vertices=300, lines=500):
    """A session of `lines` lines pasted into the line at once: the time until the page has
    shown the program's last answer, the same input run alone (the program's own speed, with no
    page to show it), and how often the pane and the picture changed meanwhile."""
    page.open()
    text = "\n".join([str(vertices)] + ["%d %d" % ((i * 37 + 11) % vertices,
                                                  (i * 53 + 7) % vertices)
                                         for i in range(lines - 1)]) + "\n"
    alone = page.driver.execute_async_script(
        "toposortPage.runAlone(arguments[0]).then(arguments[arguments.length - 1]);",
        list(text.encode()))
    page.js("""window.changes = {pane: 0, picture: 0};
        new MutationObserver(() => changes.pane++).observe(document.getElementById('terminal'),
            {childList: true, subtree: true, characterData: true});
        new MutationObserver(() => changes.picture++).observe(document.getElementById('graph'),
            {childList: true});""")
    elapsed = paste(page, text)
    changes = page.js("return changes;")
    changes["drawn"] = page.js("return toposortPage.timings.draws.slice(-1)[0];")
    listings = page.js("""return toposortPage.paneText()
                              .split('Adjacencies: All Vertices').length - 1;""")
    if listings != lines - 1 or page.state() != "waiting":
        raise AssertionError("%d listings for %d pairs pasted" % (listings, lines - 1))
    return elapsed, alone, changes
