// The start of the page, and the hooks its test drives it by.
"use strict";

(() => {
  const { $, session, timings, afterPaint } = site;

  // For tests: the same paths as the controls, plus bytes that no input line carries.
  window.toposortPage = {
    timings,
    // Bytes into standard input as typed lines go, then the end of input if `end`.
    feed(byteValues, end) {
      const bytes = Uint8Array.from(byteValues);
      const echo = site.decoder.decode(bytes);
      return end ? site.endInput(bytes, echo) : site.send(bytes, echo);
    },
    // The program's arguments instead of those of the checkboxes (null: the checkboxes again).
    setArguments(args) {
      session.argsOverride = args;
      return site.optionsChanged();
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
    idle: site.idle,
    // The program alone on these bytes and the end of input, with no pane to show it: how long
    // it takes, in ms.
    runAlone(byteValues) {
      const started = performance.now();
      return site.runProgram([], Uint8Array.from(byteValues))
        .then(() => performance.now() - started);
    },
    examples: () => site.examples.list.map((e) => e.lines),
    walkSteps() {
      const state = site.walk.state;
      return state ? state.walked.steps.map((s) => s.line) : null;
    },
    walkPosition() {
      return site.walk.state ? site.walk.state.position : null;
    },
    walkTo(position) {
      site.walk.walkTo(position);
    },
    // The picture's layout: whether one is under way; the time it is given (in ms) before the
    // page goes on without it.
    layingOut: () => site.picture.layout.pending !== null,
    setLayoutBudget(ms) {
      site.picture.layout.budget = ms;
    },
  };

  $("line").focus();
  // The session of a link, if the page was opened with one.
  site.link.open().then(() =>
    afterPaint(() => {
      timings.firstPrompt = performance.now();
    }),
  );
})();
