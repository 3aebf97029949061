// Drawing the graph: vertices and edges added, moved and deleted on a picture of the page's own
// (placed by hand, so nothing is laid out while a vertex is dragged), with undo and redo. The
// graph drawn is a session, the count and then the pairs in the order drawn, which the program
// runs as if typed.

import { $, encoder, decoder } from "./dom.js";
import { session, start, optionsChanged } from "./session.js";
import { picture } from "./picture.js";
import { names } from "./names.js";

const SVG = "http://www.w3.org/2000/svg";
const R = 18;             // a vertex's radius, in CSS pixels
const HEIGHT = 360;       // the drawing's height, at least
const MOST = 100;         // vertices a drawing holds
const LOWEST = 1200;      // the lowest a vertex goes (the drawing grows down to it)
const STEP = 10;          // an arrow key's move (Shift: 4 times as far)

// The graph drawn: each vertex's place and name, and the edges [u, v] in the order drawn (which
// is each list's order, and so the search's).
let model = { vertices: [], edges: [] };
let undos = [];           // {state, what}: the graph before each change
let redos = [];
let chosen = null;        // the vertex chosen as an edge's start
let gesture = null;       // the pointer's drag under way
let lastMove = null;      // {id, at}: keys that move one vertex make one change to undo
let ranAs = null;         // the session text the drawing last ran
let namesChanged = false; // names changed since the picture was last drawn

const editorBox = $("editor");
const toggle = $("edit-toggle");
const section = document.querySelector("section.picture");

// ---- the editor's controls, made here so that the page's HTML holds only its box ----

function el(tag, attrs = {}, ...children) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    e.setAttribute(k, v);
  }
  e.append(...children);
  return e;
}

function radio(value, text, checked) {
  const input = el("input", { type: "radio", name: "editor-tool", value, id: "editor-" + value });
  input.checked = checked;
  return el("label", {}, input, " " + text);
}

editorBox.append(
  el("div", { class: "editor-bar" },
    el("fieldset", { class: "editor-tools" }, el("legend", {}, "A click or a drag"),
       radio("draw", "adds vertices and edges", true), radio("move", "moves a vertex", false),
       radio("delete", "deletes", false)),
    el("span", { class: "editor-buttons" },
       el("button", { type: "button", id: "editor-add", "aria-keyshortcuts": "N" },
          "Add vertex"),
       el("button", { type: "button", id: "editor-undo", "aria-keyshortcuts": "Control+Z" },
          "Undo"),
       el("button", { type: "button", id: "editor-redo",
                      "aria-keyshortcuts": "Control+Shift+Z Control+Y" }, "Redo"),
       el("button", { type: "button", id: "editor-clear" }, "Clear"))),
  el("div", { id: "editor-canvas" }),
  el("p", { id: "editor-status", role: "status" }),
  el("p", { class: "hint", id: "editor-keys" },
     "Keys: N adds a vertex; on a vertex (Tab reaches each), Enter chooses it as an edge's " +
     "start and Enter on another (or the same one, a self-loop) adds the edge, Escape lets " +
     "go; the arrow keys move it (with Shift, further); Delete deletes it, and the ids above " +
     "it move down by one. Ctrl-Z undoes, Ctrl-Shift-Z or Ctrl-Y redoes. A chosen vertex has " +
     "a dashed ring."),
  el("h2", { id: "editor-lists-title" }, "Each vertex's name and list"),
  el("p", { class: "hint" },
     "The search takes a vertex's list in its order, the order the edges were drawn: " +
     "\u25c0 and \u25b6 move an edge earlier or later in its list. A name (at most " +
     names.MOST + " characters) is shown beside the id; the program itself sees only ids."),
  el("ol", { id: "editor-lists", "aria-labelledby": "editor-lists-title" }),
);

const svg = document.createElementNS(SVG, "svg");
svg.setAttribute("id", "editor-svg");
svg.setAttribute("role", "group");
svg.innerHTML =
  '<defs><marker id="editor-arrow" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="8" ' +
  'markerHeight="8" orient="auto-start-reverse"><path d="M0,0 L10,5 L0,10 z"/></marker></defs>' +
  '<rect class="editor-ground" x="0" y="0" width="100%" height="100%"/>' +
  '<g class="editor-edges"></g><line class="editor-band" visibility="hidden"/>' +
  '<g class="editor-vertices"></g><g class="editor-names" aria-hidden="true"></g>';
