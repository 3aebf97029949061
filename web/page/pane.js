// The pane: the program's output as the terminal shows it, with each typed line where it was
// typed.
//
// A session can write hundreds of megabytes (a count of ten million lists ten million
// vertices), so the pane keeps its text as bytes and draws only the rows in sight and a margin
// around them: a virtual list. Every row is as wide as the pane holds characters (the text is
// monospaced and wraps at any character), so where any row lies is known without laying it out;
// a long line is drawn only in the part of it in sight. The whole text stays in the bytes, for
// Copy and the downloads.

import { $, decoder, encoder } from "./dom.js";

const terminal = $("terminal");
const OVERSCAN = 1500;  // rows drawn above and below those in sight (a short session: all of them)
const MAX_HEIGHT = 8e6;  // px: past that the scrollbar stands for the rows in proportion

function grow(array, length) {
  if (length <= array.length) {
    return array;
  }
  const bigger = new array.constructor(Math.max(length, array.length * 2));
  bigger.set(array);
  return bigger;
}

const space = document.createElement("div");
space.className = "pane-space";
const view = document.createElement("div");
view.className = "pane-view";
space.appendChild(view);
// A hundred lines, the first of a hundred characters, in a box of no size: the rows' measure.
const probe = document.createElement("div");
probe.className = "pane-probe";
probe.setAttribute("aria-hidden", "true");
const probeText = document.createElement("span");
probeText.textContent = "0".repeat(100) + "\n0".repeat(99);
probe.appendChild(probeText);
terminal.appendChild(probe);
terminal.appendChild(space);

