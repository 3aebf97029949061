// Drawing the graph: vertices and edges added, moved and deleted on a picture of the page's own
// (placed by hand, so nothing is laid out while a vertex is dragged), with undo and redo. The
// graph drawn is a session, the count and then the pairs in the order drawn, which the program
// runs as if typed. This is its interface and its keys; the graph and its history are
// editor_model.js's, where its lines run editor_geometry.js's.

import { $, SVG, encoder, decoder } from "./dom.js";
import { session, start, optionsChanged } from "./session.js";
import { picture } from "./picture.js";
import { names } from "./names.js";
import { R, height, freePlace, vertexAt, edgePath } from "./editor_geometry.js";
import {
  MOST, drawing, copy, lines, sessionText, change as changeGraph, remember, undo as undoGraph,
  redo as redoGraph, reset, moveVertex, withoutVertex, nextInList, fromSession,
} from "./editor_model.js";

const STEP = 10;          // an arrow key's move (Shift: 4 times as far)

let chosen = null;        // the vertex chosen as an edge's start
let gesture = null;       // the pointer's drag under way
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

// The drawing's session run by the program, each line fed as a line typed; the names with it.
function run() {
  names.setAll(drawing.graph.vertices.map((v) => v.name));
  namesChanged = false;
  ranAs = sessionText();
  return start(lines().map((l) => ({ bytes: encoder.encode(l + "\n"), echo: l + "\n" })), true);
}

// A change to the graph: `change` makes it, `what` says it (for the status and for undo).
function change(what, apply, focusAfter) {
  const changed = changeGraph(what, apply);
  render(focusAfter);
  if (changed) {
    run();
  }
}

// A change undone or redone (`done`, null if there was none to undo or redo).
function restore(done, word) {
  if (!done) {
    say(word === "Undone" ? "Nothing to undo." : "Nothing to redo.");
    return;
  }
  chosen = null;
  render(focusedVertex());
  say(word + ": " + done.what);
  if (done.changed) {
    run();
  } else {
    namesChanged = true;
  }
}

const undo = () => restore(undoGraph(), "Undone");
const redo = () => restore(redoGraph(), "Redone");

function ordinal(n) {
  const s = n % 100 >= 11 && n % 100 <= 13 ? "th" : ["th", "st", "nd", "rd"][n % 10] || "th";
  return n + s;
}

function addVertex(place) {
  const graph = drawing.graph;
  if (graph.vertices.length >= MOST) {
    say("A drawing holds at most " + MOST + " vertices.");
    return;
  }
  const id = graph.vertices.length;
  const at = place || freePlace(graph.vertices, $("editor-canvas").clientWidth);
  change("vertex " + id + " added", () => graph.vertices.push({ x: at.x, y: at.y, name: "" }),
         id);
  say("Vertex " + id + " added. The count is now " + graph.vertices.length + ".");
}

function addEdge(u, v) {
  const graph = drawing.graph;
  if (graph.edges.some(([a, b]) => a === u && b === v)) {
    say("The edge " + u + " -> " + v + " is there already (the program would refuse it " +
        "again).");
    return;
  }
  change("edge " + u + " -> " + v + " added", () => graph.edges.push([u, v]), v);
  const place = graph.edges.filter(([a]) => a === u).length;
  say("Edge " + u + " -> " + v + " added, the " + ordinal(place) + " in " + u + "'s list.");
}

function deleteEdge(index) {
  const graph = drawing.graph;
  const [u, v] = graph.edges[index];
  change("edge " + u + " -> " + v + " deleted", () => graph.edges.splice(index, 1));
  say("Edge " + u + " -> " + v + " deleted.");
}

// Vertex k deleted with its edges: the ids above it move down by one, names and all.
function deleteVertex(k) {
  const graph = drawing.graph;
  const n = graph.vertices.length;
  const gone = graph.edges.filter(([u, v]) => u === k || v === k).length;
  change("vertex " + k + " deleted", () => withoutVertex(k), k < n - 1 ? k : k - 1);
  chosen = null;
  const edges = gone === 0 ? "" : gone === 1 ? ", and its edge" : ", and its " + gone + " edges";
  const moved = k === n - 1 ? "no other id changes."
    : k === n - 2 ? "vertex " + (k + 1) + " is now vertex " + k + "."
      : "vertices " + (k + 1) + " to " + (n - 1) + " are now " + k + " to " + (n - 2) + ".";
  say("Vertex " + k + " deleted" + edges + "; " + moved);
}

// The edge at `index` swapped with the one before (-1) or after (+1) it in its vertex's list.
function reorder(index, delta) {
  const other = nextInList(index, delta);
  if (other === null) {
    return;
  }
  const edges = drawing.graph.edges;
  const [a, b] = edges[index];
  const u = a;
  change("edge " + a + " -> " + b + " moved " + (delta < 0 ? "earlier" : "later") + " in " + a +
         "'s list", () => {
    [edges[index], edges[other]] = [edges[other], edges[index]];
  });
  const list = drawing.graph.edges.filter(([x]) => x === u).map(([, y]) => y);
  say(u + "'s list is now " + list.join(", ") + ".");
  const key = (delta < 0 ? "up:" : "down:") + a + ">" + b;
  const button = editorBox.querySelector('[data-key="' + key + '"]');
  (button && !button.disabled ? button
    : editorBox.querySelector('[data-key="' + (delta < 0 ? "down:" : "up:") + a + ">" + b + '"]'))
    ?.focus();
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
let paths = new Map();    // the paths drawn last, by all that decides them, for a move's redraw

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
  if (focusId !== undefined && focusId !== null && focusId < drawing.graph.vertices.length) {
    svg.querySelector('[data-vertex="' + focusId + '"]').focus({ preventScroll: true });
  } else if (hadFocus && !editorBox.contains(document.activeElement)) {
    // The element focused is gone (a vertex undone, an edge deleted): the keys stay here.
    const last = drawing.graph.vertices.length - 1;
    (last >= 0 ? svg.querySelector('[data-vertex="' + last + '"]') : $("editor-add"))
      .focus({ preventScroll: true });
  }
  $("editor-undo").disabled = drawing.undos.length === 0;
  $("editor-redo").disabled = drawing.redos.length === 0;
}