$("editor-canvas").appendChild(svg);

function say(text) {
  $("editor-status").textContent = text;
}

function tool() {
  return editorBox.querySelector("input[name=editor-tool]:checked").value;
}

// ---- the graph and its session ----

function copy(state) {
  return { vertices: state.vertices.map((v) => ({ ...v })),
           edges: state.edges.map((e) => e.slice()) };
}

function lines(state = model) {
  return [String(state.vertices.length)]
    .concat(state.edges.map(([u, v]) => u + " " + v), ["-1 -1"]);
}

function sessionText(state = model) {
  return lines(state).map((l) => l + "\n").join("");
}

// The drawing's session run by the program, each line fed as a line typed; the names with it.
function run() {
  names.setAll(model.vertices.map((v) => v.name));
  namesChanged = false;
  ranAs = sessionText();
  return start(lines().map((l) => ({ bytes: encoder.encode(l + "\n"), echo: l + "\n" })), true);
}

// A change to the graph: `change` makes it, `what` says it (for the status and for undo).
function change(what, apply, focusAfter) {
  const before = copy(model);
  const text = sessionText();
  apply();
  undos.push({ state: before, what });
  redos = [];
  lastMove = null;
  render(focusAfter);
  if (sessionText() !== text) {
    run();
  }
}

function restore(from, to, word) {
  const entry = from.pop();
  if (!entry) {
    say(word === "Undone" ? "Nothing to undo." : "Nothing to redo.");
    return;
  }
  to.push({ state: copy(model), what: entry.what });
  const text = sessionText();
  model = entry.state;
  chosen = null;
  lastMove = null;
  render(focusedVertex());
  say(word + ": " + entry.what);
  if (sessionText() !== text) {
    run();
  } else {
    namesChanged = true;
  }
}

const undo = () => restore(undos, redos, "Undone");
const redo = () => restore(redos, undos, "Redone");

function ordinal(n) {
  const s = n % 100 >= 11 && n % 100 <= 13 ? "th" : ["th", "st", "nd", "rd"][n % 10] || "th";
  return n + s;
}

// The first free place of a zigzag across the drawing, row by row, for a vertex added by key:
// an edge between two vertices of a row then passes over the one between them.
function freePlace() {
  const width = Math.max($("editor-canvas").clientWidth, 200);
  for (let row = 0; ; row++) {
    for (let c = 0; 50 + 90 * c + 40 <= width || c === 0; c++) {
      const x = 50 + 90 * c;
      const y = 50 + 130 * row + (c % 2) * 60;
      if (model.vertices.every((v) => Math.hypot(v.x - x, v.y - y) > 2 * R + 10)) {
        return { x, y };
      }
    }
  }
}

function addVertex(place) {
  if (model.vertices.length >= MOST) {
    say("A drawing holds at most " + MOST + " vertices.");
    return;
  }
  const id = model.vertices.length;
  const at = place || freePlace();
  change("vertex " + id + " added", () => model.vertices.push({ x: at.x, y: at.y, name: "" }),
         id);
  say("Vertex " + id + " added. The count is now " + model.vertices.length + ".");
}

function addEdge(u, v) {
  if (model.edges.some(([a, b]) => a === u && b === v)) {
    say("The edge " + u + " -> " + v + " is there already (the program would refuse it " +
        "again).");
    return;
  }
  change("edge " + u + " -> " + v + " added", () => model.edges.push([u, v]), v);
  const place = model.edges.filter(([a]) => a === u).length;
  say("Edge " + u + " -> " + v + " added, the " + ordinal(place) + " in " + u + "'s list.");
}

function deleteEdge(index) {
  const [u, v] = model.edges[index];
  change("edge " + u + " -> " + v + " deleted", () => model.edges.splice(index, 1));
  say("Edge " + u + " -> " + v + " deleted.");
}

