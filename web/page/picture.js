// The picture: Graphviz's drawing of the graph, as entered during the dialogue and as the
// program's own --dot file after the order. Made of parts: the DOT's parts (picture_dot.js),
// the legend (picture_legend.js), the layout in a worker (picture_layout.js), the view, its
// zoom and panning (picture_view.js), and the marks on the drawing (picture_marks.js), which
// share the picture's state (picture_state.js).

import { $, decoder, afterPaint } from "./dom.js";
import { runProgram } from "./run.js";
import { session, timings, showRunIn, settleIdle } from "./session.js";
import { picture } from "./picture_state.js";
import { WHOLE } from "./program_text.js";
import { splitDot, withoutOrder } from "./picture_dot.js";
import { showLegend, chooseCycle, showCycles } from "./picture_legend.js";
import { layout, LayoutStopped, stopLayout, layOut } from "./picture_layout.js";
import { wideScreen, fitPicture, follow } from "./picture_view.js";
import {
  labelAbove, placeLabel, markEdge, ring, roomAround, placeLetters,
} from "./picture_marks.js";

export { picture };

// Graphviz lays out a few hundred vertices in well under a second; beyond that the dialogue
// goes on without a picture.
const DRAW_LIMIT_VERTICES = 300;
const DRAW_LIMIT_EDGES = 1500;
// Where the run made for the picture writes its --dot file, in the run's in-memory files.
const PICTURE_FILE = "/toposort-picture.dot";

// The picture after the order: the parts of the program's --dot file, and whether it is drawn
// for practice (without the order); null while there is none.
let ordered = null;

// No picture, nor a walk on it.
function clear() {
  picture.request = null;
  ordered = null;
  picture.zoom = 1;
  picture.fit = false;
  stopLayout(false);
  picture.walker.clear();
  $("graph").replaceChildren();
  $("graph-note").textContent = "";
  $("graph-caption").hidden = true;
  $("legend").hidden = true;
  fitPicture();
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
  if (!text.includes("\n" + WHOLE.ready + "\n")) {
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
  ordered = { text: dot, parts: splitDot(dot, wideScreen.matches), practising: null };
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

// Across the width where the order turns from left to right to top to bottom: laid out again.
wideScreen.addEventListener("change", () => {
  if (ordered) {
    ordered.parts = splitDot(ordered.text, wideScreen.matches);
    drawOrdered(picture.walker.repaint, picture.walker.repaint);
  }
  fitPicture();
});

// What the rest of the page calls, its parts' too: the picture is one thing to them.
Object.assign(picture, {
  clear, draw, note, drawEntered, showOrder, describe, cancel, practising,
  labelAbove, placeLabel, markEdge, ring, follow, fitPicture, chooseCycle, showCycles, layout,
});

// The picture is what shows the session's run beyond the pane.
showRunIn({
  entered: drawEntered,
  ended: showOrder,
  cancel,
  clear: () => picture.clear(),
  busy: () => picture.busy,
});
