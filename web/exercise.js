// Exercises: a graph made from a seed (so that an exercise has a number and travels in a link),
// a question about it, and the program's own verdict on the learner's answer. The page makes
// the graph only: whether the graph has the level's property, whether an answer is right, the
// hint and the answer shown all come from runs of the program on the exercise's session.

import { encoder, runProgram } from "./run.js";

export const LEVELS = {
  1: { name: "Level 1: a few vertices, no cycle", sizes: [4, 5], extra: 1 },
  2: { name: "Level 2: about 8 vertices, with forward and cross edges", sizes: [8], extra: 4 },
  3: { name: "Level 3: about 12 vertices, sometimes with cycles", sizes: [11, 12, 13], extra: 5 },
};
export const KINDS = {
  order: "a topological order",
  cycle: "a cycle",
  table: "the d/f table and the edges' classes",
  kahn: "Kahn's order and queue",
};
const TABLE_FILE = "/exercise-table.txt";
// Candidates tried before a seed is given up; a few are the rule (see the browser test).
const MAX_ATTEMPTS = 200;

// A small seeded generator (mulberry32): the same seed, the same graph, in every browser.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function shuffled(list, rnd) {
  const a = list.slice();
  for (let i = a.length - 1; i > 0; i--) {
    const j = Math.floor(rnd() * (i + 1));
    [a[i], a[j]] = [a[j], a[i]];
  }
  return a;
}

// A candidate graph: edges that go forward in a hidden ranking of the vertices, so that there
// is no cycle, and, when `cycle`, one or two that go backwards, which may close one.
function candidate(level, rnd, cycle) {
  const sizes = LEVELS[level].sizes;
  const count = sizes[Math.floor(rnd() * sizes.length)];
  const rank = shuffled([...Array(count).keys()], rnd);
  const wanted = count - 1 + LEVELS[level].extra;
  const seen = new Set();
  const pairs = [];
  // A path through part of the ranking first, so that the graph hangs together.
  for (let i = 0; i + 1 < count; i++) {
    if (rnd() < 0.7) {
      pairs.push([rank[i], rank[i + 1]]);
      seen.add(rank[i] + " " + rank[i + 1]);
    }
  }
  for (let tries = 0; pairs.length < wanted && tries < 200; tries++) {
    let i = Math.floor(rnd() * count);
    let j = Math.floor(rnd() * count);
    if (i === j) {
      continue;
    }
    if (i > j) {
      [i, j] = [j, i];
    }
    const key = rank[i] + " " + rank[j];
    if (!seen.has(key)) {
      seen.add(key);
      pairs.push([rank[i], rank[j]]);
    }
  }
  if (cycle) {
    const back = 1 + Math.floor(rnd() * 2);
    for (let k = 0; k < back; k++) {
      const j = 1 + Math.floor(rnd() * (count - 1));
      const i = Math.floor(rnd() * j);
      pairs.push([rank[j], rank[i]]);
    }
  }
  return { count, pairs: shuffled(pairs, rnd) };
}

function inputOf(count, pairs) {
  return count + "\n" + pairs.map(([u, v]) => u + " " + v + "\n").join("") + "-1 -1\n";
}

function outputText(run) {
  return run.output.text(0, run.output.length);
}

// The program's count of each class of edge, from the summary of its --explain.
function classCounts(explained) {
  const m = /^Edges: (\d+) tree, (\d+) back, (\d+) forward, (\d+) cross\.$/m.exec(explained);
  return m && { tree: +m[1], back: +m[2], forward: +m[3], cross: +m[4] };
}

// Whether the program's walk of a graph has the level's property.
function fits(level, counts, cycle) {
  if (!counts) {
    return false;
  }
  if (level === 2) {
    return counts.back === 0 && counts.forward > 0 && counts.cross > 0;
  }
  return cycle ? counts.back > 0 : counts.back === 0;
}

function ordinal(n) {
  const s = n % 100 >= 11 && n % 100 <= 13 ? "th" : ["th", "st", "nd", "rd"][n % 10] || "th";
  return n + s;
}

// The lines of --kahn's block: its steps, Kahn's order, and the queue after each take.
function kahnSteps(output) {
  const lines = output.split("\n");
  const start = lines.findIndex((l) => l.startsWith("Kahn's algorithm, step by step"));
  const steps = [];
  let order = null;
  for (let i = start + 1; start >= 0 && i < lines.length; i++) {
    if (lines[i].startsWith("Kahn's order: ")) {
      order = lines[i];
      break;
    }
    if (lines[i] !== "") {
      steps.push(lines[i]);
    }
  }
  return { steps, order };
}

