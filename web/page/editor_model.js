// The graph drawn by hand and its history: each vertex's place and name, the edges [u, v] in the
// order drawn (which is each list's order, and so the search's), the session they make (the
// count and then the pairs, which the program runs as if typed), and the changes made to them,
// to undo and redo.

import { placed, within } from "./editor_geometry.js";

export const MOST = 100;  // vertices a drawing holds

export const drawing = {
  graph: { vertices: [], edges: [] },
  undos: [],       // {state, what}: the graph before each change
  redos: [],
  lastMove: null,  // {id, at}: keys that move one vertex make one change to undo
};

export function copy(state) {
  return { vertices: state.vertices.map((v) => ({ ...v })),
           edges: state.edges.map((e) => e.slice()) };
}

export function lines(state = drawing.graph) {
  return [String(state.vertices.length)]
    .concat(state.edges.map(([u, v]) => u + " " + v), ["-1 -1"]);
}

export function sessionText(state = drawing.graph) {
  return lines(state).map((l) => l + "\n").join("");
}

// A change to the graph: `apply` makes it, `what` says it (for undo). True if it changed the
// session.
export function change(what, apply) {
  const before = copy(drawing.graph);
  const text = sessionText();
  apply();
  remember(before, what);
  drawing.lastMove = null;
  return sessionText() !== text;
}

// The graph `state` as it was before a change made step by step (a drag, keys, a name typed).
export function remember(state, what) {
  drawing.undos.push({ state, what });
  drawing.redos = [];
}

// The change last made undone, or the one last undone made again: {what, changed} (whether the
// session changed), or null if there is none.
function restore(from, to) {
  const entry = from.pop();
  if (!entry) {
    return null;
  }
  to.push({ state: copy(drawing.graph), what: entry.what });
  const text = sessionText();
  drawing.graph = entry.state;
  drawing.lastMove = null;
  return { what: entry.what, changed: sessionText() !== text };
}

export const undo = () => restore(drawing.undos, drawing.redos);
export const redo = () => restore(drawing.redos, drawing.undos);

// Another graph, with nothing to undo or redo.
export function reset(graph) {
  drawing.graph = graph;
  drawing.undos = [];
  drawing.redos = [];
}

// Vertex `id` moved to (x, y), as far as the drawing lets it.
export function moveVertex(id, x, y) {
  Object.assign(drawing.graph.vertices[id], within(x, y));
}

// Vertex k taken out with its edges: the ids above it move down by one, names and all.
export function withoutVertex(k) {
  const graph = drawing.graph;
  graph.vertices.splice(k, 1);
  graph.edges = graph.edges.filter(([u, v]) => u !== k && v !== k)
    .map(([u, v]) => [u > k ? u - 1 : u, v > k ? v - 1 : v]);
}

// Where the edge next to the one at `index` in its vertex's list is, before it (`delta` -1) or
// after it (+1); null if it is the list's first or last.
export function nextInList(index, delta) {
  const edges = drawing.graph.edges;
  const u = edges[index][0];
  let other = index + delta;
  while (other >= 0 && other < edges.length && edges[other][0] !== u) {
    other += delta;
  }
  return other < 0 || other >= edges.length ? null : other;
}

// The graph of a session's text: its count and the pairs the program took, each once (a line
// it refused has no place in a drawing), each vertex placed in its layer and named by
// `nameOf(id)`; `left` tells whether lines were left out. A count above MOST is no graph.
export function fromSession(text, nameOf) {
  const rows = text.split("\n");
  const count = /^\s*(\d+)\s*$/.exec(rows[0] || "");
  const n = count ? Number(count[1]) : 0;
  if (!count || n > MOST) {
    return { state: { vertices: [], edges: [] }, left: text.trim() !== "" };
  }
  const edges = [];
  let left = false;
  for (const row of rows.slice(1)) {
    const m = /^\s*(-?\d+)\s+(-?\d+)\s*$/.exec(row);
    if (m && (Number(m[1]) < 0 || Number(m[2]) < 0)) {
      break;
    }
    const u = m && Number(m[1]);
    const v = m && Number(m[2]);
    if (m && u < n && v < n && !edges.some(([a, b]) => a === u && b === v)) {
      edges.push([u, v]);
    } else if (row.trim() !== "") {
      left = true;
    }
  }
  const vertices = placed(n, edges).map((at, v) => ({ x: at.x, y: at.y, name: nameOf(v) }));
  return { state: { vertices, edges }, left };
}
