// The session: what was typed, the options the program runs with, and its run (one for the
// session, waiting for each line: waiting_run.js), shown in the pane, the status line and the
// picture (picture.js, which the session knows only as the view it registers: showRunIn).

import { $, afterPaint } from "./dom.js";
import { startRun } from "./waiting_run.js";
import { pane } from "./pane.js";

const terminal = $("terminal");
const lineInput = $("line");

const session = {
  input: new Uint8Array(0),  // the bytes the program has read
  chunks: [],       // what was fed, {bytes, echo}, as the program read it: for a new run
  ended: false,
  typed: [],        // {text, at}: each echoed line and the output offset where it was read
  run: null,        // the run of the session
  shown: 0,         // bytes of the run's output the pane shows
  argsOverride: null,
  checkOrder: "",   // the --check answer applied: "" is no --check
  files: {},        // files put in each run's file system before it starts (for tests)
  generation: 0,    // counts new runs, so that a stale picture isn't drawn
  waited: false,    // the run waited for a line when the pane last showed it
};

// What shows the run beyond the pane and the status line, registered from above by the picture:
// entered(run, from) while the lines come, what the run wrote since `from` new; ended(run) once
// it is over; cancel() when a new run starts, clear() when the session starts again; busy()
// while a picture is still to come.
let view = { entered() {}, ended() {}, cancel() {}, clear() {}, busy: () => false };

function showRunIn(shower) {
  view = shower;
}

// ---- timings, for the test and for anyone curious: after the next frame is painted ----

const timings = { firstPrompt: null, answers: [], draws: [] };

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

let pendingEchoes = [];  // lines read since the pane was last brought up to date
let answered = [];       // when each of those lines was typed, for the timings
let settled = false;     // the pane shows the run as it waits or as it ended
let fresh = false;       // the pane still shows the run before

// The pane, the status line and the picture brought up to what the run wrote.
function show(run) {
  if (fresh) {
    pane.reset();
    fresh = false;
  }
  const from = session.shown;
  for (const echo of pendingEchoes) {
    pane.output(run.output, session.shown, echo.at);
    session.shown = Math.max(session.shown, echo.at);
    pane.typed(echo.text);
  }
  pendingEchoes = [];
  pane.output(run.output, session.shown, run.output.length);
  session.shown = run.output.length;
  pane.scrollToEnd();
  for (const typedAt of answered) {
    // From the key press to the frame that shows the answer (the picture comes after).
    afterPaint(() => timings.answers.push(performance.now() - typedAt));
  }
  answered = [];
  if (!run.over && !run.waiting) {
    terminal.dataset.state = "running";
    $("status").textContent = "The program reads the lines given.";
    return;
  }
  const over = run.over;
  // (an end after the program waited for a line: not that of a run fed a whole session)
  const justEnded = over && session.waited;
  session.waited = !over;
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
    view.ended(run);
  } else {
    view.entered(run, from);
  }
}

// A new run with the options of the moment, fed `chunks` (and then the end of input if
// `ended`), the pane started afresh.
function start(chunks, ended) {
  $("command").textContent = command(currentArgs());
  session.generation++;
  view.cancel();  // a layout still under way is of the session before
  session.input = new Uint8Array(0);
  session.chunks = [];
  session.typed = [];
  session.ended = false;
  session.shown = 0;
  pendingEchoes = [];
  answered = [];
  settled = false;
  // The pane is emptied when the new run shows, and the picture stays until the new one comes:
  // the page mustn't move under a click on its way (a change of the --check field comes at the
  // press of the button).
  fresh = true;
  terminal.dataset.state = "running";
  delete terminal.dataset.status;
  session.waited = false;
  const run = startRun(currentArgs(), {
    onTake(chunk, at) {
      if (run !== session.run) {
        return;
      }
      session.chunks.push(chunk);
      appendBytes(chunk.bytes);
      session.typed.push({ text: chunk.echo, at });
      pendingEchoes.push({ text: chunk.echo, at });
      if (chunk.typedAt !== undefined) {
        answered.push(chunk.typedAt);
      }
    },
    onProgress() {
      if (run === session.run) {
        show(run);
      }
    },
    onWait() {
      if (run === session.run) {
        show(run);
        settled = true;
        settleIdle();
      }
    },
    onExit() {
      if (run === session.run) {
        show(run);
        settled = true;
        settleIdle();
      }
    },
  }, session.files);
  session.run = run;
  for (const chunk of chunks) {
    run.feed(chunk);
  }
  if (ended) {
    session.ended = true;
    run.end();
  }
  return idle();
}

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
  if (settled && pending === 0 && held === 0 && !view.busy()) {
    const waiters = idleWaiters;
    idleWaiters = [];
    waiters.forEach((w) => w());
  }
}

// Resolves once every line given has been read and answered in the pane, and every picture
// asked for is drawn.
function idle() {
  return new Promise((resolve) => {
    idleWaiters.push(resolve);
    settleIdle();
  });
}

// Runs one change of the session after the ones before it (the change may be async), then,
// unless it returns false, a new run fed the lines read so far.
let queue = Promise.resolve();
let pending = 0;
function enqueue(change) {
  pending++;
  queue = queue
    .then(async () => {
      if ((await change()) !== false) {
        start(session.chunks, session.ended);
      }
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

function accepting() {
  return session.run && !session.run.over && !session.ended;
}

// Text typed (or bytes fed) into the program's standard input, echoed where it is read.
function send(bytes, echo, typedAt) {
  if (accepting() && session.run.feed({ bytes, echo, typedAt })) {
    settled = false;
  }
  return idle();
}

function endInput(bytes, echo) {
  if (accepting()) {
    if (bytes.length) {
      session.run.feed({ bytes, echo });
    }
    session.ended = true;
    session.run.end();
    settled = false;
  }
  return idle();
}

function restart() {
  view.clear();
  return start([], false);
}

// The options changed: a new run ("Runs as:" says with what) is fed the lines read so far.
function optionsChanged() {
  return start(session.chunks, session.ended);
}

export {
  session, timings, showRunIn, settleIdle, idle, hold, release, enqueue, currentArgs, command,
  start, send, endInput, restart, optionsChanged,
};