function idsOf(text) {
  return (text.match(/\d+/g) || []).map(Number);
}

// The queue (front first) right after the `k`th take and the edges it follows, and the lines
// of --kahn up to there, as those lines tell it: the queue at the start, less the front at each
// take, plus each vertex that joins it.
function queueAfter(kahn, k) {
  let queue = [];
  let takes = 0;
  let upTo = kahn.steps.length;
  for (let i = 0; i < kahn.steps.length; i++) {
    const line = kahn.steps[i];
    let m;
    if ((m = /^queue at the start: (.*)$/.exec(line))) {
      queue = idsOf(m[1]);
    } else if ((m = /^take (\d+)$/.exec(line))) {
      if (takes === k) {
        upTo = i;
        break;
      }
      takes++;
      queue.splice(queue.indexOf(Number(m[1])), 1);
    } else if ((m = /, (\d+) joins the queue$/.exec(line))) {
      queue.push(Number(m[1]));
    } else if (!/^in-degree of /.test(line) && !/^ {2}\d+ -> /.test(line)) {
      upTo = i;
      break;  // past the steps
    }
  }
  return { queue, lines: kahn.steps.slice(0, upTo) };
}

// The exercise of a level, kind and seed: the first candidate graph that the program's own
// walk shows to have the level's property, and the question. Resolves to {level, kind, seed,
// count, pairs, input (the session's bytes), question, take (kahn)}.
export async function make(level, kind, seed) {
  const rnd = random(seed * 7919 + level * 104729 + Object.keys(KINDS).indexOf(kind));
  const cycle = level === 3 && rnd() < 0.45;
  let graph = null;
  let attempts = 0;
  while (!graph) {
    if (++attempts > MAX_ATTEMPTS) {
      throw new Error("no graph of level " + level + " came of seed " + seed);
    }
    const tried = candidate(level, rnd, cycle);
    const input = encoder.encode(inputOf(tried.count, tried.pairs));
    const explained = outputText(await runProgram(["--explain"], input));
    if (fits(level, classCounts(explained), cycle)) {
      graph = Object.assign(tried, { input });
    }
  }
  const exercise = { level, kind, seed, attempts, count: graph.count, pairs: graph.pairs,
                     input: graph.input, text: inputOf(graph.count, graph.pairs) };
  const last = graph.count - 1;
  if (kind === "order") {
    exercise.question = "Give a topological order of this graph: its ids 0 to " + last +
      ", each once, every edge leading from an id given earlier to one given later. If it has " +
      "none, answer none.";
  } else if (kind === "cycle") {
    exercise.question = "Has this graph a cycle? If so, give one as its ids along the edges " +
      "(such as 1 -> 2 -> 1, or 1 2); if not, answer none.";
  } else if (kind === "table") {
    exercise.question = "Work the depth-first search by hand, its roots in ascending id and " +
      "each vertex's edges in the order given: one line \"V d/f\" for each vertex (such as " +
      "0 1/6), and one line \"U -> V CLASS\" for each edge, CLASS being tree, back, forward " +
      "or cross.";
  } else {
    const kahn = kahnSteps(outputText(await runProgram(["--kahn"], graph.input)));
    const takes = kahn.steps.filter((l) => l.startsWith("take ")).length;
    exercise.take = 1 + Math.floor(rnd() * Math.max(1, takes - 1));
    exercise.question = "Run Kahn's algorithm by hand (the queue first in, first out; at the " +
      "start the vertices of in-degree 0, in ascending id; each vertex's edges in the order " +
      "given). On the first line give Kahn's order, the vertices as they are taken; on the " +
      "second the queue, front first, right after the " + ordinal(exercise.take) +
      " vertex is taken and its edges followed (empty if it is empty).";
  }
  return exercise;
}

// The name an exercise goes by: its level, kind and seed.
export function nameOf(e) {
  return e.level + "-" + e.kind + "-" + e.seed;
}

export function parseName(text) {
  const m = /^([123])-(order|cycle|table|kahn)-(\d{1,9})$/.exec(text);
  return m && { level: Number(m[1]), kind: m[2], seed: Number(m[3]) };
}

const NONE = /^\s*(none|no|no cycle|no order)\s*\.?\s*$/i;

// From the line that starts with `marker` to the end of the output.
function from(output, marker) {
  const at = output.startsWith(marker) ? 0 : output.indexOf("\n" + marker);
  return at < 0 ? null : output.slice(at === 0 ? 0 : at + 1);
}

