// The pane: the program's output as the terminal shows it, with each typed line where it was
// typed.

import { $ } from "./run.js";

const terminal = $("terminal");

// The pane holds its text in blocks of some thousands of characters, each starting at the
// beginning of a line: the browser then lays out only the last block as text is added, not
// the whole of a long session. Blocks add nothing to the text, nor to a copy of it.
const BLOCK_SIZE = 8192;
export const pane = {
  block: null,
  size: 0,
  lines: 0,  // in the block
  lineHeight: 0,
  atLineStart: true,
  reset() {
    terminal.replaceChildren();
    this.block = null;
    this.size = 0;
    this.atLineStart = true;
  },
  add(node, text) {
    if (!this.block || (this.atLineStart && this.size >= BLOCK_SIZE)) {
      if (this.block) {
        // The block before this one is done: out of sight it is neither laid out nor painted,
        // its lines' height standing in for it until it has been seen, so that a long session
        // costs a frame no more than a short one.
        this.lineHeight = this.lineHeight || parseFloat(getComputedStyle(terminal).lineHeight);
        this.block.style.containIntrinsicSize = "auto " + this.lines * this.lineHeight + "px";
        this.block.classList.add("done");
      }
      this.lines = 0;
      this.block = document.createElement("div");
      this.block.className = "block";
      terminal.appendChild(this.block);
      this.size = 0;
    }
    this.block.appendChild(node);
    this.size += text.length;
    for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) {
      this.lines++;
    }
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
  scrollToEnd() {
    terminal.scrollTop = terminal.scrollHeight;
  },
};

