// Kahn's step-through: its steps from --kahn, its pseudo-code, the in-degrees, queue and order.

import { $ } from "./dom.js";
import { picture } from "./picture.js";
import { walk } from "./walk.js";
import { STARTS, LINES } from "./program_text.js";

// The lines of the --kahn block, one step each (see docs/design.md, "The lines of --kahn").
const INDEGREE = LINES.inDegree;
const QUEUE = LINES.queue;
const TAKE = LINES.take;
const EDGE = LINES.kahnEdge;
const LEFT = LINES.left;

// The in-degree lines the start's step shows before it says how many more there are.
const BRIEF = 12;

function ids(list) {
  return list.split(", ").filter((id) => id !== "");
}

// The steps of the --kahn block in the program's output, and how it ends: the cycle it names
// and the sentence after it when vertices were left over. The in-degrees and the queue at the
// start are one step, their lines together: a step a line would take a press of Next for each
// vertex before the first take.
function parse(text) {
  const steps = [];
  const after = [];
  let begun = null;  // the step of the in-degrees and the queue at the start
  const start = text.indexOf("\n" + STARTS.kahn);
  for (const line of start >= 0 ? text.slice(start + 1).split("\n").slice(1) : []) {
    let m;
    if ((m = INDEGREE.exec(line)) || (m = QUEUE.exec(line))) {
      if (!begun) {
        begun = { kind: "start", degrees: [], vertices: [], lines: [] };
        steps.push(begun);
      }
      if (line.startsWith(STARTS.inDegree)) {
        begun.degrees.push([m[1], m[2]]);
      } else {
        begun.vertices = ids(m[1]);
      }
      begun.lines.push(line.trim());
    } else if ((m = TAKE.exec(line))) {
      steps.push({ kind: "take", vertex: m[1], line });
    } else if ((m = EDGE.exec(line))) {
      steps.push({ kind: "edge", from: m[1], to: m[2], degree: m[4], joins: !!m[5],
                   line: line.trim() });
    } else if (line.startsWith(STARTS.everyTaken)) {
      steps.push({ kind: "done", line });
      break;
    } else if ((m = LEFT.exec(line))) {
      steps.push({ kind: "left", vertices: ids(m[1]), line: line.trim() });
    } else if (line.startsWith(STARTS.cycleAmong) || line.startsWith(STARTS.noOrder)) {
      after.push(line);
      if (line.startsWith(STARTS.noOrder)) {
        break;
      }
    }
  }
  if (begun) {
    begun.line = begun.lines.join("\n");
    // The step's own text, in the live region too, is a few of its lines on a large graph.
    const many = begun.lines.length - 1;
    if (many > BRIEF) {
      begun.brief = begun.lines.slice(0, BRIEF).join("\n") + "\n… and " + (many - BRIEF) +
        " more in-degrees (in the list of steps)\n" + begun.lines[many];
    }
  }
  return { steps, after };
}

// Kahn's algorithm as textbooks write it; `step` names the kind of step each line does.
const pseudocode = [
  { text: "KAHN(G):", indent: 0 },
  { text: "for each vertex v: in[v] = the number of edges into v", indent: 1,
    step: "start" },
  { text: "Q = the vertices with in[v] = 0, in ascending order of id", indent: 1,
    step: "start" },
  { text: "while Q is not empty:", indent: 1 },
  { text: "u = the front of Q, taken off it; u to the back of the order", indent: 2,
    step: "take" },
  { text: "for each v in u's list, in its order:", indent: 2 },
  { text: "in[v] = in[v] - 1   (the edge u -> v removed)", indent: 3, step: "decrease" },
  { text: "if in[v] = 0: v joins the back of Q", indent: 3, step: "joins" },
  { text: "if every vertex was taken: the order is topological", indent: 1, step: "done" },
  { text: "else: those left over hold a cycle, and no order is topological", indent: 1,
    step: "left" },
];