// Vertex k deleted with its edges: the ids above it move down by one, names and all.
function deleteVertex(k) {
  const n = model.vertices.length;
  const gone = model.edges.filter(([u, v]) => u === k || v === k).length;
  change("vertex " + k + " deleted", () => {
    model.vertices.splice(k, 1);
    model.edges = model.edges.filter(([u, v]) => u !== k && v !== k)
      .map(([u, v]) => [u > k ? u - 1 : u, v > k ? v - 1 : v]);
  }, k < n - 1 ? k : k - 1);
  chosen = null;
  const edges = gone === 0 ? "" : gone === 1 ? ", and its edge" : ", and its " + gone + " edges";
  const moved = k === n - 1 ? "no other id changes."
    : k === n - 2 ? "vertex " + (k + 1) + " is now vertex " + k + "."
      : "vertices " + (k + 1) + " to " + (n - 1) + " are now " + k + " to " + (n - 2) + ".";
  say("Vertex " + k + " deleted" + edges + "; " + moved);
}

// The edge at `index` swapped with the one before (-1) or after (+1) it in its vertex's list.
function reorder(index, delta) {
  const u = model.edges[index][0];
  let other = index + delta;
  while (other >= 0 && other < model.edges.length && model.edges[other][0] !== u) {
    other += delta;
  }
  if (other < 0 || other >= model.edges.length) {
    return;
  }
  const [a, b] = model.edges[index];
  change("edge " + a + " -> " + b + " moved " + (delta < 0 ? "earlier" : "later") + " in " + a +
         "'s list", () => {
    [model.edges[index], model.edges[other]] = [model.edges[other], model.edges[index]];
  });
  const list = model.edges.filter(([x]) => x === u).map(([, y]) => y);
  say(u + "'s list is now " + list.join(", ") + ".");
  const key = (delta < 0 ? "up:" : "down:") + a + ">" + b;
  const button = editorBox.querySelector('[data-key="' + key + '"]');
  (button && !button.disabled ? button
    : editorBox.querySelector('[data-key="' + (delta < 0 ? "down:" : "up:") + a + ">" + b + '"]'))
    ?.focus();
}

// The drawing's height: enough for its lowest vertex and its name.
function height() {
  return Math.max(HEIGHT, ...model.vertices.map((v) => v.y + R + 30));
}

function move(id, x, y) {
  const v = model.vertices[id];
  v.x = Math.max(R + 2, Math.round(x));
  v.y = Math.max(R + 2, Math.min(LOWEST, Math.round(y)));
}

// ---- choosing, by pointer or Enter: a vertex and then another (or the same) adds the edge ----

function choose(id) {
  if (chosen === null) {
    chosen = id;
    render(id);
    say("Edge from " + id + ": now choose the vertex it goes to (the same one for a " +
        "self-loop); Escape lets go.");
    return;
  }
  const from = chosen;
  chosen = null;
  addEdge(from, id);
  render(focusedVertex());
}

function letGo() {
  if (chosen !== null) {
    chosen = null;
    render(focusedVertex());
    say("No vertex chosen: the edge was let go.");
  }
}

// ---- drawing ----

function focusedVertex() {
  const a = document.activeElement;
  return a && a.dataset && a.dataset.vertex !== undefined ? Number(a.dataset.vertex) : null;
}

// An edge is drawn clear of the vertices it doesn't join, so that it can't be read as two
// edges through one: straight where it can, else a curve bent just far enough, to whichever
// side clears first and stays in the drawing. Two edges both ways between two vertices each
// bend to their own side.
const CLEAR = R + 6;      // the nearest an edge comes to another vertex's centre
const BENDS = [10, 20, 30, 40, 55, 70, 90, 115, 145, 180];  // a bend's offsets, tried in turn
const REACH = BENDS[BENDS.length - 1] / 2 + CLEAR;  // how far from its chord a bend can matter
let paths = new Map();    // the paths drawn last, by all that decides them, for a move's redraw

// An edge's path, made again only if its ends, its bend or a vertex it might pass has moved.
function edgePath(u, v, bent, size, made) {
  const a = model.vertices[u];
  const b = model.vertices[v];
  const near = model.vertices.flatMap((w, i) =>
    Math.max(Math.min(a.x, b.x) - w.x, w.x - Math.max(a.x, b.x),
             Math.min(a.y, b.y) - w.y, w.y - Math.max(a.y, b.y)) > REACH + 60 ? []
      : [i + ":" + w.x + "," + w.y]);
  const key = [u, v, bent, size.width, size.height, ...near].join(" ");
  const d = paths.get(key) || (u === v ? loopPath(u, size) : bentPath(u, v, bent, size));
  made.set(key, d);
  return d;
}

