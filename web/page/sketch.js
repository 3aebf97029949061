// The plain drawing of an exercise's graph: its vertices and edges only, with nothing of the
// search's answers (no order, no roots, no classes), laid out by Graphviz in a worker of its
// own, so that the exercises never wait on the session's picture nor stop its layout.

import { workerUrl } from "./picture_layout.js";

let worker = null;
let ids = 0;
const waiting = new Map();  // id -> {resolve, reject}

// "Vertices 0 to N; edges ...: u -> v, ..." as nodes, each edge kept whole on its line.
export function edgeText(count, pairs, words) {
  const p = document.createElement("p");
  p.append("Vertices 0 to " + (count - 1) + "; edges " + words + ": ");
  pairs.forEach(([u, v], i) => {
    const span = document.createElement("span");
    span.className = "edge-text";
    span.textContent = u + " -> " + v;
    p.append(span, i + 1 < pairs.length ? ", " : ".");
  });
  return p;
}

// The DOT of a graph of `count` vertices and these pairs, in the order given.
export function plainDot(count, pairs) {
  const lines = ["digraph exercise {", '  rankdir=LR; fontname="Helvetica";',
    '  node [shape=circle, fontname="Helvetica", style=filled, fillcolor="#eef3fb"];',
    '  edge [color="#34495e"];'];
  for (let v = 0; v < count; v++) {
    lines.push("  " + v + ";");
  }
  for (const [u, v] of pairs) {
    lines.push("  " + u + " -> " + v + ";");
  }
  lines.push("}");
  return lines.join("\n");
}

async function layOut(dot) {
  if (!worker) {
    worker = new Worker(await workerUrl());
    worker.onmessage = (event) => {
      const w = waiting.get(event.data.id);
      if (w) {
        waiting.delete(event.data.id);
        if (event.data.error !== undefined) {
          w.reject(new Error(event.data.error));
        } else {
          w.resolve(event.data.svg);
        }
      }
    };
  }
  return new Promise((resolve, reject) => {
    const id = ++ids;
    waiting.set(id, { resolve, reject });
    worker.postMessage({ id, dot });
  });
}

// The drawing as an <svg> element, named for a screen reader by `words`.
export async function sketch(count, pairs, words) {
  const text = await layOut(plainDot(count, pairs));
  const svg = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
  svg.setAttribute("role", "img");
  svg.setAttribute("aria-label", words);
  for (const title of svg.querySelectorAll("title")) {
    title.remove();  // the label says it all; Graphviz's titles would be read one by one
  }
  return svg;
}
