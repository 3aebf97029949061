// The picture: Graphviz's drawing of the graph, as entered during the dialogue and as the
// program's own --dot file after the order.

import { $, decoder, afterPaint } from "./dom.js";
import { runProgram } from "./run.js";
import { session, timings, showRunIn, settleIdle } from "./session.js";

// Graphviz lays out a few hundred vertices in well under a second; beyond that the dialogue
// goes on without a picture.
const DRAW_LIMIT_VERTICES = 300;
const DRAW_LIMIT_EDGES = 1500;
// Where the run made for the picture writes its --dot file, in the run's in-memory files.
const PICTURE_FILE = "/toposort-picture.dot";

const SVG = "http://www.w3.org/2000/svg";

// The picture after the order: the parts of the program's --dot file, and whether it is drawn
// for practice (without the order); null while there is none.
let ordered = null;

export const picture = {
  drawing: false,  // a drawing under way
  ownRuns: 0,      // runs of the program for the picture under way
  get busy() {
    return this.drawing || this.ownRuns > 0;
  },
  request: null,  // {dot, then, generation}: the latest picture asked for
  nodes: new Map(),  // the drawn vertices' <g> by id
  edges: new Map(),  // the drawn edges' <g> by "u->v"
  zoom: 1,           // the reader's zoom, on top of the size at which labels are readable
  fit: false,        // "Fit": the whole picture in its box, whatever its labels' size
  moved: false,      // the learner has moved the picture: the view no longer follows the step
  cycles: [],        // the cycles of the legend: {name, edges, item}
  chosenCycle: null, // the name of the cycle drawn in red, if any
  withoutOrder: false,  // while practising: the picture laid out without the printed order
  // The walks painted on the picture after the order, registered from above (walk.js):
  // parse(text) -> the walks in the program's output, start(walks) once their picture is drawn,
  // clear() when the picture goes, repaint() when it is laid out again.
  walker: null,
  clear() {
    this.request = null;
    ordered = null;
    this.zoom = 1;
    this.fit = false;
    stopLayout(false);
    picture.walker.clear();
    $("graph").replaceChildren();
    $("graph-note").textContent = "";
    $("graph-caption").hidden = true;
    $("legend").hidden = true;
    fitPicture();
  },
};

// The program's --dot file, drawn with its title and its legend of edge classes taken out of
// the drawing and shown as the page's text beside it: text that wraps and stays readable at
// any width, where in the drawing it would set the picture's width and shrink with it.
function attributes(list) {
  const attrs = {};
  for (const a of list.matchAll(/(\w+)=("(?:[^"\\]|\\.)*"|[^,\s]+)/g)) {
    attrs[a[1]] = a[2].replace(/^"|"$/g, "");
  }
  return attrs;
}

function splitDot(dot) {
  let caption = null;
  const names = new Map();
  const legend = [];
  const lines = [];
  let inLegend = false;
  for (const line of dot.split("\n")) {
    let m;
    if (/^\s*subgraph cluster_legend\b/.test(line)) {
      inLegend = true;
    } else if (inLegend) {
      if (/^\s*\}\s*$/.test(line)) {
        inLegend = false;
      } else if ((m = /^\s*(legend_\w+)_from \[(.*)\];$/.exec(line))) {
        names.set(m[1], attributes(m[2]).label);  // an entry's name: the text at its start
      } else if ((m = /^\s*(legend_\w+)_from -> legend_\w+ \[(.*)\];$/.exec(line))) {
        legend.push(Object.assign(attributes(m[2]), { label: names.get(m[1]) }));
      }
    } else if (caption === null && (m = /^\s*label="((?:[^"\\]|\\.)*)";\s*$/.exec(line))) {
      caption = m[1].replace(/\\(.)/g, "$1");
    } else {
      lines.push(line);
    }
  }
  // Ranks a little closer than Graphviz's default (0.5 in): 15 vertices in a row then fit a
  // wide screen with their labels at a readable size. A narrow screen has room down, not
  // across: there the order runs top to bottom, and the caption says so.
  const wide = wideScreen.matches;
  let shown = lines;
  let direction = "top to bottom";
  if (!wide) {
    const columns = inColumns(lines);
    if (columns) {
      shown = columns;
      direction = "top to bottom, the left column first";
    }
  }
  const dotShown = shown.join("\n").replace(/\brankdir=LR;/,
    wide ? "rankdir=LR; ranksep=0.3;" : "rankdir=TB; ranksep=0.35; nodesep=0.3;");
  if (caption !== null && !wide) {
    caption = caption.replace("left to right", direction);
  }
  return { dot: dotShown, caption, legend };
}