function bentPath(u, v, bent, size) {
  const a = model.vertices[u];
  const b = model.vertices[v];
  const d = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  const nx = -(b.y - a.y) / d;
  const ny = (b.x - a.x) / d;
  const first = bent ? 18 : 0;
  let best = null;
  for (let k = 0; k <= BENDS.length; k++) {
    const offsets = k === 0 ? [first] : bent ? [first + BENDS[k - 1]]
      : [BENDS[k - 1], -BENDS[k - 1]];
    for (const off of offsets) {
      const c = { x: (a.x + b.x) / 2 + nx * off, y: (a.y + b.y) / 2 + ny * off };
      const p = toward(a, c.x, c.y);
      const q = toward(b, c.x, c.y, 2);
      const path = { d: "M" + p.x + "," + p.y + " Q" + c.x + "," + c.y + " " + q.x + "," + q.y,
                     room: room(quadratic(p, c, q), [u, v], size, best ? best.room : -1) };
      if (path.room >= CLEAR) {
        return path.d;
      }
      if (!best || path.room > best.room) {
        best = path;
      }
    }
  }
  return best.d;  // nothing clears all: the one that comes least near
}

// A self-loop reaches out on the first side (up, right, left, down) where it stays inside the
// drawing and clear of the other vertices; down is last, since the name is there.
function loopPath(u, size) {
  const a = model.vertices[u];
  let best = null;
  for (const [dx, dy] of [[0, -1], [1, 0], [-1, 0], [0, 1]]) {
    const at = (along, across) => ({ x: a.x + dx * along - dy * across,
                                     y: a.y + dy * along + dx * across });
    const ends = [at(R - 2, -8), at(60, -30), at(60, 30), at(R - 2, 8)];
    const [p, c1, c2, q] = ends.map((e) => e.x + "," + e.y);
    const path = { d: "M" + p + " C" + c1 + " " + c2 + " " + q,
                   room: room(cubic(...ends), [u], size, best ? best.room : -1) };
    if (path.room >= CLEAR) {
      return path.d;
    }
    if (!best || path.room > best.room) {
      best = path;
    }
  }
  return best.d;
}

function quadratic(p, c, q, count = 12) {
  return Array.from({ length: count + 1 }, (_, i) => {
    const t = i / count;
    const s = 1 - t;
    return { x: s * s * p.x + 2 * s * t * c.x + t * t * q.x,
             y: s * s * p.y + 2 * s * t * c.y + t * t * q.y };
  });
}

function cubic(p, c1, c2, q, count = 12) {
  return Array.from({ length: count + 1 }, (_, i) => {
    const t = i / count;
    const s = 1 - t;
    const w = [s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t];
    return { x: w[0] * p.x + w[1] * c1.x + w[2] * c2.x + w[3] * q.x,
             y: w[0] * p.y + w[1] * c1.y + w[2] * c2.y + w[3] * q.y };
  });
}

// How near a line through `points` comes to a vertex other than `own`, up to CLEAR (all that
// matters); a line that leaves the drawing counts as touching a vertex. Only the vertices near
// the line's box are measured, and none once it is known to come nearer than `floor` (a line
// no better than one tried before), so that a move of a big drawing stays quick.
function room(points, own, size, floor = -Infinity) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const box = { left: Math.min(...xs), right: Math.max(...xs),
                top: Math.min(...ys), bottom: Math.max(...ys) };
  if (box.left < 3 || box.top < 3 || box.right > size.width - 3 ||
      box.bottom > size.height - 3) {
    return 0;
  }
  let least = CLEAR;
  for (let i = 0; i < model.vertices.length && least > floor; i++) {
    const w = model.vertices[i];
    if (w.x < box.left - CLEAR || w.x > box.right + CLEAR || w.y < box.top - CLEAR ||
        w.y > box.bottom + CLEAR || own.includes(i)) {
      continue;
    }
    for (let k = 1; k < points.length; k++) {
      least = Math.min(least, toSegment(w, points[k - 1], points[k]));
    }
  }
  return least;
}