export const pane = {
  bytes: new Uint8Array(1 << 16),
  length: 0,
  marks: [],  // {start, end, cls}: the typed lines and standard error, in order
  lineStarts: new Int32Array(1 << 12),  // where each line starts; the last one is open
  lines: 1,
  rowsBefore: new Int32Array(1 << 12),  // rows of the lines before each line
  columns: 80,
  lineHeight: 18,
  drawn: null,  // {first, end, rows, top, length}: the rows drawn, and the pane then
  frame: 0,
  reset() {
    this.length = 0;
    this.marks = [];
    this.lines = 1;
    this.lineStarts[0] = 0;
    this.rowsBefore[0] = 0;
    this.drawn = null;
    this.redraw();
  },
  rowsOf(line) {
    const start = this.lineStarts[line];
    const end = line + 1 < this.lines ? this.lineStarts[line + 1] - 1 : this.length;
    if (end === start) {
      return line + 1 < this.lines ? 1 : 0;  // an empty line; the open one takes no row yet
    }
    return Math.ceil((end - start) / this.columns);
  },
  rows() {
    return this.rowsBefore[this.lines - 1] + this.rowsOf(this.lines - 1);
  },
  add(bytes, cls) {
    const start = this.length;
    this.bytes = grow(this.bytes, start + bytes.length);
    this.bytes.set(bytes, start);
    this.length += bytes.length;
    if (cls) {
      const last = this.marks[this.marks.length - 1];
      if (last && cls === "stderr" && last.cls === cls && last.end === start) {
        last.end = this.length;
      } else {
        this.marks.push({ start, end: this.length, cls });
      }
    }
    for (let at = bytes.indexOf(10); at >= 0; at = bytes.indexOf(10, at + 1)) {
      this.lineStarts = grow(this.lineStarts, this.lines + 1);
      this.rowsBefore = grow(this.rowsBefore, this.lines + 1);
      this.lineStarts[this.lines] = start + at + 1;
      this.lines++;
      const closed = this.lines - 2;
      this.rowsBefore[closed + 1] = this.rowsBefore[closed] + this.rowsOf(closed);
    }
    this.schedule();
  },
  output(output, start, end) {
    for (const s of output.segments) {
      const a = Math.max(s.start, start);
      const b = Math.min(s.end, end);
      if (a < b) {
        this.add(output.bytes.subarray(a, b), s.err ? "stderr" : null);
      }
    }
  },
  typed(text) {
    this.add(encoder.encode(text), "typed");
  },
  // The whole text, less the parts of the classes named (for the test, and Copy).
  text(without = []) {
    let text = "";
    let at = 0;
    for (const m of this.marks) {
      text += decoder.decode(this.bytes.subarray(at, m.start));
      if (!without.includes(m.cls)) {
        text += decoder.decode(this.bytes.subarray(m.start, m.end));
      }
      at = m.end;
    }
    return text + decoder.decode(this.bytes.subarray(at, this.length));
  },
  marked(cls) {
    return this.marks.filter((m) => m.cls === cls)
      .map((m) => decoder.decode(this.bytes.subarray(m.start, m.end)));
  },
  // The rows' width and height, measured: after a change of the pane's size every line's rows
  // are counted again.
  measure() {
    const box = probeText.getBoundingClientRect();
    const style = getComputedStyle(terminal);
    const width =
      terminal.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const charWidth = box.width / 100 || 8;
    const columns = Math.max(8, Math.floor(width / charWidth));
    this.lineHeight = box.height / 100 || 18;
    if (columns !== this.columns) {
      this.columns = columns;
      for (let line = 1; line < this.lines; line++) {
        this.rowsBefore[line] = this.rowsBefore[line - 1] + this.rowsOf(line - 1);
      }
      this.drawn = null;
    }
    view.style.width = columns + "ch";
  },
  schedule() {
    if (!this.frame) {
      this.frame = requestAnimationFrame(() => {
        this.frame = 0;
        this.redraw();
      });
    }
  },
  // The row at the top of the pane, from where it is scrolled.
  topRow() {
    const rows = this.rows();
    const height = rows * this.lineHeight;
    const top = terminal.scrollTop;
    if (height <= MAX_HEIGHT) {
      return Math.floor(top / this.lineHeight);
    }
    const sight = terminal.clientHeight / this.lineHeight;
    const range = MAX_HEIGHT - terminal.clientHeight;
    return Math.round((range > 0 ? top / range : 0) * Math.max(0, rows - sight));
  },
  redraw() {
    if (this.frame) {
      cancelAnimationFrame(this.frame);
      this.frame = 0;
    }
    const rows = this.rows();
    const height = rows * this.lineHeight;
    space.style.height = Math.min(height, MAX_HEIGHT) + "px";
    if (this.stick) {
      terminal.scrollTop = terminal.scrollHeight;
    }
    const top = this.topRow();
    const sight = Math.ceil(terminal.clientHeight / this.lineHeight) + 1;
    const first = Math.max(0, top - OVERSCAN);
    const end = Math.min(rows, top + sight + OVERSCAN);
    const d = this.drawn;
    const margin = 200;
    // (where the scrollbar stands for the rows in proportion, a pixel scrolled is many rows:
    // drawn again at every move)
    const scaled = height > MAX_HEIGHT;
    if (d && !(d.end >= d.rows && d.length !== this.length) && (!scaled || d.top === top)
        && (d.first === 0 || top - margin >= d.first)
        && (d.end === rows || top + sight + margin <= d.end)) {
      return;  // the rows in sight are drawn, and none of them changed
    }
    const y = scaled ? terminal.scrollTop : top * this.lineHeight;
    view.style.top = Math.max(0, y - (top - first) * this.lineHeight) + "px";
    view.replaceChildren(...this.pieces(first, end));
    this.drawn = { first, end, rows, top, length: this.length };
  },
  // The text of rows [first, end) as nodes, typed lines and standard error in spans.
  pieces(first, end) {
    if (first >= end) {
      return [];
    }
    const ranges = [];  // [start, end) of bytes, each a whole line's rows or part of them
    let line = this.lineOf(first);
    let row = first;
    while (row < end && line < this.lines) {
      const start = this.lineStarts[line];
      const stop = line + 1 < this.lines ? this.lineStarts[line + 1] : this.length;
      const skip = row - this.rowsBefore[line];
      const rowsHere = this.rowsOf(line);
      const take = Math.min(rowsHere - skip, end - row);
      const a = this.cut(start + skip * this.columns, start, stop);
      const b = skip + take >= rowsHere ? stop
        : this.cut(start + (skip + take) * this.columns, start, stop);
      ranges.push([a, b]);
      row += Math.max(take, 1);
      line++;
    }
    const from = ranges[0][0];
    const to = ranges[ranges.length - 1][1];
    const nodes = [];
    const emit = (a, b, cls) => {
      for (const [ra, rb] of ranges) {
        const x = Math.max(a, ra);
        const y = Math.min(b, rb);
        if (x < y) {
          const text = decoder.decode(this.bytes.subarray(x, y));
          if (cls) {
            const span = document.createElement("span");
            span.className = cls;
            span.textContent = text;
            nodes.push(span);
          } else {
            nodes.push(document.createTextNode(text));
          }
        }
      }
    };
    let at = from;
    for (let i = this.firstMark(from); i < this.marks.length && this.marks[i].start < to; i++) {
      const m = this.marks[i];
      emit(at, Math.max(at, m.start), null);
      emit(Math.max(at, m.start), Math.min(to, m.end), m.cls);
      at = Math.min(to, m.end);
    }
    emit(at, to, null);
    return nodes;
  },
  // A cut inside a line, moved back to the start of a character.
  cut(at, start, stop) {
    at = Math.min(at, stop);
    while (at > start && at < this.length && (this.bytes[at] & 0xc0) === 0x80) {
      at--;
    }
    return at;
  },
  lineOf(row) {
    let lo = 0;
    let hi = this.lines - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (this.rowsBefore[mid] <= row) {
        lo = mid;
      } else {
        hi = mid - 1;
      }
    }
    return lo;
  },
  firstMark(at) {
    let lo = 0;
    let hi = this.marks.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (this.marks[mid].end <= at) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo;
  },
  stick: true,  // the pane follows the end while nobody scrolled it away
  // (drawn at once: what comes under the pane is placed by its height)
  scrollToEnd() {
    this.stick = true;
    this.redraw();
  },
};

terminal.addEventListener("scroll", () => {
  pane.stick =
    terminal.scrollTop + terminal.clientHeight >= terminal.scrollHeight - pane.lineHeight;
  pane.schedule();
});
new ResizeObserver(() => {
  pane.measure();
  pane.redraw();
}).observe(terminal);
pane.measure();
pane.reset();
