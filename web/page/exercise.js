// Exercises: a graph made from a seed (so that an exercise has a number and travels in a link),
// a question about it, and the program's own verdict on the learner's answer. The page makes
// the graph only: whether the graph has the level's property, whether an answer is right, the
// hint and the answer shown all come from runs of the program on the exercise's session.

import { encoder } from "./dom.js";
import { runProgram } from "./run.js";

export const LEVELS = {
  1: { name: "Level 1: a few vertices, a cycle only in a cycle question", sizes: [4, 5],
       extra: 1 },
  2: { name: "Level 2: about 8 vertices, forward and cross edges, a cycle only in a cycle " +
       "question", sizes: [8], extra: 4 },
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
  const back = cycle ? counts.back > 0 : counts.back === 0;
  return level === 2 ? back && counts.forward > 0 && counts.cross > 0 : back;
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
  // A cycle question is worth asking only where a cycle may be there: at every level, about
  // half of them have one; the other kinds have one at level 3 only.
  const cycle = (level === 3 || kind === "cycle") && rnd() < (level === 3 ? 0.45 : 0.5);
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

// The order the program printed, heading and all, which its verdicts speak of ("the one
// printed above", "the printed order"): shown above them, since an exercise prints none.
function printedOrder(output) {
  const order = from(output, "The Topological order is: ");
  return order === null ? "" : order.slice(0, order.indexOf("\n\n") + 2);
}

// The program's verdict on `answer` (the learner's text): {right, output, hint, lead, partial,
// usage}. `output` is the program's own text of the verdict, shown once the exercise is over or
// when nothing in it is wrong; `hint` the part of it that points at the first wrong step
// without telling what is right there (`hintLead` the page's words before it); `partial` a
// table whose entries are right but not all given (not a try); `usage` an answer the program
// couldn't take (not a try either).
export async function judge(exercise, answer) {
  const input = exercise.input;
  if (exercise.kind === "kahn") {
    return judgeKahn(exercise, answer);
  }
  if ((exercise.kind === "order" || exercise.kind === "cycle") && NONE.test(answer)) {
    const text = outputText(await runProgram(["--explain"], input));
    const counts = classCounts(text);
    // (none is right for an order when there is a cycle, for a cycle when there is none; the
    // count of back edges tells which without naming any)
    return { right: (counts.back > 0) === (exercise.kind === "order"),
             output: printedOrder(text) + explainSummary(text),
             hintLead: "Hint: the program's count of the edges of each class.",
             hint: from(text, "Edges: ").split("\n")[0] + "\n" };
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
  const output = (exercise.kind === "table" ? "" : printedOrder(text)) + verdict;
  if (exercise.kind === "table") {
    // The program checks what is given; the exercise asks for the whole table.
    const missing = lines.find((l) => l.startsWith("Not given: "));
    if (run.status === 0 && missing) {
      return { right: false, partial: true, output: verdict };
    }
    // Its first wrong entry as the learner wrote it, without what the search has there.
    const wrong = lines.find((l) => /^Line \d+: you have "/.test(l));
    if (wrong) {
      return { right: false, output,
               hintLead: "Hint: the first of your entries that is not the search's.",
               hint: wrong.slice(0, wrong.indexOf("\"; ") + 1) + "\n" };
    }
  }
  return { right: run.status === 0, output,
           hintLead: "Hint, the first step of the program's verdict on your last answer:",
           hint: lines[0] + "\n" };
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
  // The hint names the step where the answer parts from the program's lines, not what the
  // lines have there.
  let hint;
  let lead;
  if (!orderRight) {
    const at = wrongAt < 0 ? order.length : wrongAt;
    lead = at === order.length
      ? "your order goes on after Kahn's has taken its last vertex."
      : "your order parts from Kahn's at its " + ordinal(at + 1) + " vertex.";
    hint = at === order.length
      ? "Hint: Kahn's order ends after its " + ordinal(order.length) + " vertex, when the " +
        "queue is empty."
      : "Hint: look again at the queue right before the " + ordinal(at + 1) + " take: its " +
        "front is taken.";
  } else {
    lead = queueRight ? "" : "your order is Kahn's; the queue is not the one after the " +
      ordinal(exercise.take) + " take.";
    hint = "Hint: follow again the edges of the " + ordinal(exercise.take) + " vertex taken, " +
      "one by one: a vertex joins the back of the queue when its in-degree comes to 0.";
  }
  return { right: orderRight && queueRight, output, hintLead: hint, hint: "", lead,
           queue: after.queue };
}

// The table's form of the program's walk: "V d/f" for each vertex in ascending id, then
// "U -> V CLASS" for each edge in the order the walk meets them.
function tableOf(walk) {
  const entered = new Map();
  const finished = new Map();
  const edges = [];
  for (const line of walk.split("\n")) {
    let m;
    if ((m = /^\s*enter (\d+) d=(\d+)$/.exec(line))) {
      entered.set(Number(m[1]), m[2]);
    } else if ((m = /^\s*finish (\d+) f=(\d+)$/.exec(line))) {
      finished.set(Number(m[1]), m[2]);
    } else if ((m = /^\s*(\d+ -> \d+ (?:tree|back|forward|cross))\b/.exec(line))) {
      edges.push(m[1]);
    }
  }
  const times = [...entered.keys()].sort((a, b) => a - b)
    .map((v) => v + " " + entered.get(v) + "/" + finished.get(v));
  return times.concat(edges).join("\n") + "\n";
}

// The program's own answer to the exercise, shown by "Show the answer" and in the printed key:
// for a table, the table made of its walk with the program's own check of that table under it.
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
    const table = tableOf(walk.slice(0, walk.indexOf("\nEdges: ") + 1));
    const checked = outputText(await runProgram(["--check-walk", TABLE_FILE], input, true,
                                                { [TABLE_FILE]: table }));
    return table + "\n" + from(checked, "Table check: ").split("\n")[0] + "\n";
  }
  const order = printedOrder(text);
  if (exercise.kind === "order" && counts.back === 0) {
    return order.slice(0, -1);
  }
  return order + explainSummary(text);
}