function renderDrawing() {
  const graph = drawing.graph;
  const size = { width: Math.max($("editor-canvas").clientWidth - 2,
                                  ...graph.vertices.map((v) => v.x + R + 12)),
                 height: height(graph.vertices) };
  const n = graph.vertices.length;
  svg.setAttribute("aria-label", "The graph drawn: " + n + (n === 1 ? " vertex" : " vertices") +
    ", " + graph.edges.length + (graph.edges.length === 1 ? " edge" : " edges") +
    (graph.edges.length ? ", " + graph.edges.map(([u, v]) => u + " -> " + v).join(", ") : "") +
    ". " + (tool() === "draw" ? "Click the empty ground to add a vertex." : ""));
  const edges = svg.querySelector(".editor-edges");
  const made = new Map();
  edges.replaceChildren(...graph.edges.map(([u, v], i) => {
    const bent = u !== v && graph.edges.some(([a, b]) => a === v && b === u);
    const d = edgePath(graph.vertices, u, v, bent, size, paths, made);
    const g = svgEl("g", { class: "editor-edge", "data-edge": i });
    g.append(svgEl("path", { class: "hit", d }),
             svgEl("path", { class: "line", d, "marker-end": "url(#editor-arrow)" }));
    g.appendChild(svgEl("title", {})).textContent = u + " -> " + v;
    return g;
  }));
  paths = made;
  const vertices = svg.querySelector(".editor-vertices");
  vertices.replaceChildren(...graph.vertices.map((v, i) => {
    const out = graph.edges.filter(([a]) => a === i).map(([, b]) => b);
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
  const named = graph.vertices.filter((v) => v.name);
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
  const graph = drawing.graph;
  const list = $("editor-lists");
  const focused = document.activeElement;
  const keep = focused && list.contains(focused) ? focused.dataset.key : null;
  list.replaceChildren(...graph.vertices.map((v, i) => {
    const name = el("input", { type: "text", class: "editor-name", "data-key": "name:" + i,
                               "aria-label": "Name of vertex " + i, placeholder: "name",
                               autocomplete: "off", spellcheck: "false" });
    name.value = v.name;
    name.addEventListener("input", () => nameTyped(i, name));
    name.addEventListener("change", () => nameDone(i, name));
    const mine = [];
    graph.edges.forEach(([a, b], k) => a === i && mine.push([b, k]));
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
    nameBefore = copy(drawing.graph);
  }
  const { name, cut } = names.clean(input.value);
  if (cut) {
    input.value = name;
    say("A name has at most " + names.MOST + " characters: cut to \u201c" + name + "\u201d.");
  }
  drawing.graph.vertices[i].name = name;
  namesChanged = true;
  renderDrawing();  // the drawing only: the list keeps its field, and the focus in it
  $("editor-undo").disabled = false;
}

function nameDone(i, input) {
  if (nameBefore) {
    remember(nameBefore, "vertex " + i + "'s name set");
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
                before: copy(drawing.graph) };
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
    moveVertex(gesture.id, p.x, p.y);
    render(gesture.id);
  } else if (gesture.kind === "link") {
    const a = drawing.graph.vertices[gesture.id];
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
      const lowest = height(drawing.graph.vertices) - R - 2;
      addVertex({ x: Math.round(p.x), y: Math.max(R + 2, Math.min(lowest, Math.round(p.y))) });
    }
  } else if (done.kind === "link") {
    if (!done.moved) {
      choose(done.id);
    } else {
      const to = vertexAt(drawing.graph.vertices, p);
      if (to !== null && to !== done.id) {
        chosen = null;
        addEdge(done.id, to);
      } else {
        say("No edge: a drag from a vertex adds an edge when it ends on another one.");
      }
    }
  } else if (done.kind === "move" && done.moved) {
    remember(done.before, "vertex " + done.id + " moved");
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
    const last = drawing.lastMove;
    if (!last || last.id !== id || now - last.at > 1500) {
      remember(copy(drawing.graph), "vertex " + id + " moved");
    }
    const v = drawing.graph.vertices[id];
    moveVertex(id, v.x + dx * step, v.y + dy * step);
    drawing.lastMove = { id, at: now };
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
  if (drawing.graph.vertices.length) {
    change("the drawing cleared", () => {
      drawing.graph = { vertices: [], edges: [] };
    });
    say("The drawing is cleared: Undo brings it back.");
  }
});
for (const input of editorBox.querySelectorAll("input[name=editor-tool]")) {
  input.addEventListener("change", () => render());
}

// ---- the mode: on, from the session as it stands; off, the program's picture again ----

function open() {
  const current = decoder.decode(session.input);
  let note = "";
  if (current !== ranAs) {
    const { state, left } = fromSession(current, (v) => names.get(v));
    reset(state);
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
  say((drawing.graph.vertices.length ? "Drawing the graph of the session: each change is run by " +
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
    names.setAll(drawing.graph.vertices.map((v) => v.name));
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
    return copy(drawing.graph);
  },
  sessionText: () => sessionText(),
};