function toSegment(w, p, q) {
  const l = (q.x - p.x) ** 2 + (q.y - p.y) ** 2 || 1;
  const t = Math.max(0, Math.min(1, ((w.x - p.x) * (q.x - p.x) + (w.y - p.y) * (q.y - p.y)) / l));
  return Math.hypot(w.x - p.x - t * (q.x - p.x), w.y - p.y - t * (q.y - p.y));
}

function toward(p, x, y, gap = 0) {
  const d = Math.hypot(x - p.x, y - p.y) || 1;
  return { x: p.x + ((x - p.x) / d) * (R + gap), y: p.y + ((y - p.y) / d) * (R + gap) };
}

function svgEl(tag, attrs) {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) {
    e.setAttribute(k, v);
  }
  return e;
}

// The drawing and the lists, made again from the graph; `focusId` the vertex then focused.
function render(focusId) {
  const hadFocus = editorBox.contains(document.activeElement);
  renderDrawing();
  renderLists();
  if (focusId !== undefined && focusId !== null && focusId < model.vertices.length) {
    svg.querySelector('[data-vertex="' + focusId + '"]').focus({ preventScroll: true });
  } else if (hadFocus && !editorBox.contains(document.activeElement)) {
    // The element focused is gone (a vertex undone, an edge deleted): the keys stay here.
    const last = model.vertices.length - 1;
    (last >= 0 ? svg.querySelector('[data-vertex="' + last + '"]') : $("editor-add"))
      .focus({ preventScroll: true });
  }
  $("editor-undo").disabled = undos.length === 0;
  $("editor-redo").disabled = redos.length === 0;
}

function renderDrawing() {
  const size = { width: Math.max($("editor-canvas").clientWidth - 2,
                                  ...model.vertices.map((v) => v.x + R + 12)),
                 height: height() };
  const n = model.vertices.length;
  svg.setAttribute("aria-label", "The graph drawn: " + n + (n === 1 ? " vertex" : " vertices") +
    ", " + model.edges.length + (model.edges.length === 1 ? " edge" : " edges") +
    (model.edges.length ? ", " + model.edges.map(([u, v]) => u + " -> " + v).join(", ") : "") +
    ". " + (tool() === "draw" ? "Click the empty ground to add a vertex." : ""));
  const edges = svg.querySelector(".editor-edges");
  const made = new Map();
  edges.replaceChildren(...model.edges.map(([u, v], i) => {
    const bent = u !== v && model.edges.some(([a, b]) => a === v && b === u);
    const d = edgePath(u, v, bent, size, made);
    const g = svgEl("g", { class: "editor-edge", "data-edge": i });
    g.append(svgEl("path", { class: "hit", d }),
             svgEl("path", { class: "line", d, "marker-end": "url(#editor-arrow)" }));
    g.appendChild(svgEl("title", {})).textContent = u + " -> " + v;
    return g;
  }));
  paths = made;
  const vertices = svg.querySelector(".editor-vertices");
  vertices.replaceChildren(...model.vertices.map((v, i) => {
    const out = model.edges.filter(([a]) => a === i).map(([, b]) => b);
    const g = svgEl("g", {
      class: "editor-vertex" + (chosen === i ? " chosen" : ""), "data-vertex": i, tabindex: "0",
      role: "button", "aria-pressed": String(chosen === i),
      "aria-label": "vertex " + i + (v.name ? ", " + v.name : "") +
        (out.length ? ", its list " + out.join(", ") : ", its list empty"),
    });
    g.append(svgEl("circle", { cx: v.x, cy: v.y, r: R }));
    if (chosen === i) {
      g.append(svgEl("circle", { class: "chosen-ring", cx: v.x, cy: v.y, r: R + 5 }));
    }
    g.appendChild(svgEl("text", { x: v.x, y: v.y + 5, "text-anchor": "middle" }))
      .textContent = String(i);
    return g;
  }));
  // The names beside the ids, apart from the vertices, whose labels say them already. Each is
  // centred under its vertex, moved in as far as it must to be whole inside the drawing, which
  // grows only for a name wider than itself.
  const named = model.vertices.filter((v) => v.name);
  const texts = named.map((v) => {
    const t = svgEl("text", { class: "name", x: v.x, y: v.y + R + 16, "text-anchor": "middle" });
    t.textContent = v.name;
    return t;
  });
  svg.querySelector(".editor-names").replaceChildren(...texts);
  const widths = texts.map((t, i) => t.getComputedTextLength() || 8 * named[i].name.length);
  size.width = Math.max(size.width, ...widths.map((w) => w + 8));
  texts.forEach((t, i) => {
    const half = widths[i] / 2 + 3;
    t.setAttribute("x", Math.min(Math.max(named[i].x, half), size.width - half));
  });
  svg.setAttribute("width", size.width);
  svg.setAttribute("height", size.height);
  svg.setAttribute("viewBox", "0 0 " + size.width + " " + size.height);
}

