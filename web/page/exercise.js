// Exercises: a graph made from a seed (so that an exercise has a number and travels in a link),
// a question about it, and the program's own verdict on the learner's answer. The page makes
// the graph only: whether the graph has the level's property, whether an answer is right, the
// hint and the answer shown all come from runs of the program on the exercise's session.

import { encoder } from "./dom.js";
import { runProgram } from "./run.js";
import { STARTS, LINES } from "./program_text.js";

export const LEVELS = {
  1: { name: "Level 1: a few vertices, a cycle only in a cycle question", sizes: [4, 5],
       extra: 1 },
  2: { name: "Level 2: about 8 vertices, forward and cross edges, a cycle only in a cycle " +
       "question", sizes: [8], extra: 4 },
  3: { name: "Level 3: about 12 vertices, sometimes with cycles", sizes: [11, 12, 13], extra: 5 },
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
  const m = LINES.classCounts.exec(explained);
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
  const start = lines.findIndex((l) => l.startsWith(STARTS.kahn));
  const steps = [];
  let order = null;
  for (let i = start + 1; start >= 0 && i < lines.length; i++) {
    if (lines[i].startsWith(STARTS.kahnOrder)) {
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
    if ((m = LINES.queue.exec(line))) {
      queue = idsOf(m[1]);
    } else if ((m = LINES.take.exec(line))) {
      if (takes === k) {
        upTo = i;
        break;
      }
      takes++;
      queue.splice(queue.indexOf(Number(m[1])), 1);
    } else if ((m = LINES.joins.exec(line))) {
      queue.push(Number(m[1]));
    } else if (!LINES.inDegree.test(line) && !LINES.kahnEdgeStart.test(line)) {
      upTo = i;
      break;  // past the steps
    }
  }
  return { queue, lines: kahn.steps.slice(0, upTo) };
}

const NONE = /^\s*(none|no|no cycle|no order)\s*\.?\s*$/i;

// From the line that starts with `marker` to the end of the output.
function from(output, marker) {
  const at = output.startsWith(marker) ? 0 : output.indexOf("\n" + marker);
  return at < 0 ? null : output.slice(at === 0 ? 0 : at + 1);
}

// The lines after --explain's count of edges: the cycle it names, or that there is none.
function explainSummary(output) {
  const edges = from(output, STARTS.edges);
  return edges === null ? null : edges.slice(edges.indexOf("\n") + 1);
}

// The order the program printed, heading and all, which its verdicts speak of ("the one
// printed above", "the printed order"): shown above them, since an exercise prints none.
function printedOrder(output) {
  const order = from(output, STARTS.order);
  return order === null ? "" : order.slice(0, order.indexOf("\n\n") + 2);
}

// "none" as the answer to an order (right when there is a cycle) or to a cycle (right when there
// is none): the count of back edges tells which without naming any.
async function judgeNone(exercise, rightWithCycle) {
  const text = outputText(await runProgram(["--explain"], exercise.input));
  const counts = classCounts(text);
  return { right: (counts.back > 0) === rightWithCycle,
           output: printedOrder(text) + explainSummary(text),
           hintLead: "Hint: the program's count of the edges of each class.",
           hint: from(text, STARTS.edges).split("\n")[0] + "\n" };
}

// The program's verdict from the line that starts with `marker`, on a run with `args` (and the
// files `files`) on the exercise's session: {text, verdict, lines, status}, or {right, usage} for
// an answer it couldn't take.
async function verdictOf(exercise, args, marker, files = {}) {
  const run = await runProgram(args, exercise.input, true, files);
  const text = outputText(run);
  const verdict = from(text, marker);
  if (run.status === 2 || verdict === null) {
    return { right: false, usage: text.split("\n")
             .filter((l) => l && !l.startsWith(STARTS.usageHint)).pop() || text };
  }
  return { text, verdict, lines: verdict.split("\n"), status: run.status };
}

// Right when the program says so; the hint its verdict's first line.
function firstStep(checked, output) {
  return { right: checked.status === 0, output,
           hintLead: "Hint, the first step of the program's verdict on your last answer:",
           hint: checked.lines[0] + "\n" };
}

// An order or a cycle checked by the program's option `option`, its verdict under the order it
// speaks of.
async function judgeByOption(exercise, answer, option, marker) {
  const checked = await verdictOf(exercise, [option, answer.trim()], marker);
  return "usage" in checked ? checked
    : firstStep(checked, printedOrder(checked.text) + checked.verdict);
}

async function judgeTable(exercise, answer) {
  const checked = await verdictOf(exercise, ["--check-walk", TABLE_FILE],
    /^\s*enter /m.test(answer) ? STARTS.walkCheck : STARTS.tableCheck,
    { [TABLE_FILE]: answer.endsWith("\n") ? answer : answer + "\n" });
  if ("usage" in checked) {
    return checked;
  }
  // The program checks what is given; the exercise asks for the whole table.
  const missing = checked.lines.find((l) => l.startsWith(STARTS.notGiven));
  if (checked.status === 0 && missing) {
    return { right: false, partial: true, output: checked.verdict };
  }
  // Its first wrong entry as the learner wrote it, without what the search has there.
  const wrong = checked.lines.find((l) => LINES.tableWrong.test(l));
  if (wrong) {
    return { right: false, output: checked.verdict,
             hintLead: "Hint: the first of your entries that is not the search's.",
             hint: wrong.slice(0, wrong.indexOf("\"; ") + 1) + "\n" };
  }
  return firstStep(checked, checked.verdict);
}

async function judgeKahn(exercise, answer) {
  const run = await runProgram(["--kahn"], exercise.input);
  const kahn = kahnSteps(outputText(run));
  const after = queueAfter(kahn, exercise.take);
  const [orderLine = "", queueLine = ""] = answer.trim().split(/\r?\n/).filter((l) => l.trim());
  const given = idsOf(orderLine);
  const queueGiven = /^\s*empty\s*$/i.test(queueLine) ? [] : idsOf(queueLine);
  const order = idsOf(kahn.order.slice(STARTS.kahnOrder.length));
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
    if ((m = LINES.entered.exec(line))) {
      entered.set(Number(m[1]), m[2]);
    } else if ((m = LINES.finished.exec(line))) {
      finished.set(Number(m[1]), m[2]);
    } else if ((m = LINES.edge.exec(line))) {
      edges.push(m[1] + " -> " + m[2] + " " + m[3]);
    }
  }
  const times = [...entered.keys()].sort((a, b) => a - b)
    .map((v) => v + " " + entered.get(v) + "/" + finished.get(v));
  return times.concat(edges).join("\n") + "\n";
}

