// The session: what was typed, the options the program runs with, and the runs one after
// another, each shown in the pane, the status line and the picture.
//
// The dialogue reads std::cin, which blocks; a page can't. The program is deterministic, so it is
// run again from the start on everything typed so far, and its output is shown up to the point
// where it asks for more: a read of standard input that gets nothing at all. Up to there the
// output is the same in every run, so each run only adds to what the pane already shows.
"use strict";

(() => {
  const { $, pane } = site;
  const terminal = $("terminal");
  const lineInput = $("line");

  const session = {
    input: new Uint8Array(0),
    ended: false,
    typed: [],        // {text, at}: each echoed line and the output offset where it was typed
    run: null,        // the latest run
    shown: 0,         // bytes of the run's output the pane shows
    argsOverride: null,
    checkOrder: "",   // the --check answer applied: "" is no --check
    files: {},        // files put in each run's file system before it starts (for tests)
    generation: 0,    // counts restarts, so that a stale picture isn't drawn
    typedAt: undefined,  // when the line being answered was typed, for the timings
  };

  // ---- timings, for the test and for anyone curious: after the next frame is painted ----

  const timings = { firstPrompt: null, answers: [], draws: [] };

  function afterPaint(callback) {
    requestAnimationFrame(() => setTimeout(callback, 0));
  }

  // The program's arguments as the options give them, with `order` as the --check answer (by
  // default the one applied).
  function currentArgs(order = session.checkOrder) {
    if (session.argsOverride) {
      return session.argsOverride.slice();
    }
    const args = [];
    if ($("opt-explain").checked) {
      args.push("--explain");
    }
    if ($("opt-kahn").checked) {
      args.push("--kahn");
    }
    if (order !== "") {
      args.push("--check", order);
    }
    return args;
  }

  // The command line of `args`, as a shell would take it.
  function command(args) {
    return ["toposort"].concat(args).map(shellWord).join(" ");
  }

  function shellWord(word) {
    return /^[A-Za-z0-9_@%+=:,./-]+$/.test(word) ? word : "'" + word.replace(/'/g, "'\\''") + "'";
  }

  function appendBytes(bytes) {
    const joined = new Uint8Array(session.input.length + bytes.length);
    joined.set(session.input);
    joined.set(bytes, session.input.length);
    session.input = joined;
  }

  // Called after each run: the pane, the status line and the picture.
  function showRun(run, previous) {
    const justEnded = previous && previous.waiting && !run.waiting;
    session.run = run;
    if (previous && run.cut >= session.shown && run.output.samePrefix(previous.output, session.shown)) {
      pane.output(run.output, session.shown, run.cut);
    } else {
      pane.render(run, session.typed);
    }
    session.shown = run.cut;
    pane.scrollToEnd();
    if (session.typedAt !== undefined) {
      // From the key press to the frame that shows the answer (the picture comes after).
      const typedAt = session.typedAt;
      afterPaint(() => timings.answers.push(performance.now() - typedAt));
      session.typedAt = undefined;
    }
    const over = !run.waiting;
    terminal.dataset.state = over ? "ended" : "waiting";
    if (over && run.status !== null) {
      terminal.dataset.status = String(run.status);
    } else {
      delete terminal.dataset.status;
    }
    lineInput.disabled = over;
    $("send").disabled = over;
    $("end-input").disabled = over;
    $("status").textContent = run.abort
      ? "The program stopped: " + run.abort
      : over
        ? "The program ended with exit status " + run.status + "."
        : "The program waits for your line.";
    if (justEnded) {
      // The verdict and the status stay in view, wherever the picture below goes.
      $("status").scrollIntoView({ block: "nearest" });
    }
    if (over) {
      site.picture.showOrder(run);
    } else {
      site.picture.drawEntered(run);
    }
  }

  let queue = Promise.resolve();
  let pending = 0;
  let idleWaiters = [];
  let held = 0;  // things still to come that aren't in the queue yet, such as an order's pause

  function hold() {
    held++;
  }

  function release() {
    held--;
    settleIdle();
  }

  function settleIdle() {
    if (pending === 0 && held === 0 && !site.picture.busy) {
      const waiters = idleWaiters;
      idleWaiters = [];
      waiters.forEach((w) => w());
    }
  }

  // Resolves once every change asked for has had its run and every picture asked for is drawn.
  function idle() {
    return new Promise((resolve) => {
      idleWaiters.push(resolve);
      settleIdle();
    });
  }

  // Runs one change of the session after the ones before it, then the program again (unless the
  // change returns false; "full" shows the new run from scratch). The change may be async.
  function enqueue(change) {
    pending++;
    queue = queue
      .then(async () => {
        const previous = session.run;
        const again = await change();
        if (again === false) {
          return;
        }
        terminal.dataset.state = "running";
        const run = await site.runProgram(currentArgs(), session.input, session.ended,
                                          session.files);
        showRun(run, again === "full" ? null : previous);
      })
      .catch((e) => {
        $("status").textContent = "The page failed: " + e;
      })
      .finally(() => {
        pending--;
        settleIdle();
      });
    return queue;
  }

  function programWaits() {
    return session.run && session.run.waiting;
  }

  // Text typed (or bytes fed) into the program's standard input, echoed where it was typed.
  function send(bytes, echo, typedAt) {
    return enqueue(() => {
      if (!programWaits()) {
        return false;
      }
      session.typedAt = typedAt;
      appendBytes(bytes);
      session.typed.push({ text: echo, at: session.shown });
      pane.typed(echo);
      return true;
    });
  }

  function endInput(bytes, echo) {
    return enqueue(() => {
      if (!programWaits()) {
        return false;
      }
      if (bytes.length) {
        appendBytes(bytes);
        session.typed.push({ text: echo, at: session.shown });
        pane.typed(echo);
      }
      session.ended = true;
      return true;
    });
  }

  function restart() {
    return enqueue(() => {
      session.input = new Uint8Array(0);
      session.ended = false;
      session.typed = [];
      session.shown = 0;
      session.generation++;
      site.picture.clear();
      return "full";
    });
  }

  // The options changed: "Runs as:" says so, and the session runs again with them.
  function optionsChanged() {
    $("command").textContent = command(currentArgs());
    return enqueue(() => "full");
  }

  Object.assign(site, {
    session, timings, afterPaint, settleIdle, idle, hold, release, enqueue, send, endInput,
    restart, optionsChanged, currentArgs, command,
  });
})();
