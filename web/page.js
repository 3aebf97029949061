// The page around toposort compiled to WebAssembly (createToposort, from toposort.js).
//
// The dialogue reads std::cin, which blocks; a page can't. The program is deterministic, so it is
// run again from the start on everything typed so far, and its output is shown up to the point
// where it asks for more: a read of standard input that gets nothing at all. Up to there the
// output is the same in every run, so each run only adds to what the pane already shows.
"use strict";

(() => {
  // Graphviz lays out a few hundred vertices in well under a second; beyond that the dialogue
  // goes on without a picture.
  const DRAW_LIMIT_VERTICES = 300;
  const DRAW_LIMIT_EDGES = 1500;
  // Where the run made for the picture writes its --dot file, in the run's in-memory files.
  const PICTURE_FILE = "/toposort-picture.dot";
  // A tty returns at most a line per read; reads are kept short of the C library's buffer
  // (1024 bytes) too, so that every read ends with a null from us, and the next call to the
  // callback is known to start a new read.
  const READ_CAP = 512;

  const $ = (id) => document.getElementById(id);
  const terminal = $("terminal");
  const lineInput = $("line");
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // ---- one run of the program ----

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
  // then ends its input there, so that the run comes to an end.
  function runProgram(args, input, ended) {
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

  // ---- the session: what was typed, and the pane ----

  const session = {
    input: new Uint8Array(0),
    ended: false,
    typed: [],        // {text, at}: each echoed line and the output offset where it was typed
    run: null,        // the latest run
    shown: 0,         // bytes of the run's output the pane shows
    argsOverride: null,
    generation: 0,    // counts restarts, so that a stale picture isn't drawn
    typedAt: undefined,  // when the line being answered was typed, for the timings
  };

  function currentArgs() {
    if (session.argsOverride) {
      return session.argsOverride.slice();
    }
    const args = [];
    if ($("opt-explain").checked) {
      args.push("--explain");
    }
    if ($("opt-check").checked) {
      args.push("--check", $("opt-check-order").value);
    }
    return args;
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

  // The pane holds its text in blocks of some thousands of characters, each starting at the
  // beginning of a line: the browser then lays out only the last block as text is added, not
  // the whole of a long session. Blocks add nothing to the text, nor to a copy of it.
  const BLOCK_SIZE = 8192;
  const pane = {
    block: null,
    size: 0,
    atLineStart: true,
    reset() {
      terminal.replaceChildren();
      this.block = null;
      this.size = 0;
      this.atLineStart = true;
    },
    add(node, text) {
      if (!this.block || (this.atLineStart && this.size >= BLOCK_SIZE)) {
        this.block = document.createElement("div");
        this.block.className = "block";
        terminal.appendChild(this.block);
        this.size = 0;
      }
      this.block.appendChild(node);
      this.size += text.length;
      if (text.length) {
        this.atLineStart = text.endsWith("\n");
      }
    },
    output(output, start, end) {
      for (const piece of output.pieces(start, end)) {
        if (piece.err) {
          const span = document.createElement("span");
          span.className = "stderr";
          span.textContent = piece.text;
          this.add(span, piece.text);
        } else {
          // A long piece goes into several blocks, cut after a newline.
          let text = piece.text;
          while (text.length > BLOCK_SIZE) {
            const cut = text.indexOf("\n", BLOCK_SIZE - 1);
            if (cut < 0 || cut === text.length - 1) {
              break;
            }
            this.add(document.createTextNode(text.slice(0, cut + 1)), text.slice(0, cut + 1));
            text = text.slice(cut + 1);
          }
          this.add(document.createTextNode(text), text);
        }
      }
    },
    typed(text) {
      const span = document.createElement("span");
      span.className = "typed";
      span.textContent = text;
      this.add(span, text);
    },
  };

  // The pane from scratch: the output with each typed line where it was typed.
  function renderAll() {
    const run = session.run;
    pane.reset();
    let at = 0;
    for (const t of session.typed) {
      const upTo = Math.min(t.at, run.cut);
      if (upTo > at) {
        pane.output(run.output, at, upTo);
        at = upTo;
      }
      pane.typed(t.text);
    }
    pane.output(run.output, at, run.cut);
    session.shown = run.cut;
  }

  function scrollToEnd() {
    terminal.scrollTop = terminal.scrollHeight;
  }

  // Called after each run: the pane, the status line and the picture.
  function showRun(run, previous) {
    session.run = run;
    if (previous && run.cut >= session.shown && run.output.samePrefix(previous.output, session.shown)) {
      pane.output(run.output, session.shown, run.cut);
      session.shown = run.cut;
    } else {
      renderAll();
    }
    scrollToEnd();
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
    if (over) {
      showPicture(run);
    } else {
      drawEntered(run);
    }
  }

  let queue = Promise.resolve();
  let pending = 0;
  let idleWaiters = [];

  function settleIdle() {
    if (pending === 0 && !picture.busy) {
      const waiters = idleWaiters;
      idleWaiters = [];
      waiters.forEach((w) => w());
    }
  }

  // Runs one change of the session after the ones before it, then the program again.
  function enqueue(change) {
    pending++;
    queue = queue
      .then(async () => {
        const previous = session.run;
        const again = change();
        if (again === false) {
          return;
        }
        terminal.dataset.state = "running";
        const run = await runProgram(currentArgs(), session.input, session.ended);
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
      picture.clear();
      return "full";
    });
  }

  // ---- timings, for the test and for anyone curious: after the next frame is painted ----

  const timings = { firstPrompt: null, answers: [], draws: [] };
  let keyTime = null;

  function afterPaint(callback) {
    requestAnimationFrame(() => setTimeout(callback, 0));
  }

  // ---- the picture ----

  const picture = {
    busy: false,
    request: null,  // {dot, then, generation}: the latest picture asked for
    nodes: new Map(),
    edges: new Map(),
    walk: null,
    clear() {
      this.request = null;
      this.walk = null;
      $("walk").hidden = true;
      $("graph").replaceChildren();
      $("graph-note").textContent = "";
    },
  };

  let vizInstance = null;
  function viz() {
    if (!vizInstance) {
      vizInstance = new Promise((resolve, reject) => {
        const go = () => Viz.instance().then(resolve, reject);
        if (window.Viz) {
          go();
        } else {
          window.addEventListener("load", go, { once: true });
        }
      });
    }
    return vizInstance;
  }

  function note(text) {
    $("graph-note").textContent = text;
  }

  function draw(dot, then) {
    picture.request = { dot, then, generation: session.generation };
    if (picture.busy) {
      return;  // the drawing under way picks up the latest request when it is done
    }
    picture.busy = true;
    // After the terminal's answer is on the screen: the answer first, then the picture.
    afterPaint(async () => {
      try {
        while (picture.request) {
          const request = picture.request;
          picture.request = null;
          const graphviz = await viz();
          if (request.generation !== session.generation) {
            continue;
          }
          const started = performance.now();
          const svg = graphviz.renderSVGElement(request.dot);
          svg.setAttribute("role", "img");
          $("graph").replaceChildren(svg);
          fitPicture();
          indexPicture(svg);
          timings.draws.push(performance.now() - started);
          if (request.then) {
            request.then();
          }
        }
      } catch (e) {
        note("The picture could not be drawn: " + e);
      } finally {
        picture.busy = false;
        settleIdle();
      }
    });
  }

  // Graphviz's own size, made smaller to fit the box, but not below a size whose labels can be
  // read: a wide picture on a narrow screen scrolls sideways within its box instead.
  const SMALLEST_SCALE = 0.6;
  function fitPicture() {
    const svg = $("graph").querySelector("svg");
    if (!svg || !svg.viewBox.baseVal) {
      return;
    }
    const natural = svg.viewBox.baseVal.width * (4 / 3);  // points to CSS pixels
    const room = $("graph").clientWidth;
    const scale = Math.min(1, Math.max(SMALLEST_SCALE, room / natural));
    svg.style.width = natural * scale + "px";
    svg.style.height = "auto";
  }
  window.addEventListener("resize", fitPicture);

  function titleOf(g) {
    const title = g.querySelector("title");
    return title ? title.textContent : "";
  }

  // The picture's vertices and edges by name: a vertex by its id, an edge by "u->v".
  function indexPicture(svg) {
    picture.nodes = new Map();
    picture.edges = new Map();
    for (const g of svg.querySelectorAll("g.node")) {
      const name = titleOf(g);
      if (/^\d+$/.test(name)) {
        picture.nodes.set(name, g);
      }
    }
    for (const g of svg.querySelectorAll("g.edge")) {
      if (!g.classList.contains("legend")) {
        picture.edges.set(titleOf(g), g);
      }
    }
  }

  // The vertex count, as the program's line after it says it, and where that line is in `text`.
  function vertexCount(text) {
    const countLine = "NOTE: All vertex IDs must be from zero to ";
    const at = text.lastIndexOf(countLine);
    return at < 0 ? null : { at, count: parseInt(text.slice(at + countLine.length), 10) + 1 };
  }

  // During entry: the graph as the program's last listing shows it.
  function drawEntered(run) {
    const text = run.output.text(0, run.cut);
    const counted = vertexCount(text);
    if (!counted) {
      picture.clear();
      note("The graph is drawn here once the vertex count is entered.");
      return;
    }
    const note_ = counted.at;
    const count = counted.count;
    if (!(count > 0)) {
      picture.clear();
      note("A graph without vertices.");
      return;
    }
    if (count > DRAW_LIMIT_VERTICES) {
      picture.clear();
      note(count + " vertices are more than this page draws (" + DRAW_LIMIT_VERTICES + ").");
      return;
    }
    const lists = [];
    const header = "Adjacencies: All Vertices and their respective adj lists:\n";
    const listing = text.lastIndexOf(header);
    let entries = 0;
    if (listing > note_) {
      const lines = text.slice(listing + header.length).split("\n", count);
      for (const line of lines) {
        const m = /^(\d+)-> (.*)$/.exec(line);
        if (m) {
          const targets = m[2].split(", ").filter((t) => t.trim() !== "");
          lists.push([m[1], targets]);
          entries += targets.length;
        }
      }
    }
    if (entries > DRAW_LIMIT_EDGES) {
      picture.clear();
      note(entries + " edges are more than this page draws (" + DRAW_LIMIT_EDGES + ").");
      return;
    }
    let dot =
      "digraph entered {\n  rankdir=LR;\n" +
      '  node [shape=circle, fontname="Helvetica", style=filled, fillcolor="#eef3fb"];\n';
    for (let v = 0; v < count; v++) {
      dot += "  " + v + ";\n";
    }
    for (const [u, targets] of lists) {
      for (const v of targets) {
        dot += "  " + u + " -> " + v.trim() + ";\n";
      }
    }
    dot += "}\n";
    note(
      "The graph as entered so far: " + count + " vertices, " + entries +
        (entries === 1 ? " edge." : " edges."),
    );
    $("walk").hidden = true;
    picture.walk = null;
    draw(dot, null);
  }

  // After the order: the program run once more on the same input with --explain and --dot,
  // for the picture and the walk (the pane keeps the run with the options chosen).
  async function showPicture(run) {
    const text = run.output.text(0, run.output.length);
    if (!/\nReady to perform topological sort\n/.test(text)) {
      picture.clear();
      note(text.length ? "No order was printed, so there is no search to show." : "");
      return;
    }
    const counted = vertexCount(text);
    if (counted && counted.count > DRAW_LIMIT_VERTICES) {
      picture.clear();
      note(counted.count + " vertices are more than this page draws (" + DRAW_LIMIT_VERTICES +
           ").");
      return;
    }
    const generation = session.generation;
    picture.busy = true;
    let own;
    try {
      own = await runProgram(["--explain", "--dot=" + PICTURE_FILE], session.input, true);
    } finally {
      picture.busy = false;
    }
    if (generation !== session.generation) {
      settleIdle();
      return;
    }
    const dotBytes = own.readFile(PICTURE_FILE);
    const walk = parseWalk(own.output.text(0, own.output.length));
    if (!dotBytes) {
      note("The program wrote no picture.");
      settleIdle();
      return;
    }
    const vertices = walk.steps.filter((s) => s.kind === "enter").length;
    const edges = walk.steps.filter((s) => s.kind === "edge").length;
    if (vertices > DRAW_LIMIT_VERTICES || edges > DRAW_LIMIT_EDGES) {
      picture.clear();
      note("This graph is larger than this page draws.");
      settleIdle();
      return;
    }
    note(
      "The graph as toposort searched it (its --dot picture): vertices left to right in the " +
        "printed order. Step through the search below.",
    );
    draw(decoder.decode(dotBytes), () => startWalk(walk));
  }

  // ---- the walk of --explain ----

  const EVENT = /^\s*(enter|finish) (\d+) [df]=(\d+)$/;
  const EDGE = /^\s*(\d+) -> (\d+) (tree|back|forward|cross)\b/;

  function parseWalk(text) {
    const steps = [];
    let cycle = [];
    const start = text.indexOf("\nThe search, step by step");
    for (const line of start >= 0 ? text.slice(start).split("\n") : []) {
      let m;
      if ((m = EVENT.exec(line))) {
        steps.push({ kind: m[1], vertex: m[2], line: line.trim() });
      } else if ((m = EDGE.exec(line))) {
        steps.push({ kind: "edge", from: m[1], to: m[2], cls: m[3], line: line.trim() });
      } else if ((m = /^Cycle: (.*)$/.exec(line))) {
        cycle = m[1].split(" -> ");
      }
    }
    return { steps, cycle };
  }

  function startWalk(walk) {
    picture.walk = { steps: walk.steps, cycle: walk.cycle, position: 0 };
    const list = $("walk-lines");
    list.replaceChildren(
      ...walk.steps.map((step, i) => {
        const li = document.createElement("li");
        li.textContent = step.line;
        li.addEventListener("click", () => walkTo(i + 1));
        return li;
      }),
    );
    $("walk").hidden = walk.steps.length === 0;
    walkTo(0);
    if (document.activeElement === document.body || document.activeElement === lineInput ||
        !document.activeElement) {
      (walk.steps.length ? $("walk-next") : $("restart")).focus();
    }
  }

  // Shows the search after `position` steps: which vertices are entered, on the path or
  // finished, which edges were looked at, and the step's own vertex or edge picked out.
  function walkTo(position) {
    const walk = picture.walk;
    if (!walk) {
      return;
    }
    position = Math.max(0, Math.min(walk.steps.length, position));
    walk.position = position;
    const state = new Map();
    const seen = new Set();
    for (let i = 0; i < position; i++) {
      const step = walk.steps[i];
      if (step.kind === "enter") {
        state.set(step.vertex, "open");
      } else if (step.kind === "finish") {
        state.set(step.vertex, "done");
      } else {
        seen.add(step.from + "->" + step.to);
      }
    }
    const current = position > 0 ? walk.steps[position - 1] : null;
    const svg = $("graph").querySelector("svg");
    if (svg) {
      svg.classList.toggle("walking", position > 0);
    }
    for (const [name, g] of picture.nodes) {
      const s = state.get(name) || "new";
      g.classList.remove("walk-new", "walk-open", "walk-done", "walk-current");
      if (position > 0) {
        g.classList.add("walk-" + s);
      }
      if (current && current.kind !== "edge" && current.vertex === name) {
        g.classList.add("walk-current");
      }
    }
    for (const [name, g] of picture.edges) {
      g.classList.remove("walk-unseen", "walk-current");
      if (position > 0 && !seen.has(name)) {
        g.classList.add("walk-unseen");
      }
      if (current && current.kind === "edge" && current.from + "->" + current.to === name) {
        g.classList.add("walk-current");
      }
    }
    const list = $("walk-lines");
    const items = list.children;
    for (let i = 0; i < items.length; i++) {
      if (i === position - 1) {
        items[i].setAttribute("aria-current", "step");
        // Within the list only: scrollIntoView would move the whole page too.
        const top = items[i].offsetTop;
        const bottom = top + items[i].offsetHeight;
        if (top < list.scrollTop) {
          list.scrollTop = top;
        } else if (bottom > list.scrollTop + list.clientHeight) {
          list.scrollTop = bottom - list.clientHeight;
        }
      } else {
        items[i].removeAttribute("aria-current");
      }
    }
    $("walk-position").textContent = "Step " + position + " of " + walk.steps.length;
    let line = current
      ? current.line
      : "Before the search: Next (or \u2192) takes one step of it.";
    if (walk.cycle.length && position === walk.steps.length) {
      line += " \u2014 cycle " + walk.cycle.join(" -> ") + ", drawn in red.";
    }
    $("walk-line").textContent = line;
    $("walk-back").disabled = position === 0;
    $("walk-next").disabled = position === walk.steps.length;
  }

  // ---- the controls ----

  lineInput.addEventListener("keydown", (event) => {
    if (event.key === "Enter") {
      keyTime = event.timeStamp;
    } else if ((event.key === "d" || event.key === "D") && event.ctrlKey && !event.altKey &&
               !event.metaKey) {
      event.preventDefault();
      const text = lineInput.value;
      lineInput.value = "";
      endInput(encoder.encode(text), text);
    }
  });

  $("line-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const started = keyTime !== null ? keyTime : performance.now();
    keyTime = null;
    const text = lineInput.value;
    lineInput.value = "";
    send(encoder.encode(text + "\n"), text + "\n", started);
  });

  $("end-input").addEventListener("click", () => {
    const text = lineInput.value;
    lineInput.value = "";
    endInput(encoder.encode(text), text);
    lineInput.focus();
  });

  $("restart").addEventListener("click", () => {
    restart().then(() => lineInput.focus());
  });

  function optionsChanged() {
    $("command").textContent = ["toposort"].concat(currentArgs()).map(shellWord).join(" ");
    enqueue(() => "full");
  }
  $("opt-explain").addEventListener("change", optionsChanged);
  $("opt-check").addEventListener("change", optionsChanged);
  $("opt-check-order").addEventListener("change", () => {
    if ($("opt-check").checked) {
      optionsChanged();
    }
  });

  $("walk-next").addEventListener("click", () => picture.walk && walkTo(picture.walk.position + 1));
  $("walk-back").addEventListener("click", () => picture.walk && walkTo(picture.walk.position - 1));

  document.addEventListener("keydown", (event) => {
    const target = event.target;
    if (!picture.walk || (target && target.tagName === "INPUT" && target.type === "text")) {
      return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const moves = { ArrowRight: 1, ArrowLeft: -1 };
    if (event.key in moves) {
      event.preventDefault();
      walkTo(picture.walk.position + moves[event.key]);
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      walkTo(event.key === "Home" ? 0 : picture.walk.steps.length);
    }
  });

  // ---- for tests: the same paths as the controls, plus bytes that no input line carries ----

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
      optionsChanged();
      return queue;
    },
    // A file that the latest run left in its in-memory file system, as an array of bytes.
    readFile(name) {
      const bytes = session.run && session.run.readFile(name);
      return bytes ? Array.from(bytes) : null;
    },
    idle() {
      return new Promise((resolve) => {
        idleWaiters.push(resolve);
        settleIdle();
      });
    },
    walkSteps() {
      return picture.walk ? picture.walk.steps.map((s) => s.line) : null;
    },
  };

  // ---- start ----

  $("command").textContent = "toposort";
  lineInput.focus();
  enqueue(() => "full").then(() =>
    afterPaint(() => {
      timings.firstPrompt = performance.now();
    }),
  );
})();