// The program's order, and for a graph with a cycle (or a cycle question) what --explain says of
// its cycles under it.
async function orderAndCycles(exercise, orderAlone) {
  const text = outputText(await runProgram(["--explain"], exercise.input));
  const order = printedOrder(text);
  return orderAlone && classCounts(text).back === 0 ? order.slice(0, -1)
    : order + explainSummary(text);
}

// The kinds of exercise, in the order the page offers them. Each kind's graphs come of its
// `salt`, a number of its own that never changes (an exercise travels by its name in links and
// on printed sheets): a new kind takes a salt no other kind has.
//   words    what it asks for, in the menus and the exercise's title
//   heading  its column in the progress table
//   everyLevelCycles  whether its graphs may have a cycle at every level (else at level 3 only)
//   prepare  (exercise, rnd) what more of the exercise comes of its seed, after the graph
//   question (exercise) the question asked
//   rows     the answer box's lines
//   room     (exercise) the printed sheet's room for the answer: [lines, label] for each part
//   judge    (exercise, answer) the program's verdict on the learner's answer (see judge)
//   answer   (exercise) the program's own answer, shown and in the printed key
export const KINDS = {
  order: {
    salt: 0,
    words: "a topological order",
    heading: "Order",
    question: (e) => "Give a topological order of this graph: its ids 0 to " + (e.count - 1) +
      ", each once, every edge leading from an id given earlier to one given later. If it has " +
      "none, answer none.",
    rows: 2,
    room: () => [[2]],
    judge: (e, answer) => NONE.test(answer) ? judgeNone(e, true)
      : judgeByOption(e, answer, "--check", STARTS.check),
    answer: (e) => orderAndCycles(e, true),
  },
  cycle: {
    salt: 1,
    words: "a cycle",
    heading: "Cycle",
    everyLevelCycles: true,
    question: () => "Has this graph a cycle? If so, give one as its ids along the edges " +
      "(such as 1 -> 2 -> 1, or 1 2); if not, answer none.",
    rows: 2,
    room: () => [[2]],
    judge: (e, answer) => NONE.test(answer) ? judgeNone(e, false)
      : judgeByOption(e, answer, "--check-cycle", STARTS.cycleCheck),
    answer: (e) => orderAndCycles(e, false),
  },
  table: {
    salt: 2,
    words: "the d/f table and the edges' classes",
    heading: "Table",
    question: () => "Work the depth-first search by hand, its roots in ascending id and " +
      "each vertex's edges in the order given: one line \"V d/f\" for each vertex (such as " +
      "0 1/6), and one line \"U -> V CLASS\" for each edge, CLASS being tree, back, forward " +
      "or cross.",
    rows: 10,
    // A vertex a line in one column, an edge a line in the other.
    room: (e) => [[e.count, "V d/f"], [e.pairs.length, "U -> V CLASS"]],
    judge: judgeTable,
    // The table made of the program's walk, with the program's own check of that table under it.
    async answer(e) {
      const text = outputText(await runProgram(["--explain"], e.input));
      const walk = from(text, STARTS.search);
      const table = tableOf(walk.slice(0, walk.indexOf("\n" + STARTS.edges) + 1));
      const checked = outputText(await runProgram(["--check-walk", TABLE_FILE], e.input, true,
                                                  { [TABLE_FILE]: table }));
      return table + "\n" + from(checked, STARTS.tableCheck).split("\n")[0] + "\n";
    },
  },
  kahn: {
    salt: 3,
    words: "Kahn's order and queue",
    heading: "Kahn",
    // The take after which the queue is asked for: one of the run's, not its last.
    async prepare(e, rnd) {
      const kahn = kahnSteps(outputText(await runProgram(["--kahn"], e.input)));
      const takes = kahn.steps.filter((l) => l.startsWith(STARTS.take)).length;
      e.take = 1 + Math.floor(rnd() * Math.max(1, takes - 1));
    },
    question: (e) => "Run Kahn's algorithm by hand (the queue first in, first out; at the " +
      "start the vertices of in-degree 0, in ascending id; each vertex's edges in the order " +
      "given). On the first line give Kahn's order, the vertices as they are taken; on the " +
      "second the queue, front first, right after the " + ordinal(e.take) +
      " vertex is taken and its edges followed (empty if it is empty).",
    rows: 3,
    room: () => [[1, "Kahn's order"], [1, "The queue"]],
    judge: judgeKahn,
    answer: async (e) => from(outputText(await runProgram(["--kahn"], e.input)), STARTS.kahn),
  },
};

