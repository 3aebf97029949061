// "Print exercises": a sheet of N exercises of a level from a seed, one block each with its
// picture, and on pages of its own the answer key, the program's own answers, printed through
// the browser's print.

import { $ } from "./dom.js";
import { LEVELS, KINDS, make, answerOf, nameOf } from "./exercise.js";
import { sketch, edgeText } from "./sketch.js";

const MAX = 24;
// Graphviz's labels are 14 pt at the drawing's own size: printed at SCALE of it, 9.8 pt.
const SCALE = 0.7;
// The printed width within the page's margins on A4 and Letter alike, in pt.
const WIDTH = 510;

// Room to write the answer asked for: ruled lines, a line for each line of it.
function space(kind, exercise) {
  const lined = (lines, label) => {
    const room = element("div", "sheet-lines");
    room.style.setProperty("--lines", String(lines));
    if (label) {
      room.setAttribute("aria-label", label);
      room.dataset.label = label;
    }
    return room;
  };
  const box = element("div", "sheet-space sheet-space-" + kind);
  box.append(...KINDS[kind].room(exercise).map(([lines, label]) => lined(lines, label)));
  return box;
}

// The drawing at SCALE of Graphviz's size, its labels at least 9 pt, unless the page's width
// can't hold it.
function scaled(svg) {
  const w = parseFloat(svg.getAttribute("width"));
  const h = parseFloat(svg.getAttribute("height"));
  if (w > 0 && h > 0) {
    const scale = Math.min(SCALE, WIDTH / w);
    svg.style.width = (w * scale).toFixed(1) + "pt";
    svg.style.height = (h * scale).toFixed(1) + "pt";
  }
  return svg;
}

function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) {
    e.className = className;
  }
  if (text !== undefined) {
    e.textContent = text;
  }
  return e;
}

// The sheet of `count` exercises of `level` from `seed` (the nth has seed + n - 1), each of
// `kind`, or of each kind in turn when `kind` is "mixed"; resolves once it is drawn.
async function build({ level, kind, count, seed }) {
  const kinds = Object.keys(KINDS);
  const sheet = $("print-sheet");
  const blocks = [];
  const keys = [];
  for (let n = 0; n < count; n++) {
    const k = kind === "mixed" ? kinds[n % kinds.length] : kind;
    const exercise = await make(level, k, seed + n);
    const title = "Exercise " + (n + 1) + " (" + nameOf(exercise) + ")";
    const block = element("section", "sheet-exercise");
    block.appendChild(element("h2", "", title));
    const drawing = element("div", "sheet-picture");
    drawing.appendChild(scaled(await sketch(exercise.count, exercise.pairs,
                                            "The graph of " + title)));
    block.appendChild(drawing);
    block.appendChild(edgeText(exercise.count, exercise.pairs, "in the order given"));
    block.appendChild(element("p", "sheet-question", exercise.question));
    block.appendChild(space(k, exercise));
    blocks.push(block);
    const key = element("div", "sheet-key-entry");
    key.appendChild(element("h3", "", title));
    key.appendChild(element("pre", "", await answerOf(exercise)));
    keys.push(key);
  }
  const heading = element("h1", "", "toposort exercises: " + LEVELS[level].name);
  const about = element("p", "sheet-about", "Numbers " + seed + " to " + (seed + count - 1) +
    ", " + (kind === "mixed" ? "each kind of question in turn" : "all of one kind") + ". The " +
    "answer key on the last pages is the program's own output on each exercise's session.");
  const key = element("section", "sheet-key");
  key.appendChild(element("h2", "", "Answer key"));
  key.append(...keys);
  sheet.replaceChildren(heading, about, ...blocks, key);
}

// The sheet made and shown for print (and only the sheet printed) until `done`.
async function prepare(options) {
  await build(options);
  $("print-sheet").hidden = false;
  document.body.classList.add("printing-sheet");
}

function done() {
  document.body.classList.remove("printing-sheet");
  $("print-sheet").hidden = true;
}

$("print-kind").add(new Option("Each kind in turn", "mixed"));
for (const [kind, { words }] of Object.entries(KINDS)) {
  $("print-kind").add(new Option(words.charAt(0).toUpperCase() + words.slice(1), kind));
}

$("print-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const count = Math.min(MAX, Math.max(1, Math.floor(Number($("print-count").value) || 6)));
  const seed = Math.max(1, Math.floor(Number($("exercise-seed").value) || 1));
  $("print-status").textContent = "Making the sheet…";
  await prepare({ level: Number($("exercise-level").value), kind: $("print-kind").value, count,
                  seed });
  $("print-status").textContent = "";
  printing = true;
  window.print();
});
// (only after the sheet's own print: a print of the page by other means leaves it be)
let printing = false;
window.addEventListener("afterprint", () => {
  if (printing) {
    printing = false;
    done();
  }
});

// For tests: the sheet made and set for print, and put away again.
export const printHooks = {
  printSheet: (options) => prepare(options),
  printSheetDone: done,
};