// On a narrow screen an order of more than COLUMN_LENGTH vertices is laid out in two columns
// side by side, each top to bottom, so that some 15 vertices fit a phone's screen at a readable
// size: the invisible chain of the order cut in the middle, and the two halves ranked
// together. Null for a shorter order.
const COLUMN_LENGTH = 8;
function inColumns(lines) {
  const chain = /^\s*(\d+) -> (\d+) \[style=invis, weight=10\];$/;
  const order = [];
  for (const line of lines) {
    const m = chain.exec(line);
    if (m) {
      if (!order.length) {
        order.push(m[1]);
      }
      order.push(m[2]);
    }
  }
  if (order.length <= COLUMN_LENGTH) {
    return null;
  }
  const half = Math.ceil(order.length / 2);
  const cut = order[half - 1] + " -> " + order[half] + " ";
  const result = lines.filter((line) => !(chain.test(line) && line.trim().startsWith(cut)));
  const closing = result.lastIndexOf("}");
  const ranks = [];
  for (let i = 0; half + i < order.length; i++) {
    ranks.push("  { rank=same; " + order[i] + " -> " + order[half + i] +
      " [style=invis]; }");
  }
  result.splice(closing, 0, ...ranks);
  return result;
}

// The same drawing laid out without the printed order, for practice, where the order is what
// the learner works out: no invisible chain of the order, and the vertices in ascending id.
function withoutOrder(dot) {
  const nodes = [];
  const lines = [];
  let at = -1;
  for (const line of dot.split("\n")) {
    const m = /^\s*(\d+) \[/.exec(line);
    if (m) {
      at = at < 0 ? lines.length : at;
      nodes.push([Number(m[1]), line]);
    } else if (!/^\s*\d+ -> \d+ \[style=invis, weight=10\];$/.test(line)) {
      lines.push(line);
    }
  }
  nodes.sort((a, b) => a[0] - b[0]);
  lines.splice(at < 0 ? lines.length : at, 0, ...nodes.map((n) => n[1]));
  return lines.join("\n");
}

// The legend of edge classes, in the program's order, each with its line as drawn and its
// letter; then the cycles that --explain names, each a button that draws it in red, one at a
// time.
function showLegend(entries) {
  const list = $("legend");
  picture.cycles = [];
  picture.chosenCycle = null;
  list.replaceChildren(
    ...entries.map((attrs) => {
      const cls = /^\w+$/.test(attrs.label) ? attrs.label : attrs.label.split(" ")[0];
      const li = document.createElement("li");
      li.className = "legend-entry";
      if (cls === "cycle") {
        return cycleEntry(li, attrs.label);
      }
      const sample = document.createElementNS(SVG, "svg");
      sample.setAttribute("class", "legend-line " + cls);
      sample.setAttribute("width", "36");
      sample.setAttribute("height", "10");
      sample.setAttribute("aria-hidden", "true");
      const line = document.createElementNS(SVG, "line");
      line.setAttribute("x1", "1");
      line.setAttribute("y1", "5");
      line.setAttribute("x2", "35");
      line.setAttribute("y2", "5");
      line.setAttribute("stroke", attrs.color || "#000");
      line.setAttribute("stroke-width", attrs.penwidth || "1");
      sample.appendChild(line);
      const letter = { tree: "T", back: "B", forward: "F", cross: "C" }[attrs.label];
      li.append(attrs.label + (letter ? " (" + letter + ") " : " "), sample);
      return li;
    }),
  );
  list.hidden = entries.length === 0;
}

// The edges of a cycle named "cycle 0 -> 1 -> 2 -> 0": "0->1", "1->2", "2->0".
function cycleEdges(name) {
  const ids = name.replace(/^cycle /, "").split(" -> ");
  return ids.slice(1).map((v, i) => ids[i] + "->" + v);
}

function cycleEntry(li, label) {
  li.classList.add("legend-cycle");
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = label;
  button.setAttribute("aria-pressed", "false");
  const cycle = { name: label, edges: cycleEdges(label), item: li, button };
  button.addEventListener("click", () => {
    chooseCycle(picture.chosenCycle === label ? null : label);
    if (picture.onCycleChosen) {
      picture.onCycleChosen(picture.chosenCycle);
    }
  });
  picture.cycles.push(cycle);
  li.append(button);
  return li;
}

// The cycle `name` drawn in red (null: none), its button pressed.
function chooseCycle(name) {
  picture.chosenCycle = name;
  const red = new Set();
  for (const cycle of picture.cycles) {
    const on = cycle.name === name;
    cycle.button.setAttribute("aria-pressed", String(on));
    if (on) {
      cycle.edges.forEach((e) => red.add(e));
    }
  }
  for (const [edge, g] of picture.edges) {
    g.classList.toggle("cycle-chosen", red.has(edge));
  }
}

// Which cycles the legend shows (those found so far): the others' entries are hidden.
function showCycles(names) {
  for (const cycle of picture.cycles) {
    cycle.item.hidden = !names.includes(cycle.name);
  }
}

// ---- the layout: Graphviz in a worker, loaded with the first picture ----

// A layout that takes longer than this is given up, and the page goes on without the picture.
const LAYOUT_BUDGET_MS = 15000;
const layout = {
  budget: LAYOUT_BUDGET_MS,
  url: null,      // a promise of the worker's script, as a Blob URL
  worker: null,
  pending: null,  // {id, resolve, reject, timer}: the layout under way
  ids: 0,
};

// The worker's script comes as a string in a script of the site (a page opened from file://
// can start a worker from a Blob, not from a file).
function workerUrl() {
  if (!layout.url) {
    layout.url = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "layout-worker-source.js";
      script.onload = () => {
        const blob = new Blob([window.toposortLayoutWorker], { type: "text/javascript" });
        delete window.toposortLayoutWorker;
        resolve(URL.createObjectURL(blob));
      };
      script.onerror = () => {
        layout.url = null;
        reject(new Error("Graphviz could not be loaded"));
      };
      document.head.appendChild(script);
    });
  }
  return layout.url;
}

