// The run of the program: one run of main (createToposort, from toposort.js) on given bytes of
// standard input, with what it wrote to each stream and the files it left.
"use strict";

// The page's scripts share this object, each adding what it owns.
var site = {};

(() => {
  // A tty returns at most a line per read; reads are kept short of the C library's buffer
  // (1024 bytes) too, so that every read ends with a null from us, and the next call to the
  // callback is known to start a new read.
  const READ_CAP = 512;

  const decoder = new TextDecoder();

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
    samePrefix(other, length) {
      if (this.length < length || other.length < length) {
        return false;
      }
      const a = this.bytes;
      const b = other.bytes;
      for (let i = 0; i < length; i++) {
        if (a[i] !== b[i]) {
          return false;
        }
      }
      return true;
    }
  }

  // The program compiled once, from the base64 that toposort-wasm.js holds; each run only
  // instantiates it.
  let compiled = null;
  function program() {
    if (!compiled) {
      const text = atob(toposortWasm);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) {
        bytes[i] = text.charCodeAt(i);
      }
      compiled = WebAssembly.compile(bytes);
    }
    return compiled;
  }

  // Runs main with `args` on the bytes `input`. With `ended`, the end of input follows them;
  // without, the run notes where the program waits for more (`cut`, in bytes of output) and
  // then ends its input there, so that the run comes to an end. `files` ({name: text}) are put
  // in the run's file system before main starts.
  function runProgram(args, input, ended, files) {
    return new Promise((resolve) => {
      const output = new Output();
      let pos = 0;
      let readStarts = true;  // the next call to stdin is the first of a read
      let inRead = 0;         // bytes given to the current read
      let lineDone = false;
      let cut = -1;
      const module = {
        arguments: args.slice(),
        stdin: () => {
          if (cut >= 0) {
            return null;
          }
          if (readStarts) {
            if (pos === input.length) {
              if (!ended) {
                cut = output.length;  // the program would wait here for the next line
              }
              return null;  // a read that gets nothing: the end of input
            }
            readStarts = false;
            inRead = 0;
            lineDone = false;
          } else if (lineDone || pos === input.length || inRead === READ_CAP) {
            readStarts = true;
            return null;  // this read ends with what it got, as a tty's does
          }
          const byte = input[pos++];
          inRead++;
          lineDone = byte === 10;
          return byte;
        },
        stdout: (byte) => output.push([byte], false),
        stderr: (byte) => output.push([byte], true),
        // Each write of the program whole, rather than the byte at a time of the callbacks
        // above: a long session writes megabytes.
        preRun: [
          () => {
            for (const [name, text] of Object.entries(files || {})) {
              module.FS.writeFile(name, text);
            }
          },
        ],
        onRuntimeInitialized: () => {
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
            .then((compiledProgram) => WebAssembly.instantiate(compiledProgram, imports))
            .then((instance) => receive(instance))
            .catch((e) => finish(null, String(e)));
          return {};  // the exports come later, through receive
        },
      };
      let finished = false;
      function finish(status, abort) {
        if (finished) {
          return;
        }
        finished = true;
        resolve({
          output,
          waiting: cut >= 0,
          cut: cut >= 0 ? cut : output.length,
          status: cut >= 0 ? null : status,
          abort,
          readFile(name) {
            try {
              return module.FS.readFile(name);
            } catch (e) {
              return null;
            }
          },
        });
      }
      createToposort(module).catch((e) => finish(null, String(e)));
    });
  }

  site.$ = (id) => document.getElementById(id);
  site.encoder = new TextEncoder();
  site.decoder = decoder;
  site.runProgram = runProgram;
})();
