// Edges by pointer: during the entry, two vertices chosen in the picture type their pair.

import { $, encoder } from "./dom.js";
import { session, send } from "./session.js";
import { picture } from "./picture.js";
import { ENDS, literally } from "./program_text.js";

const graph = $("graph");

// The program asks for a pair (or again for one, after a line it couldn't read).
const PAIR_PROMPT = new RegExp("(?:" + literally(ENDS.pairPrompt) + "|" +
                               literally(ENDS.retryPrompt) + ")$");

let chosen = null;  // the <g> of the first vertex chosen
let refocus = null; // the vertex whose Enter typed a pair: focused again in the next picture

function active() {
  const run = session.run;
  if (!run || run.over || !run.waiting || !run.entered || !(run.entered.count > 0)) {
    return false;
  }
  const tail = run.output.text(Math.max(0, run.output.length - 200), run.output.length);
  return PAIR_PROMPT.test(tail);
}

function say(text) {
  picture.note(text);
}

function letGo(told) {
  if (chosen) {
    chosen.classList.remove("chosen");
    chosen.setAttribute("aria-pressed", "false");
    chosen = null;
    if (told) {
      say("No vertex chosen: the edge was let go.");
    }
  }
}

function choose(g, byKey) {
  if (!active()) {
    return;
  }
  const id = g.querySelector("title").textContent;
  if (!chosen) {
    chosen = g;
    g.classList.add("chosen");
    g.setAttribute("aria-pressed", "true");
    say("Edge from " + id + ": now choose the vertex it goes to (the same one for a " +
      "self-loop); Escape lets go.");
    return;
  }
  const from = chosen.querySelector("title").textContent;
  letGo(false);
  const line = from + " " + id;
  refocus = byKey ? id : null;
  send(encoder.encode(line + "\n"), line + "\n");
}

// Each vertex of the picture drawn during the entry a button, for the pointer and the keys.
function arm(svg) {
  chosen = null;
  if (!svg || !active()) {
    return;
  }
  svg.setAttribute("role", "group");
  svg.setAttribute("aria-label", "The graph as entered: choose a vertex and then another to " +
    "add the edge between them");
  for (const [id, g] of picture.nodes) {
    g.setAttribute("tabindex", "0");
    g.setAttribute("role", "button");
    g.setAttribute("aria-pressed", "false");
    g.setAttribute("aria-label", "vertex " + id);
    g.classList.add("choosable");
  }
  // The picture drawn anew in place of the one that had the focus: the same vertex has it.
  const again = refocus !== null && picture.nodes.get(refocus);
  refocus = null;
  if (again && (document.activeElement === document.body || !document.activeElement)) {
    again.focus({ preventScroll: true });
  }
}

new MutationObserver(() => arm(graph.querySelector("svg"))).observe(graph, { childList: true });

graph.addEventListener("click", (event) => {
  const g = event.target.closest && event.target.closest("g.node.choosable");
  if (g) {
    choose(g);
  }
});
graph.addEventListener("keydown", (event) => {
  const g = event.target.closest && event.target.closest("g.node.choosable");
  if (g && (event.key === "Enter" || event.key === " ")) {
    event.preventDefault();
    choose(g, true);
  }
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && chosen) {
    letGo(true);
  }
});

export const pointer = { active, letGo };
