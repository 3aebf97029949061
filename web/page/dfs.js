// The depth-first search's step-through: its walk read from --explain, its pseudo-code, and
// what the picture shows at each step (the vertices' state and times, the edges looked at with
// their class, the path and the order so far).

import { $ } from "./dom.js";
import { picture } from "./picture.js";
import { walk } from "./walk.js";
import { STARTS, LINES } from "./program_text.js";

const EVENT = LINES.event;
const EDGE = LINES.edge;
const LETTER = { tree: "T", back: "B", forward: "F", cross: "C" };

// The steps of the walk in the program's --explain output, and the cycles it names.
function parse(text) {
  const steps = [];
  const cycles = [];
  const start = text.indexOf("\n" + STARTS.search);
  const end = text.indexOf("\n" + STARTS.kahn, start);  // --kahn's, after
  for (const line of start >= 0 ? text.slice(start, end > start ? end : undefined).split("\n")
    : []) {
    let m;
    if ((m = EVENT.exec(line))) {
      steps.push({ kind: m[1], vertex: m[2], time: m[3], line: line.trim() });
    } else if ((m = EDGE.exec(line))) {
      steps.push({ kind: "edge", from: m[1], to: m[2], cls: m[3], line: line.trim() });
    } else if ((m = LINES.cycle.exec(line))) {
      cycles.push(m[1]);
    }
  }
  return { steps, cycles };
}

// The search as textbooks write it; `step` names the kind of step each line does.
const pseudocode = [
  { text: "DFS(G):", indent: 0 },
  { text: "time = 0", indent: 1 },
  { text: "for each vertex u, in ascending order of id:", indent: 1 },
  { text: "if u is not entered: VISIT(u)   (a root: a double circle)", indent: 2 },
  { text: "VISIT(u):", indent: 0 },
  { text: "time = time + 1; d[u] = time   (u enters the path)", indent: 1, step: "enter" },
  { text: "for each v in u's list, in its order:", indent: 1 },
  { text: "if v is not entered: u -> v is a tree edge; VISIT(v)", indent: 2, step: "tree" },
  { text: "else if v is on the path: a back edge (a cycle)", indent: 2, step: "back" },
  { text: "else if d[u] < d[v]: a forward edge", indent: 2, step: "forward" },
  { text: "else: a cross edge", indent: 2, step: "cross" },
  { text: "time = time + 1; f[u] = time; u to the front of the order", indent: 1,
    step: "finish" },
];

function lineOf(step) {
  return step.kind === "edge" ? step.cls : step.kind;
}

// The picture and the path and order lines after `position` steps.
function show(walked, position) {
  const state = new Map();  // vertex -> "open" or "done"
  const times = new Map();  // vertex -> "d" or "d/f"
  const seen = new Map();   // edge -> its class
  const path = [];
  const order = [];
  for (let i = 0; i < position; i++) {
    const step = walked.steps[i];
    if (step.kind === "enter") {
      state.set(step.vertex, "open");
      times.set(step.vertex, step.time);
      path.push(step.vertex);
    } else if (step.kind === "finish") {
      state.set(step.vertex, "done");
      times.set(step.vertex, times.get(step.vertex) + "/" + step.time);
      path.splice(path.lastIndexOf(step.vertex), 1);
      order.unshift(step.vertex);
    } else {
      seen.set(step.from + "->" + step.to, step.cls);
    }
  }
  const current = position > 0 ? walked.steps[position - 1] : null;
  walk.paint({
    // A vertex's place in the order is known once it is finished, and not before.
    vertex: (name) => ({ state: state.get(name) || "new", above: times.get(name) || "",
                         place: state.get(name) === "done" ? null : "" }),
    edge: (name) => ({ unseen: !seen.has(name),
                       letter: seen.has(name) ? LETTER[seen.get(name)] : "" }),
    current: current === null ? null : current.kind === "edge"
      ? { edge: current.from + "->" + current.to } : { vertex: current.vertex },
    cycles: () => showCycles(walked, seen, current),
    lines: [
      ["walk-path", "Path (the stack, bottom first): " +
        (path.length ? path.join(" \u2192 ") : "empty")],
      ["walk-order", "Order so far (each finished vertex to the front): " +
        (order.length ? order.join(", ") : "none yet")],
    ],
    practising: walk.locked,
  });
}

// The cycles found so far: a cycle is found when the search looks along its back edge, the
// last edge of its name. The legend shows those, and the one chosen there (at first, the one
// found last) is drawn in red.
let chosenByLearner = false;
function found(walked, seen) {
  return walked.cycles.filter((cycle) => {
    const ids = cycle.split(" -> ");
    return seen.get(ids[ids.length - 2] + "->" + ids[ids.length - 1]) === "back";
  });
}

function closes(walked, step) {
  return step && step.kind === "edge" && step.cls === "back"
    ? walked.cycles.find((cycle) => cycle.split(" -> ").slice(-2).join(" -> ") ===
                                    step.from + " -> " + step.to)
    : undefined;
}

function showCycles(walked, seen, current) {
  const names = found(walked, seen).map((c) => "cycle " + c);
  picture.showCycles(names);
  let chosen = picture.chosenCycle;
  const closed = closes(walked, current);
  if (closed) {
    chosenByLearner = false;
    chosen = "cycle " + closed;
  } else if (!names.includes(chosen) && !(chosenByLearner && chosen === null)) {
    chosen = names.length ? names[names.length - 1] : null;
  }
  picture.chooseCycle(chosen);
}

picture.onCycleChosen = () => {
  chosenByLearner = true;
  if (walk.state) {
    walk.walkTo(walk.state.position);
  }
};

// The cycle the step closes, or at the end the cycles named, as the legend names them.
function note(walked, position) {
  const closed = position > 0 ? closes(walked, walked.steps[position - 1]) : undefined;
  if (closed && position !== walked.steps.length) {
    return " \u2014 cycle " + closed + ", drawn in red.";
  }
  if (!walked.cycles.length || position !== walked.steps.length) {
    return "";
  }
  if (walked.cycles.length === 1) {
    return " \u2014 cycle " + walked.cycles[0] + ", drawn in red.";
  }
  return " \u2014 " + walked.cycles.length + " cycles: " +
    walked.cycles.map((c) => "cycle " + c).join(", ") +
    "; the one chosen in the legend is drawn in red.";
}

// What the picture shows, beside the step's keys.
function key() {
  const span = walk.keySpan;
  return ["Vertices: ", span("key-new", "not entered yet"), " ", span("key-open", "on the path"),
    " ", span("key-done", "finished"), ", each with its times (d, then d/f), and its place " +
    "in the order once it is finished; " +
    "edges not looked at yet are faint and grey, the rest drawn by class as in the legend; " +
    "a cycle is listed there once its back edge is looked at, the one chosen drawn in red."];
}

walk.register({
  name: "Depth-first", parse, pseudocode, lineOf, show, note, key, practise: true,
  pseudoLabel: "The search in pseudo-code",
  linesLabel: "The steps, as --explain writes them",
  before: "Before the search: Next (or \u2192) takes one step of it.",
});