// The exercise of a level, kind and seed: the first candidate graph that the program's own
// walk shows to have the level's property, and the question. Resolves to {level, kind, seed,
// count, pairs, input (the session's bytes), question, take (kahn)}.
export async function make(level, kind, seed) {
  const rnd = random(seed * 7919 + level * 104729 + KINDS[kind].salt);
  // A cycle question is worth asking only where a cycle may be there: at every level, about
  // half of them have one; the other kinds have one at level 3 only.
  const cycle = (level === 3 || KINDS[kind].everyLevelCycles === true) &&
    rnd() < (level === 3 ? 0.45 : 0.5);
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
  if (KINDS[kind].prepare) {
    await KINDS[kind].prepare(exercise, rnd);
  }
  exercise.question = KINDS[kind].question(exercise);
  return exercise;
}

// The name an exercise goes by: its level, kind and seed.
export function nameOf(e) {
  return e.level + "-" + e.kind + "-" + e.seed;
}

const NAME = new RegExp("^(" + Object.keys(LEVELS).join("|") + ")-(" +
                        Object.keys(KINDS).join("|") + ")-(\\d{1,9})$");

export function parseName(text) {
  const m = NAME.exec(text);
  return m && { level: Number(m[1]), kind: m[2], seed: Number(m[3]) };
}

// The program's verdict on `answer` (the learner's text): {right, output, hint, lead, partial,
// usage}. `output` is the program's own text of the verdict, shown once the exercise is over or
// when nothing in it is wrong; `hint` the part of it that points at the first wrong step
// without telling what is right there (`hintLead` the page's words before it); `partial` a
// table whose entries are right but not all given (not a try); `usage` an answer the program
// couldn't take (not a try either).
export function judge(exercise, answer) {
  return KINDS[exercise.kind].judge(exercise, answer);
}

// The program's own answer to the exercise, shown by "Show the answer" and in the printed key.
export function answerOf(exercise) {
  return KINDS[exercise.kind].answer(exercise);
}