function smallButton(key, text, label, disabled, onClick) {
  const b = el("button", { type: "button", "data-key": key, "aria-label": label, title: label },
               text);
  b.disabled = disabled;
  b.addEventListener("click", onClick);
  return b;
}

function renderLists() {
  const list = $("editor-lists");
  const focused = document.activeElement;
  const keep = focused && list.contains(focused) ? focused.dataset.key : null;
  list.replaceChildren(...model.vertices.map((v, i) => {
    const name = el("input", { type: "text", class: "editor-name", "data-key": "name:" + i,
                               "aria-label": "Name of vertex " + i, placeholder: "name",
                               autocomplete: "off", spellcheck: "false" });
    name.value = v.name;
    name.addEventListener("input", () => nameTyped(i, name));
    name.addEventListener("change", () => nameDone(i, name));
    const mine = [];
    model.edges.forEach(([a, b], k) => a === i && mine.push([b, k]));
    const entries = mine.map(([b, k], at) =>
      el("span", { class: "editor-entry" }, i + " \u2192 " + b,
         smallButton("up:" + i + ">" + b, "\u25c0", "Move " + i + " -> " + b + " earlier in " +
                     i + "'s list", at === 0, () => reorder(k, -1)),
         smallButton("down:" + i + ">" + b, "\u25b6", "Move " + i + " -> " + b + " later in " +
                     i + "'s list", at === mine.length - 1, () => reorder(k, 1)),
         smallButton("del:" + i + ">" + b, "\u2715", "Delete the edge " + i + " -> " + b, false,
                     () => deleteEdge(k))));
    return el("li", {},
              el("span", { class: "editor-id" }, String(i)), name,
              el("span", { class: "editor-list" },
                 ...(entries.length ? entries : [el("span", { class: "hint" }, "no edges")])),
              smallButton("delv:" + i, "Delete vertex", "Delete vertex " + i, false,
                          () => deleteVertex(i)));
  }));
  if (keep) {
    // The same control again; for an edge deleted, its vertex's name field.
    const again = list.querySelector('[data-key="' + keep + '"]') ||
      list.querySelector('[data-key="name:' + keep.replace(/^del:(\d+)>.*$/, "$1") + '"]');
    if (again && !again.disabled) {
      again.focus();
    }
  }
}

// A name typed: cut at its limit, with a word; each name's change is one change to undo.
let nameBefore = null;
function nameTyped(i, input) {
  if (nameBefore === null) {
    nameBefore = copy(model);
  }
  const { name, cut } = names.clean(input.value);
  if (cut) {
    input.value = name;
    say("A name has at most " + names.MOST + " characters: cut to \u201c" + name + "\u201d.");
  }
  model.vertices[i].name = name;
  namesChanged = true;
  renderDrawing();  // the drawing only: the list keeps its field, and the focus in it
  $("editor-undo").disabled = false;
}

function nameDone(i, input) {
  if (nameBefore) {
    undos.push({ state: nameBefore, what: "vertex " + i + "'s name set" });
    redos = [];
    nameBefore = null;
    $("editor-undo").disabled = false;
    $("editor-redo").disabled = true;
    if (!/cut to/.test($("editor-status").textContent)) {
      say(input.value ? "Vertex " + i + " is named \u201c" + input.value + "\u201d."
        : "Vertex " + i + " has no name.");
    }
  }
}

// ---- the pointer ----

function point(event) {
  const m = svg.getScreenCTM().inverse();
  const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(m);
  return { x: p.x, y: p.y };
}

function vertexAt(p) {
  let best = null;
  model.vertices.forEach((v, i) => {
    const d = Math.hypot(v.x - p.x, v.y - p.y);
    if (d <= R + 4 && (best === null || d < best.d)) {
      best = { i, d };
    }
  });
  return best ? best.i : null;
}