// (also the exercises' own worker's)
export { workerUrl };

class LayoutStopped extends Error {
  constructor(tooLong) {
    super(tooLong ? "too long" : "cancelled");
    this.tooLong = tooLong;
  }
}

// The layout under way, if any, stopped: its worker is ended (Graphviz can't be interrupted
// otherwise), and the next layout starts a new one.
function stopLayout(tooLong) {
  const pending = layout.pending;
  if (layout.worker) {
    layout.worker.terminate();
    layout.worker = null;
  }
  if (pending) {
    layout.pending = null;
    clearTimeout(pending.timer);
    pending.reject(new LayoutStopped(tooLong));
  }
}

// The SVG text of Graphviz's drawing of `dot`, made in the worker within the budget.
async function layOut(dot) {
  const url = await workerUrl();
  if (!layout.worker) {
    const worker = new Worker(url);
    worker.onmessage = (event) => {
      const pending = layout.pending;
      if (pending && event.data.id === pending.id) {
        layout.pending = null;
        clearTimeout(pending.timer);
        if (event.data.error !== undefined) {
          pending.reject(new Error(event.data.error));
        } else {
          pending.resolve(event.data.svg);
        }
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const pending = layout.pending;
      if (layout.worker === worker) {
        worker.terminate();
        layout.worker = null;
      }
      if (pending) {
        layout.pending = null;
        clearTimeout(pending.timer);
        pending.reject(new Error(event.message || "the worker failed"));
      }
    };
    layout.worker = worker;
  }
  return new Promise((resolve, reject) => {
    const id = ++layout.ids;
    layout.pending = {
      id, resolve, reject, timer: setTimeout(() => stopLayout(true), layout.budget),
    };
    layout.worker.postMessage({ id, dot });
  });
}

// A new session: the layout of the one before isn't wanted any more.
function cancel() {
  picture.request = null;
  ordered = null;
  stopLayout(false);
}

function note(text) {
  $("graph-note").textContent = text;
}

// No picture: what an earlier one left, taken away.
function withoutPicture() {
  $("graph").replaceChildren();
  picture.nodes = new Map();
  picture.edges = new Map();
  $("graph-caption").hidden = true;
  $("legend").hidden = true;
  fitPicture();
}

// Draws `dot`; `then` runs once it is on the screen, and `without`, if given, when no picture
// could be drawn. `words` is the picture's text alternative (a function of the drawing).
// `replaces`: the layout under way, if any, is of a picture not wanted any more.
function draw(dot, then, words, without, replaces) {
  if (picture.withNames) {
    dot = picture.withNames(dot);  // the vertices' names, if they have any (names.js)
  }
  picture.request = { dot, then, words, without, generation: session.generation };
  if (picture.drawing) {
    if (replaces && layout.pending) {
      stopLayout(false);
    }
    return;  // the drawing under way picks up the latest request when it is done
  }
  picture.drawing = true;
  // After the terminal's answer is on the screen: the answer first, then the picture.
  afterPaint(async () => {
    try {
      while (picture.request) {
        const request = picture.request;
        picture.request = null;
        const started = performance.now();
        let text;
        try {
          text = await layOut(request.dot);
        } catch (e) {
          if (request.generation !== session.generation ||
              (e instanceof LayoutStopped && !e.tooLong)) {
            continue;  // cancelled: a newer request, if any, comes next
          }
          withoutPicture();
          note(e instanceof LayoutStopped
            ? "This picture is too big to lay out in time (" + layout.budget / 1000 +
              " s): the page goes on without it."
            : "The picture could not be drawn: " + e.message);
          if (request.without) {
            request.without();
          }
          continue;
        }
        if (request.generation !== session.generation) {
          continue;
        }
        const svg = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
        svg.setAttribute("role", "img");
        picture.moved = false;
        $("graph").replaceChildren(svg);
        indexPicture(svg);
        svg.setAttribute("aria-label", request.words());
        fitPicture();
        timings.draws.push(performance.now() - started);
        if (request.then) {
          request.then();
        }
      }
    } catch (e) {
      note("The picture could not be drawn: " + e);
    } finally {
      picture.drawing = false;
      settleIdle();
    }
  });
}

// The picture's size: Graphviz's own, made smaller to fit the box, but never so small that
// its 14-point labels fall below 12 CSS pixels (READABLE_SCALE): a larger picture is panned
// and zoomed. On a wide screen a picture too wide for its column at that size takes the whole
// width of the page, under the dialogue. "Fit" makes the whole picture fit its box, whatever
// its labels' size; the zoom buttons zoom from there.
const READABLE_SCALE = 0.65;
const wideScreen = window.matchMedia("(min-width: 901px)");
const COLUMN_GAP = 40;  // about what the page's width loses between and around two columns
function fitPicture() {
  const box = $("graph");
  const svg = box.querySelector("svg");
  const main = document.querySelector("main");
  if (!svg || !svg.viewBox.baseVal || !svg.viewBox.baseVal.width) {
    if (main.classList.contains("picture-wide")) {
      main.classList.remove("picture-wide");
    }
    showPanning(false);
    return;
  }
  if (box.offsetParent === null) {
    return;  // not shown (while the graph is drawn by hand): fitted when it is again
  }
  const natural = svg.viewBox.baseVal.width * (4 / 3);  // points to CSS pixels
  const naturalHeight = svg.viewBox.baseVal.height * (4 / 3);
  const wide = wideScreen.matches;
  // The class changes only when it must: the page's layout, a long session's pane with it,
  // is worked out again whenever it changes.
  const alone = main.classList.contains("picture-wide");
  const column = alone ? (box.clientWidth - COLUMN_GAP) / 2 : box.clientWidth;
  if (alone !== (wide && natural * READABLE_SCALE > column)) {
    main.classList.toggle("picture-wide");
  }
  const room = box.clientWidth;
  const most = parseFloat(getComputedStyle(box).maxHeight);
  const down = most > 0 ? most / naturalHeight : Infinity;
  let scale = Math.max(Math.min(1, room / natural, down), READABLE_SCALE);
  if (picture.fit) {
    scale = Math.min(1, room / natural, down);
  }
  scale *= picture.zoom;
  svg.style.width = natural * scale + "px";
  svg.style.height = "auto";
  showPanning(natural * scale > room + 1 || naturalHeight * scale > box.clientHeight + 1);
  expected = { left: box.scrollLeft, top: box.scrollTop };
}
// A new size of the window keeps the step in view.
window.addEventListener("resize", () => {
  fitPicture();
  follow();
});
// Across the width where the order turns from left to right to top to bottom: laid out again.
wideScreen.addEventListener("change", () => {
  if (ordered) {
    ordered.parts = splitDot(ordered.text);
    drawOrdered(picture.walker.repaint, picture.walker.repaint);
  }
  fitPicture();
});

// A picture larger than its box: the hint says so, and the box can be reached by keyboard
// (its arrow keys scroll it).
function showPanning(pans) {
  const box = $("graph");
  $("graph-hint").hidden = !pans;
  $("zoom").hidden = !box.querySelector("svg");
  box.classList.toggle("pans", pans);
  if (pans) {
    box.setAttribute("tabindex", "0");
  } else {
    box.removeAttribute("tabindex");
  }
}

function zoomBy(factor) {
  if (factor === null) {
    picture.fit = true;
    picture.zoom = 1;
  } else {
    picture.zoom = Math.min(4, Math.max(0.1, picture.zoom * factor));
  }
  fitPicture();
  follow();
}
$("zoom-in").addEventListener("click", () => zoomBy(1.25));
$("zoom-out").addEventListener("click", () => zoomBy(0.8));
$("zoom-fit").addEventListener("click", () => zoomBy(null));

// ---- The view follows the step: the current vertex or edge is scrolled into the box,
// unless the learner has moved the picture ("Follow the step" makes it follow again). ----

let expected = { left: 0, top: 0 };  // where the page itself last put the view
let followed = null;                 // the <g> the view follows

function follow(g = followed) {
  followed = g;
  const box = $("graph");
  $("zoom-follow").hidden = !(picture.moved && g);
  if (!g || picture.moved || !g.isConnected) {
    return;
  }
  const view = box.getBoundingClientRect();
  const r = g.getBoundingClientRect();
  const margin = 12;
  const left = box.scrollLeft;
  const top = box.scrollTop;
  let x = left;
  let y = top;
  if (r.left < view.left + margin || r.right > view.left + box.clientWidth - margin) {
    x = left + (r.left + r.right) / 2 - view.left - box.clientWidth / 2;
  }
  if (r.top < view.top + margin || r.bottom > view.top + box.clientHeight - margin) {
    y = top + (r.top + r.bottom) / 2 - view.top - box.clientHeight / 2;
  }
  box.scrollLeft = x;
  box.scrollTop = y;
  expected = { left: box.scrollLeft, top: box.scrollTop };
}

function movedByLearner() {
  if (!picture.moved) {
    picture.moved = true;
    $("zoom-follow").hidden = !followed;
  }
}

$("graph").addEventListener("scroll", () => {
  const box = $("graph");
  if (Math.abs(box.scrollLeft - expected.left) > 2 ||
      Math.abs(box.scrollTop - expected.top) > 2) {
    movedByLearner();
  }
});
$("zoom-follow").addEventListener("click", () => {
  picture.moved = false;
  follow();
  $("walk-next").disabled ? $("walk-back").focus() : $("walk-next").focus();
});

// Dragging a picture that pans moves it, as on a map.
let drag = null;
$("graph").addEventListener("pointerdown", (event) => {
  const box = $("graph");
  if (event.button === 0 && box.classList.contains("pans")) {
    drag = { x: event.clientX, y: event.clientY, left: box.scrollLeft, top: box.scrollTop,
             id: event.pointerId };
  }
});
$("graph").addEventListener("pointermove", (event) => {
  if (drag && drag.id === event.pointerId) {
    const box = $("graph");
    box.scrollLeft = drag.left - (event.clientX - drag.x);
    box.scrollTop = drag.top - (event.clientY - drag.y);
  }
});
for (const type of ["pointerup", "pointercancel"]) {
  $("graph").addEventListener(type, () => {
    drag = null;
  });
}

function titleOf(g) {
  const title = g.querySelector("title");
  return title ? title.textContent : "";
}

// Room above the drawing for a line of labels over its highest vertices, and for the marks of
// the edges that arc over them; room around it for the ring of the current vertex.
const LABEL_ROOM = 20;
const MARGIN = 10;

// A text over the vertex `name` (the walk's times), made on first use; "" hides it. (Under
// it, Graphviz puts the vertex's place in the order.)
function labelAbove(name, text) {
  const g = picture.nodes.get(name);
  if (!g) {
    return;
  }
  let label = g.querySelector("text.times");
  if (!label) {
    const ellipses = g.querySelectorAll("ellipse");
    const outer = ellipses[ellipses.length - 1];
    if (!outer) {
      return;
    }
    label = document.createElementNS(SVG, "text");
    label.setAttribute("class", "times");
    label.setAttribute("text-anchor", "middle");
    label.setAttribute("x", outer.getAttribute("cx"));
    label.setAttribute("y", parseFloat(outer.getAttribute("cy")) -
                            parseFloat(outer.getAttribute("ry")) - 5);
    label.setAttribute("font-size", "14");
    g.appendChild(label);
  }
  label.textContent = text;
}

// The label under the vertex `name`'s id (Graphviz puts its place in the printed order
// there): `text` instead, "" hidden, null the program's own again.
function placeLabel(name, text) {
  const g = picture.nodes.get(name);
  const label = g && g.querySelectorAll("text:not(.times):not(.vertex-name)")[1];
  if (!label) {
    return;
  }
  if (label.dataset.own === undefined) {
    label.dataset.own = label.textContent;
  }
  label.textContent = text === null ? label.dataset.own : text;
  label.style.display = text === "" ? "none" : "";
}

// A mark at the middle of the edge `name` (the class's letter), made on first use; "" hides it.
function markEdge(name, text) {
  const g = picture.edges.get(name);
  const path = g && g.querySelector("path");
  if (!path) {
    return;
  }
  let mark = g.querySelector("text.edge-letter");
  if (!mark) {
    if (g.dataset.letterX === undefined) {
      const middle = path.getPointAtLength(path.getTotalLength() / 2);
      g.dataset.letterX = middle.x;
      g.dataset.letterY = middle.y - 4;
    }
    mark = document.createElementNS(SVG, "text");
    mark.setAttribute("class", "edge-letter");
    mark.setAttribute("text-anchor", "middle");
    mark.setAttribute("x", g.dataset.letterX);
    mark.setAttribute("y", g.dataset.letterY);
    mark.setAttribute("font-size", "14");
    g.appendChild(mark);
  }
  mark.textContent = text;
  mark.style.display = text ? "" : "none";
}

// A ring around the vertex `name`, outside its circles (a root's two stay visible); null
// takes it away.
function ring(name) {
  for (const old of $("graph").querySelectorAll(".current-ring")) {
    old.remove();
  }
  const g = name === null ? null : picture.nodes.get(name);
  const ellipses = g ? g.querySelectorAll("ellipse") : [];
  const outer = ellipses[ellipses.length - 1];
  if (!outer) {
    return;
  }
  const circle = document.createElementNS(SVG, "ellipse");
  circle.setAttribute("class", "current-ring");
  for (const a of ["cx", "cy"]) {
    circle.setAttribute(a, outer.getAttribute(a));
  }
  circle.setAttribute("rx", parseFloat(outer.getAttribute("rx")) + 5);
  circle.setAttribute("ry", parseFloat(outer.getAttribute("ry")) + 5);
  g.appendChild(circle);
}

// Makes room for labelAbove's line of labels over the drawing, and for the ring of a vertex
// at its edge.
function roomAround(svg) {
  const box = svg.viewBox.baseVal;
  svg.setAttribute("viewBox", [box.x - MARGIN, box.y - LABEL_ROOM - MARGIN,
                               box.width + 2 * MARGIN, box.height + LABEL_ROOM + 2 * MARGIN]
    .join(" "));
  svg.setAttribute("width", parseFloat(svg.getAttribute("width")) + 2 * MARGIN + "pt");
  svg.setAttribute("height",
                   parseFloat(svg.getAttribute("height")) + LABEL_ROOM + 2 * MARGIN + "pt");
}

// Where each edge's letter goes: the first point along the edge, from its middle outwards,
// where it covers no vertex, no time label above one (as wide as its longest, "d/f") and no
// letter placed before it.
function placeLetters() {
  const boxes = [];
  const digits = String(2 * picture.nodes.size).length;
  const timesWidth = (2 * digits + 1) * 8 + 4;
  for (const g of picture.nodes.values()) {
    const ellipses = g.querySelectorAll("ellipse");
    const outer = ellipses[ellipses.length - 1];
    if (!outer) {
      continue;
    }
    const cx = parseFloat(outer.getAttribute("cx"));
    const cy = parseFloat(outer.getAttribute("cy"));
    const rx = parseFloat(outer.getAttribute("rx"));
    const ry = parseFloat(outer.getAttribute("ry"));
    boxes.push([cx - rx, cy - ry, cx + rx, cy + ry]);
    boxes.push([cx - timesWidth / 2, cy - ry - 20, cx + timesWidth / 2, cy - ry - 1]);
  }
  const overlaps = (a) => boxes.some((b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] &&
                                            b[1] < a[3]);
  const tries = [0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.15, 0.85];
  for (const g of picture.edges.values()) {
    const path = g.querySelector("path");
    if (!path) {
      continue;
    }
    const length = path.getTotalLength();
    let place = null;
    for (const t of tries) {
      const p = path.getPointAtLength(length * t);
      // above the line, else under it, else beside it (a line that runs down)
      const aside = timesWidth / 2 + 9;
      for (const [dx, dy] of [[0, -4], [0, 16], [aside, 5], [-aside, 5]]) {
        const box = [p.x + dx - 7, p.y + dy - 14, p.x + dx + 7, p.y + dy + 2];
        if (!overlaps(box)) {
          place = { x: p.x + dx, y: p.y + dy, box };
          break;
        }
      }
      if (place) {
        break;
      }
    }
    if (!place) {
      const p = path.getPointAtLength(length / 2);
      place = { x: p.x, y: p.y - 4, box: [p.x - 7, p.y - 18, p.x + 7, p.y - 2] };
    }
    boxes.push(place.box);
    g.dataset.letterX = place.x;
    g.dataset.letterY = place.y;
  }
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
  if (picture.afterIndex) {
    picture.afterIndex();
  }
}

// The vertex count, as the program's line after it says it, and where that line is in `text`.
function vertexCount(text) {
  const countLine = "NOTE: All vertex IDs must be from zero to ";
  const at = text.lastIndexOf(countLine);
  return at < 0 ? null : { at, count: parseInt(text.slice(at + countLine.length), 10) + 1 };
}

// During entry: the graph as the program's last listing shows it. Only what the run wrote
// since `from` is read again (a long session writes megabytes); the count and the last listing
// before it are kept with the run.
function drawEntered(run, from) {
  const text = run.output.text(from, run.output.length);
  const counted = vertexCount(text);
  if (counted) {
    run.entered = { count: counted.count, listing: null };
  }
  if (!run.entered) {
    picture.clear();
    note("The graph is drawn here once the vertex count is entered.");
    return;
  }
  const count = run.entered.count;
  if (!(count > 0)) {
    picture.clear();
    note("A graph without vertices.");
    return;
  }
  const header = "Adjacencies: All Vertices and their respective adj lists:\n";
  const listing = text.lastIndexOf(header);
  if (listing >= 0 && (!counted || listing > counted.at)) {
    run.entered.listing = text.slice(listing + header.length);
  }
  if (count > DRAW_LIMIT_VERTICES) {
    picture.clear();
    note(count + " vertices are more than this page draws (" + DRAW_LIMIT_VERTICES + ").");
    return;
  }
  const lists = [];
  let entries = 0;
  if (run.entered.listing !== null) {
    const lines = run.entered.listing.split("\n", count);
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
  // Said once it is drawn; until then, what the picture (if any) shows instead.
  const drawn = "The graph as entered so far: " + count + " vertices, " + entries +
    (entries === 1 ? " edge." : " edges.");
  note($("graph").querySelector("svg")
    ? "Laying out the graph of the latest line (" + count + " vertices, " + entries +
      (entries === 1 ? " edge" : " edges") + "): the picture still shows it before."
    : "Laying out the graph as entered so far (" + count + " vertices, " + entries +
      (entries === 1 ? " edge" : " edges") + ").");
  picture.walker.clear();
  ordered = null;
  $("graph-caption").hidden = true;
  $("legend").hidden = true;
  // The view follows the edge of the pair typed last, as it follows the step of a walk.
  const last = session.typed.length ? session.typed[session.typed.length - 1].text : "";
  const pair = /^\s*(\d+)\s+(\d+)\s*$/.exec(last);
  // (replaces: a layout under way of an earlier line isn't wanted any more, only the newest)
  draw(dot, () => {
    note(drawn);
    const g = pair && picture.edges.get(Number(pair[1]) + "->" + Number(pair[2]));
    if (g) {
      follow(g);
    }
    pictureInSight();
  }, () => describe("The graph as entered so far"), null, true);
}

// On a narrow screen, while a line is typed: the page scrolled so that the picture, under the
// line, shows too, the line and the pane's last rows staying in sight above it.
const PANE_ROWS_KEPT = 120;  // px of the pane left in sight above the line
function pictureInSight() {
  const line = $("line");
  if (wideScreen.matches || document.activeElement !== line) {
    return;
  }
  const box = $("graph").getBoundingClientRect();
  const form = $("line-form").getBoundingClientRect();
  const by = Math.min(box.top - window.innerHeight / 2, form.top - PANE_ROWS_KEPT);
  if (by > 0) {
    window.scrollBy(0, by);
  }
}

// The picture in words: its vertices and its edges, each edge with its class when it has one
// and the walk has shown it.
function describe(what) {
  const vertices = Array.from(picture.nodes.keys());
  const edges = Array.from(picture.edges, ([name, g]) => {
    const cls = g.classList.contains("walk-unseen") ? null
      : ["tree", "back", "forward", "cross"].find((c) => g.classList.contains(c));
    return name.replace("->", " -> ") + (cls ? " " + cls : "");
  });
  const svg = $("graph").querySelector("svg");
  const practising = svg && svg.classList.contains("practising");
  const roots = Array.from(picture.nodes)
    .filter(([, g]) => g.querySelectorAll("ellipse:not(.current-ring)").length > 1 &&
                       !(practising && g.classList.contains("walk-new")))
    .map(([name]) => name);
  return what + ": " + vertices.length + (vertices.length === 1 ? " vertex, " : " vertices, ") +
    vertices.join(", ") + "; " + edges.length + (edges.length === 1 ? " edge" : " edges") +
    (edges.length ? ": " + edges.join(", ") : "") +
    (roots.length ? "; searches started at " + roots.join(", ") : "") + "." +
    (picture.namesWords ? picture.namesWords() : "");
}

// After the order: the program run once more on the same input with --explain, --kahn and
// --dot, for the picture and the walks (the pane keeps the run with the options chosen).
async function showOrder(run) {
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
  picture.ownRuns++;
  let own;
  try {
    own = await runProgram(["--explain", "--kahn", "--dot=" + PICTURE_FILE], session.input,
                                true);
  } finally {
    picture.ownRuns--;
  }
  if (generation !== session.generation) {
    settleIdle();
    return;
  }
  const dotBytes = own.readFile(PICTURE_FILE);
  const walks = picture.walker.parse(own.output.text(0, own.output.length));
  const depthFirst = walks["Depth-first"];
  if (!dotBytes) {
    note("The program wrote no picture.");
    settleIdle();
    return;
  }
  const vertices = depthFirst.steps.filter((s) => s.kind === "enter").length;
  const edges = depthFirst.steps.filter((s) => s.kind === "edge").length;
  if (vertices > DRAW_LIMIT_VERTICES || edges > DRAW_LIMIT_EDGES) {
    picture.clear();
    note("This graph is larger than this page draws.");
    settleIdle();
    return;
  }
  const dot = decoder.decode(dotBytes);
  ordered = { text: dot, parts: splitDot(dot), practising: null };
  drawOrdered(() => picture.walker.start(walks), () => picture.walker.start(walks));
}

// The picture after the order, as --dot lays it out, or while practising without the order;
// `then` runs once it is on the screen, `without` if it could not be drawn.
function drawOrdered(then, without) {
  const parts = ordered.parts;
  const practising = picture.withoutOrder;
  ordered.practising = practising;
  note(practising
    ? "The graph as toposort searched it (its --dot picture), laid out without the printed " +
      "order while you practise, since the order is what you work out."
    : "The graph as toposort searched it (its --dot picture), laid out as its title says. " +
      "Step through the search below.");
  draw(practising ? withoutOrder(parts.dot) : parts.dot, () => {
    const caption = $("graph-caption");
    caption.textContent = parts.caption || "";
    caption.hidden = practising || !parts.caption;
    showLegend(parts.legend);
    roomAround($("graph").querySelector("svg"));
    placeLetters();
    fitPicture();
    then();
  }, () => describe("The graph as toposort searched it"), without, true);
}

// Practice begun (on) or ended: the picture laid out again, the walk painted on it where it is.
function practising(on) {
  picture.withoutOrder = on;
  if (ordered && ordered.practising !== on) {
    drawOrdered(picture.walker.repaint, picture.walker.repaint);
  }
}

Object.assign(picture, {
  draw, note, drawEntered, showOrder, labelAbove, markEdge, ring, follow, describe, placeLabel,
  chooseCycle, showCycles, fitPicture, cancel, layout, practising,
});

// The picture is what shows the session's run beyond the pane.
showRunIn({
  entered: drawEntered,
  ended: showOrder,
  cancel,
  clear: () => picture.clear(),
  busy: () => picture.busy,
});
