// The run of the program: what it wrote to each stream (Output), the program compiled once, and
// one run of main (createToposort, from toposort.js) on given bytes of standard input.

import { startRun } from "./waiting_run.js";

export function $(id) {
  return document.getElementById(id);
}
export const encoder = new TextEncoder();
export const decoder = new TextDecoder();

export class Output {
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

// The program compiled once; each run only instantiates it. Over HTTP its .wasm is fetched and
// compiled as it arrives; from file://, where nothing can be fetched, it comes as base64 in a
// script (toposort-wasm.js), loaded only then.
let compiled = null;
export function program() {
  if (!compiled) {
    compiled = location.protocol === "file:" ? fromScript()
      : fromNetwork().catch(() => fromScript());
  }
  return compiled;
}

async function fromNetwork() {
  try {
    return await WebAssembly.compileStreaming(fetch("toposort.wasm"));
  } catch (e) {
    // A host that serves it with another type than application/wasm: compiled from its bytes.
    const response = await fetch("toposort.wasm");
    if (!response.ok) {
      throw new Error("toposort.wasm: " + response.status);
    }
    return WebAssembly.compile(await response.arrayBuffer());
  }
}

function fromScript() {
  return new Promise((resolve, reject) => {
    const script = document.createElement("script");
    script.src = "toposort-wasm.js";
    script.onload = resolve;
    script.onerror = () => reject(new Error("toposort-wasm.js could not be loaded"));
    document.head.appendChild(script);
  }).then(() => {
    const text = atob(window.toposortWasm);
    delete window.toposortWasm;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      bytes[i] = text.charCodeAt(i);
    }
    return WebAssembly.compile(bytes);
  });
}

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