svg.addEventListener("pointerdown", (event) => {
  if (event.button !== 0) {
    return;
  }
  event.preventDefault();
  const p = point(event);
  const g = event.target.closest("[data-vertex]");
  const e = event.target.closest("[data-edge]");
  const t = tool();
  if (g) {
    const id = Number(g.dataset.vertex);
    g.focus({ preventScroll: true });
    gesture = { kind: t === "draw" ? "link" : t, id, from: p, moved: false,
                before: copy(model) };
  } else if (e) {
    gesture = { kind: t === "delete" ? "delete-edge" : "none", index: Number(e.dataset.edge),
                from: p, moved: false };
  } else {
    gesture = { kind: t === "draw" ? "ground" : "none", from: p, moved: false };
  }
  svg.setPointerCapture(event.pointerId);
});

// A finger on the ground scrolls the page (the canvas's touch-action); one put on a vertex
// draws: its touch is kept from scrolling, which touch-action can't say of an SVG element.
svg.addEventListener("touchstart", (event) => {
  if (event.target.closest && event.target.closest("[data-vertex]")) {
    event.preventDefault();
  }
}, { passive: false });

svg.addEventListener("pointermove", (event) => {
  if (!gesture) {
    return;
  }
  const p = point(event);
  if (Math.hypot(p.x - gesture.from.x, p.y - gesture.from.y) > 5) {
    gesture.moved = true;
  }
  if (!gesture.moved) {
    return;
  }
  if (gesture.kind === "move") {
    move(gesture.id, p.x, p.y);
    render(gesture.id);
  } else if (gesture.kind === "link") {
    const a = model.vertices[gesture.id];
    const band = svg.querySelector(".editor-band");
    band.setAttribute("x1", a.x);
    band.setAttribute("y1", a.y);
    band.setAttribute("x2", p.x);
    band.setAttribute("y2", p.y);
    band.setAttribute("visibility", "visible");
  }
});

svg.addEventListener("pointerup", (event) => {
  const done = gesture;
  gesture = null;
  svg.querySelector(".editor-band").setAttribute("visibility", "hidden");
  if (!done) {
    return;
  }
  const p = point(event);
  if (done.kind === "ground" && !done.moved) {
    if (chosen !== null) {
      letGo();
    } else {
      addVertex({ x: Math.round(p.x), y: Math.max(R + 2, Math.min(height() - R - 2,
                                                                   Math.round(p.y))) });
    }
  } else if (done.kind === "link") {
    if (!done.moved) {
      choose(done.id);
    } else {
      const to = vertexAt(p);
      if (to !== null && to !== done.id) {
        chosen = null;
        addEdge(done.id, to);
      } else {
        say("No edge: a drag from a vertex adds an edge when it ends on another one.");
      }
    }
  } else if (done.kind === "move" && done.moved) {
    undos.push({ state: done.before, what: "vertex " + done.id + " moved" });
    redos = [];
    render(done.id);
    say("Vertex " + done.id + " moved.");
  } else if (done.kind === "delete" && !done.moved) {
    deleteVertex(done.id);
  } else if (done.kind === "delete-edge" && !done.moved) {
    deleteEdge(done.index);
  }
});

svg.addEventListener("pointercancel", () => {
  gesture = null;
  svg.querySelector(".editor-band").setAttribute("visibility", "hidden");
});

// ---- the keys ----

svg.addEventListener("keydown", (event) => {
  const id = focusedVertex();
  if (id === null || event.ctrlKey || event.metaKey || event.altKey) {
    return;
  }
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    choose(id);
  } else if (event.key in arrows) {
    event.preventDefault();
    const [dx, dy] = arrows[event.key];
    const step = event.shiftKey ? 4 * STEP : STEP;
    const now = performance.now();
    if (!lastMove || lastMove.id !== id || now - lastMove.at > 1500) {
      undos.push({ state: copy(model), what: "vertex " + id + " moved" });
      redos = [];
    }
    const v = model.vertices[id];
    move(id, v.x + dx * step, v.y + dy * step);
    lastMove = { id, at: now };
    render(id);
    say("Vertex " + id + " moved.");
  } else if (event.key === "Delete" || event.key === "Backspace") {
    event.preventDefault();
    deleteVertex(id);
  } else if (event.key === "Escape") {
    letGo();
  }
});