function lineOf(step) {
  return step.kind === "edge" ? (step.joins ? "joins" : "decrease") : step.kind;
}

// The picture and the queue and order lines after `position` steps, as the lines tell them:
// the queue is the start's list and then each vertex that joins it, less one at each take.
function show(walked, position) {
  const degree = new Map();
  const removed = new Set();
  let queue = [];
  const order = [];
  for (let i = 0; i < position; i++) {
    const step = walked.steps[i];
    if (step.kind === "start") {
      for (const [vertex, d] of step.degrees) {
        degree.set(vertex, d);
      }
      queue = step.vertices.slice();
    } else if (step.kind === "take") {
      const at = queue.indexOf(step.vertex);
      if (at >= 0) {
        queue.splice(at, 1);
      }
      order.push(step.vertex);
    } else if (step.kind === "edge") {
      degree.set(step.to, step.degree);
      removed.add(step.from + "->" + step.to);
      if (step.joins) {
        queue.push(step.to);
      }
    }
  }
  const taken = new Set(order);
  const queued = new Set(queue);
  const current = position > 0 ? walked.steps[position - 1] : null;
  const vertex = current && current.kind === "take" ? current.vertex : null;
  const edgeNow = current && current.kind === "edge" ? current.from + "->" + current.to : null;
  walk.paint({
    // Under the id, the vertex's place in Kahn's order once it is taken (the depth-first
    // order's place would tell another story).
    vertex: (name) => ({ state: taken.has(name) ? "done" : queued.has(name) ? "open" : "new",
                         queued: queued.has(name),
                         above: degree.has(name) ? "in=" + degree.get(name) : "",
                         place: taken.has(name) ? ordinal(order.indexOf(name) + 1) : "" }),
    // (The edge of the step stands out; it is faint from the next step on.)
    edge: (name) => ({ removed: removed.has(name) && name !== edgeNow }),
    current: vertex !== null ? { vertex } : edgeNow !== null ? { edge: edgeNow } : null,
    // Kahn's view keeps the depth-first search's classes and cycles, all found by then.
    cycles() {
      const names = picture.cycles.map((c) => c.name);
      picture.showCycles(names);
      if (!names.includes(picture.chosenCycle)) {
        picture.chooseCycle(names.length ? names[0] : null);
      }
    },
    lines: [
      ["walk-queue", "Queue (front first): " + (queue.length ? queue.join(", ") : "empty")],
      ["walk-order", "Order so far (each vertex taken to the back): " +
        (order.length ? order.join(", ") : "none yet")],
    ],
    practising: false,
  });
}

// At the end, with vertices left over: the cycle among them and why there is no order, each
// on a line of its own under the program's list.
function note(walked, position) {
  if (!walked.after.length || position !== walked.steps.length) {
    return "";
  }
  return "\n" + walked.after.join("\n");
}

// "1st", "2nd", "3rd", "4th", ..., "11th", "12th", "13th", ..., "21st", as --dot writes them.
function ordinal(place) {
  let suffix = "th";
  if (place % 100 < 11 || place % 100 > 13) {
    suffix = ["th", "st", "nd", "rd"][place % 10] || "th";
  }
  return place + suffix;
}

function key() {
  const span = walk.keySpan;
  return ["Vertices: ", span("key-new", "in-degree above 0"), " ",
    span("key-open key-queued", "in the queue"), " ", span("key-done", "taken"),
    ", each with its in-degree now (in=D) and, once taken, its place in Kahn's order; an " +
    "edge turns faint once its step has removed it, and keeps the depth-first search's class " +
    "of the legend."];
}

walk.register({
  name: "Kahn", parse, pseudocode, lineOf, show, note, key, practise: false,
  pseudoLabel: "Kahn's algorithm in pseudo-code",
  linesLabel: "The steps, as --kahn writes them",
  before: "Before Kahn's algorithm: Next (or \u2192) takes one step of it.",
});
