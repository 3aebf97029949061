// The start of the page, and the hooks its test drives it by.

import { $, decoder, afterPaint } from "./dom.js";
import { runProgram } from "./run.js";
import { session, timings, send, endInput, optionsChanged, idle } from "./session.js";
import { picture } from "./picture.js";
import { pane } from "./pane.js";
import { walk } from "./walk.js";
// What only adds to the page: its handlers, and the step-throughs, each registered in this order
// (Depth-first first, then Kahn).
import "./dfs.js";
import "./kahn.js";
import "./practice.js";
import "./controls.js";
import { examples } from "./examples.js";
import { link } from "./link.js";
import "./pointer.js";
import "./downloads.js";
import { editor } from "./editor.js";
import { exerciseHooks } from "./exercise_panel.js";
import { printHooks } from "./print_sheet.js";
import "./offline.js";

// For tests: the same paths as the controls, plus bytes that no input line carries.
window.toposortPage = {
  timings,
  // Bytes into standard input as typed lines go, then the end of input if `end`.
  feed(byteValues, end) {
    const bytes = Uint8Array.from(byteValues);
    const echo = decoder.decode(bytes);
    return end ? endInput(bytes, echo) : send(bytes, echo);
  },
  // The program's arguments instead of those of the checkboxes (null: the checkboxes again).
  setArguments(args) {
    session.argsOverride = args;
    return optionsChanged();
  },
  // Files ({name: array of bytes}) put in the file system of every run of the session.
  setFiles(files) {
    session.files = {};
    for (const [name, bytes] of Object.entries(files || {})) {
      session.files[name] = Uint8Array.from(bytes);
    }
  },
  // A file that the latest run left in its in-memory file system, as an array of bytes.
  readFile(name) {
    const bytes = session.run && session.run.readFile(name);
    return bytes ? Array.from(bytes) : null;
  },
  idle,
  // The pane's whole text, less the typed lines and standard error if told, whatever part of
  // it is drawn; the typed lines, and the stderr parts.
  paneText: (without) => pane.text(without || []),
  paneMarked: (cls) => pane.marked(cls),
  paneLength: () => pane.text().length,
  // The program alone on these bytes and the end of input, with no pane to show it: how long
  // it takes, in ms.
  runAlone(byteValues) {
    const started = performance.now();
    return runProgram([], Uint8Array.from(byteValues))
      .then(() => performance.now() - started);
  },
  examples: () => examples.list.map((e) => e.lines),
  walkSteps() {
    const state = walk.state;
    return state ? state.walked.steps.map((s) => s.line) : null;
  },
  walkPosition() {
    return walk.state ? walk.state.position : null;
  },
  walkTo(position) {
    walk.walkTo(position);
  },
  // The picture's layout: whether one is under way; the time it is given (in ms) before the
  // page goes on without it.
  layingOut: () => picture.layout.pending !== null,
  setLayoutBudget(ms) {
    picture.layout.budget = ms;
  },
  // The link's limit (characters after the "#") and the check of a fragment's text.
  linkLimit: link.LIMIT,
  linkCheckOf: (text) => link.checkOf(text),
  // How many bytes the program has read in this session.
  inputLength: () => session.input.length,
  // The graph drawn by hand ({vertices: [{x, y, name}], edges: [[u, v]]}) and its session.
  drawn: () => editor.model,
  drawnSession: () => editor.sessionText(),
  ...exerciseHooks,
  ...printHooks,
};

$("line").focus();
// The session of a link, if the page was opened with one.
link.open().then(() =>
  afterPaint(() => {
    timings.firstPrompt = performance.now();
  }),
);