function inTextField(target) {
  return target && (target.tagName === "TEXTAREA" || target.tagName === "SELECT" ||
                    (target.tagName === "INPUT" && !["checkbox", "radio", "button"]
                      .includes(target.type)));
}

document.addEventListener("keydown", (event) => {
  if (editorBox.hidden || inTextField(event.target) || event.defaultPrevented) {
    return;
  }
  const key = event.key.toLowerCase();
  if ((event.ctrlKey || event.metaKey) && !event.altKey && (key === "z" || key === "y")) {
    event.preventDefault();
    key === "y" || event.shiftKey ? redo() : undo();
  } else if (key === "n" && !event.ctrlKey && !event.metaKey && !event.altKey &&
             (editorBox.contains(event.target) || event.target === toggle)) {
    event.preventDefault();
    addVertex();
  } else if (key === "escape" && chosen !== null) {
    letGo();
  }
});

$("editor-add").addEventListener("click", () => addVertex());
$("editor-undo").addEventListener("click", undo);
$("editor-redo").addEventListener("click", redo);
$("editor-clear").addEventListener("click", () => {
  if (model.vertices.length) {
    change("the drawing cleared", () => {
      model = { vertices: [], edges: [] };
    });
    say("The drawing is cleared: Undo brings it back.");
  }
});
for (const input of editorBox.querySelectorAll("input[name=editor-tool]")) {
  input.addEventListener("change", () => render());
}

// ---- the mode: on, from the session as it stands; off, the program's picture again ----

// The graph of the session typed so far: its count and the pairs the program took, each once
// (a line it refused has no place in a drawing), placed as the picture drew them.
function fromSession() {
  const text = decoder.decode(session.input);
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
  return { state: { vertices: placed(n, edges), edges }, left };
}

// Each vertex placed in a layer of its own: sources first, then the vertices all of whose
// edges in come from layers before (on a cycle, the lowest id left), a column a layer, left
// to right as the program's own picture reads.
function placed(n, edges) {
  const layer = new Array(n).fill(-1);
  const into = new Array(n).fill(0);
  edges.forEach(([u, v]) => u !== v && into[v]++);
  let done = 0;
  for (let depth = 0; done < n; depth++) {
    let now = [];
    for (let v = 0; v < n; v++) {
      if (layer[v] < 0 && into[v] === 0) {
        now.push(v);
      }
    }
    if (now.length === 0) {
      now = [layer.indexOf(-1)];
    }
    for (const v of now) {
      layer[v] = depth;
      done++;
    }
    edges.forEach(([u, v]) => u !== v && now.includes(u) && layer[v] < 0 && into[v]--);
  }
  const rows = new Map();
  return layer.map((depth, v) => {
    const row = rows.get(depth) || 0;
    rows.set(depth, row + 1);
    return { x: 80 + depth * 130, y: 50 + row * 80 + (depth % 2) * 30, name: names.get(v) };
  });
}

function open() {
  const current = decoder.decode(session.input);
  let note = "";
  if (current !== ranAs) {
    const { state, left } = fromSession();
    model = state;
    undos = [];
    redos = [];
    ranAs = null;
    note = left ? " Lines of the session that the drawing can't hold (refused, repeated or " +
      "not a pair) are left out once you change it." : "";
  }
  chosen = null;
  editorBox.hidden = false;
  section.classList.add("editing");
  toggle.setAttribute("aria-expanded", "true");
  toggle.textContent = "Done drawing";
  render();
  say((model.vertices.length ? "Drawing the graph of the session: each change is run by " +
    "the program." : "Drawing a new graph: click the ground, or press N, to add a vertex.") +
    note);
}

function close() {
  chosen = null;
  gesture = null;
  editorBox.hidden = true;
  section.classList.remove("editing");
  toggle.setAttribute("aria-expanded", "false");
  toggle.textContent = "Draw the graph";
  if (namesChanged) {
    // The session run again as it stands, for the program's picture with the names.
    names.setAll(model.vertices.map((v) => v.name));
    namesChanged = false;
    optionsChanged();
  } else {
    picture.fitPicture();
  }
}

toggle.addEventListener("click", () => (editorBox.hidden ? open() : close()));

export const editor = {
  open, close,
  get model() {
    return copy(model);
  },
  sessionText: () => sessionText(),
};
