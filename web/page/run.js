// A run of the program on given bytes of standard input, all at once: for the page's own
// runs beside the session's (the picture, the checks, the exercises).

import { startRun } from "./waiting_run.js";

// Runs main with `args` on the bytes `input` and then the end of input (`ended` must be true:
// a waiting run, of waiting_run.js, that never has to wait); resolves with the run once it is
// over. `files` ({name: bytes or text}) are put in the run's file system before main starts.
export function runProgram(args, input, ended = true, files = {}) {
  if (!ended) {
    throw new Error("runProgram: the input of a run alone ends");
  }
  return new Promise((resolve) => {
    const run = startRun(args, {
      onTake() {},
      onWait() {},
      onProgress() {},
      onExit: () => resolve(run),
    }, files);
    run.feed({ bytes: input });
    run.end();
  });
}

