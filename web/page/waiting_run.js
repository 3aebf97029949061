// The waiting run: main run once a session, suspended in its read of stdin until the next line.

import { encoder, decoder, afterPaint } from "./dom.js";
import { program } from "./program.js";

// What a run wrote to each stream.
class Output {
  constructor() {
    this.bytes = new Uint8Array(1 << 16);
    this.length = 0;
    this.segments = [];  // {err, start, end}: runs of bytes of one stream, in the order written
  }
  // `bytes` written to standard output, or to standard error with `err`.
  push(bytes, err) {
    const end = this.length + bytes.length;
    if (end > this.bytes.length) {
      const bigger = new Uint8Array(Math.max(end, this.bytes.length * 2));
      bigger.set(this.bytes.subarray(0, this.length));
      this.bytes = bigger;
    }
    this.bytes.set(bytes, this.length);  // (from the program's signed heap: -1 is 255)
    const last = this.segments[this.segments.length - 1];
    if (last && last.err === err && last.end === this.length) {
      last.end = end;
    } else {
      this.segments.push({ err, start: this.length, end });
    }
    this.length = end;
  }
  // The bytes [start, end) as pieces of text, each with the stream it was written to.
  pieces(start, end) {
    const result = [];
    for (const s of this.segments) {
      const a = Math.max(s.start, start);
      const b = Math.min(s.end, end);
      if (a < b) {
        result.push({ err: s.err, text: decoder.decode(this.bytes.subarray(a, b)) });
      }
    }
    return result;
  }
  text(start, end) {
    return decoder.decode(this.bytes.subarray(start, end));
  }
}

// While lines are at hand the program reads on without a pause; every so often it stops for a
// frame, so that the page shows how far it got and takes the keys pressed meanwhile.
const BREATH_MS = 250;

// Starts main with `args`. `events`: onTake(chunk, at) when the program reads the first byte of
// a chunk fed, `at` being the length of its output then; onWait() when it waits for a line and
// none is at hand; onProgress() at each pause of a long run of lines; onExit() at the end.
// `files` ({name: bytes or text}) are put in the run's file system before main starts.
export function startRun(args, events, files = {}) {
  const output = new Output();
  const queue = [];       // chunks fed, {bytes, ...}, not yet read to their end
  let taken = 0;          // bytes of queue[0] already read
  let inputEnded = false;
  let suspended = null;   // {room, reply}: the read that waits for a line
  let lastBreath = performance.now();
  let module = null;

  const run = {
    output,
    waiting: false,  // the program waits for a line
    over: false,
    status: null,
    abort: null,
    feed(chunk) {
      if (this.over) {
        return false;
      }
      queue.push(chunk);
      wake();
      return true;
    },
    end() {
      inputEnded = true;
      wake();
    },
    readFile(name) {
      try {
        return module.FS.readFile(name);
      } catch (e) {
        return null;
      }
    },
  };

  // One read's bytes: at most a line, as a terminal gives, and at most `room`.
  function nextBytes(room) {
    const chunk = queue[0];
    if (taken === 0) {
      events.onTake(chunk, output.length);
    }
    const rest = chunk.bytes.subarray(taken);
    const newline = rest.indexOf(10);
    const bytes = rest.subarray(0, Math.min(room, newline < 0 ? rest.length : newline + 1));
    taken += bytes.length;
    if (taken === chunk.bytes.length) {
      queue.shift();
      taken = 0;
    }
    return bytes;
  }

  function readStdin(room, reply) {
    while (queue.length && queue[0].bytes.length === 0) {
      queue.shift();
    }
    if (queue.length) {
      if (performance.now() - lastBreath < BREATH_MS) {
        reply(nextBytes(room));
        return;
      }
      queueMicrotask(() => {
        events.onProgress();
        afterPaint(() => {
          lastBreath = performance.now();
          reply(nextBytes(room));
        });
      });
      return;
    }
    if (inputEnded) {
      reply(new Uint8Array(0));
      return;
    }
    suspended = { room, reply };
    run.waiting = true;
    queueMicrotask(() => {
      if (run.waiting && suspended && !waking) {
        events.onWait();
      }
    });
  }

  // The suspended read goes on once the caller is done: lines given together (a paste) are
  // all there by then, and are read in one go. Not in a task of its own, which would wait for
  // the frame that the key press brings.
  let waking = false;
  function wake() {
    if (waking || !suspended) {
      return;
    }
    waking = true;
    queueMicrotask(() => {
      waking = false;
      if (!suspended || (!queue.length && !inputEnded)) {
        return;
      }
      const { room, reply } = suspended;
      suspended = null;
      run.waiting = false;
      lastBreath = performance.now();
      readStdin(room, reply);
    });
  }

  function finish(status, abort) {
    if (run.over) {
      return;
    }
    run.over = true;
    run.waiting = false;
    run.status = abort === null ? status : null;
    run.abort = abort;
    queueMicrotask(() => events.onExit());
  }

  module = {
    noInitialRun: true,
    readStdin,
    preRun: [
      () => {
        for (const [name, data] of Object.entries(files)) {
          module.FS.writeFile(name, data);
        }
      },
    ],
    // Each write of the program whole: a long session writes megabytes.
    onRuntimeInitialized() {
      for (const [fd, err] of [[1, false], [2, true]]) {
        const stream = module.FS.getStream(fd);
        stream.stream_ops = Object.assign({}, stream.stream_ops, {
          write: (_stream, buffer, offset, length) => {
            output.push(buffer.subarray(offset, offset + length), err);
            return length;
          },
        });
      }
    },
    onExit: (status) => finish(status, null),
    onAbort: (what) => finish(null, String(what)),
    instantiateWasm: (imports, receive) => {
      program()
        .then((compiled) => WebAssembly.instantiate(compiled, imports))
        .then((instance) => receive(instance))
        .catch((e) => finish(null, String(e)));
      return {};  // the exports come later, through receive
    },
  };

  // main's arguments, as the C library hands them over: argv[0] first, then a null.
  function argv() {
    const words = ["toposort"].concat(args).map((a) => encoder.encode(a + "\0"));
    const pointers = module._malloc(4 * (words.length + 1));
    words.forEach((w, i) => {
      const p = module._malloc(w.length);
      module.HEAPU8.set(w, p);
      module.HEAPU32[(pointers >> 2) + i] = p;
    });
    module.HEAPU32[(pointers >> 2) + words.length] = 0;
    return [words.length, pointers];
  }

  // An exit of the program comes as an exception, after onExit has told its status.
  function ended(e) {
    if (e && e.name === "ExitStatus") {
      finish(e.status, null);
    } else {
      finish(null, String(e));
    }
  }

  createToposort(module)
    .then(() => module.ccall("main", "number", ["number", "number"], argv(), { async: true }))
    .then((status) => {
      try {
        module._exit(status);  // exit's flush of the streams and its handlers, as main's return
      } catch (e) {
        ended(e);
      }
      finish(status, null);
    })
    .catch(ended);
  return run;
}