// The lines after --explain's count of edges: the cycle it names, or that there is none.
function explainSummary(output) {
  const edges = from(output, "Edges: ");
  return edges === null ? null : edges.slice(edges.indexOf("\n") + 1);
}

// The program's verdict on `answer` (the learner's text): {right, output, hint, usage}. `output`
// is the program's own text of the verdict, `hint` its first step; `usage` an answer the
// program couldn't take (not counted as a try).
export async function judge(exercise, answer) {
  const input = exercise.input;
  if (exercise.kind === "kahn") {
    return judgeKahn(exercise, answer);
  }
  if ((exercise.kind === "order" || exercise.kind === "cycle") && NONE.test(answer)) {
    const run = await runProgram(["--explain"], input);
    const summary = explainSummary(outputText(run));
    const counts = classCounts(outputText(run));
    // (none is right for an order when there is a cycle, for a cycle when there is none)
    return { right: (counts.back > 0) === (exercise.kind === "order"), output: summary,
             hint: summary.split("\n")[0] + "\n" };
  }
  let args;
  let files = {};
  let marker;
  if (exercise.kind === "order") {
    args = ["--check", answer.trim()];
    marker = "Check: ";
  } else if (exercise.kind === "cycle") {
    args = ["--check-cycle", answer.trim()];
    marker = "Cycle check: ";
  } else {
    args = ["--check-walk", TABLE_FILE];
    files = { [TABLE_FILE]: answer.endsWith("\n") ? answer : answer + "\n" };
    marker = /^\s*enter /m.test(answer) ? "Walk check: " : "Table check: ";
  }
  const run = await runProgram(args, input, true, files);
  const text = outputText(run);
  const verdict = from(text, marker);
  if (run.status === 2 || verdict === null) {
    return { right: false, usage: text.split("\n").filter((l) => l && !l.startsWith("Try ")).pop()
             || text };
  }
  const lines = verdict.split("\n");
  // A table's verdict names every wrong entry: its first step is the first of them.
  const first = exercise.kind === "table" && lines.length > 2 ? 2 : 1;
  return { right: run.status === 0, output: verdict,
           hint: lines.slice(0, first).join("\n") + "\n" };
}

async function judgeKahn(exercise, answer) {
  const run = await runProgram(["--kahn"], exercise.input);
  const kahn = kahnSteps(outputText(run));
  const after = queueAfter(kahn, exercise.take);
  const [orderLine = "", queueLine = ""] = answer.trim().split(/\r?\n/).filter((l) => l.trim());
  const given = idsOf(orderLine);
  const queueGiven = /^\s*empty\s*$/i.test(queueLine) ? [] : idsOf(queueLine);
  const order = idsOf(kahn.order.slice("Kahn's order: ".length));
  const output = kahn.order + "\n" + after.lines.join("\n") + "\n";
  const wrongAt = order.findIndex((v, i) => given[i] !== v);
  const orderRight = wrongAt < 0 && given.length === order.length;
  const queueRight = queueGiven.join(" ") === after.queue.join(" ");
  let hint;
  let lead;
  if (!orderRight) {
    // The take at which the learner's order parts from the program's.
    const at = wrongAt < 0 ? order.length : wrongAt;
    const takes = kahn.steps.filter((l) => l.startsWith("take "));
    hint = (takes[at] || kahn.order) + "\n";
    lead = "your order parts from Kahn's at its " + ordinal(at + 1) + " vertex.";
  } else {
    const lines = after.lines;
    const start = lines.map((l) => l.startsWith("take ")).lastIndexOf(true);
    hint = lines.slice(start < 0 ? 0 : start).join("\n") + "\n";
    lead = queueRight ? "" : "your order is Kahn's; the queue is not the one after the " +
      ordinal(exercise.take) + " take.";
  }
  return { right: orderRight && queueRight, output, hint, lead,
           queue: after.queue };
}

// The program's own answer to the exercise, shown by "Show the answer" and in the printed key.
export async function answerOf(exercise) {
  const input = exercise.input;
  if (exercise.kind === "kahn") {
    const text = outputText(await runProgram(["--kahn"], input));
    return from(text, "Kahn's algorithm, step by step");
  }
  const text = outputText(await runProgram(["--explain"], input));
  const counts = classCounts(text);
  if (exercise.kind === "table") {
    const walk = from(text, "The search, step by step");
    return walk.slice(0, walk.indexOf("\nEdges: ") + 1);
  }
  if (exercise.kind === "order" && counts.back === 0) {
    const order = from(text, "The Topological order is: ");
    return order.slice(0, order.indexOf("\n\n") + 1);
  }
  return explainSummary(text);
}

