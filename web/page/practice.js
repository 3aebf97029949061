// Practice: after the order, the learner says what the search does at each step (the vertex
// entered, the class of the edge looked at, the finish time), and the program judges each
// answer: the learner's walk so far goes to its --check-walk, and its verdict is what is shown.

import { $ } from "./dom.js";
import { runProgram } from "./run.js";
import { session, hold, release, optionsChanged } from "./session.js";
import { walk } from "./walk.js";
import { picture } from "./picture.js";
import { STARTS, LINES } from "./program_text.js";

// Where the learner's walk is written, in the judging run's in-memory files.
const WALK_FILE = "/practice-walk.txt";
const CLASS_KEYS = { t: "tree", b: "back", f: "forward", c: "cross" };

export const practice = {
  walked: null,   // the program's walk, whose steps are asked one by one
  answered: 0,    // steps done: each answered (rightly or not) or shown
  lines: [],      // the walk so far as the judge gets it: the program's own line of each step
  right: 0,       // steps answered right the first time
  later: 0,       // steps answered right after a wrong answer
  shown: 0,       // steps shown by "Show me"
  tries: 0,       // wrong answers at the step asked
  reason: "",     // the program's reason for the last wrong answer at the step asked
  judging: false,
};

function on() {
  return $("practise").checked;
}

function begin(walked) {
  Object.assign(practice, { walked, answered: 0, lines: [], right: 0, later: 0, shown: 0,
                            tries: 0, reason: "", judging: false });
  walk.lock(true);
  walk.walkTo(0);
  $("practice").hidden = false;
  $("practice-verdict").textContent = "";
  $("practice-score").textContent = "";
  $("practice-again").hidden = true;
  picture.practising(true);
  // The pane ends with the order the search printed, read backwards its finish order: out of
  // sight until the search is over.
  document.body.classList.add("practising");
  ask();
}

function end() {
  const was = walk.locked;
  walk.lock(false);
  $("practice").hidden = true;
  picture.practising(false);
  document.body.classList.remove("practising");
  if (was && walk.state) {
    walk.walkTo(walk.state.position);  // the picture as the walk shows it, roots and all
  }
}

const forms = ["practice-vertex-form", "practice-classes", "practice-time-form"];

// The question of the next step, its answer's control shown and focused.
function ask() {
  const step = practice.walked.steps[practice.answered];
  for (const id of forms) {
    $(id).hidden = true;
  }
  $("practice-show").hidden = !step;
  if (!step) {
    const total = practice.walked.steps.length;
    $("practice-question").textContent = "The search is over.";
    $("practice-score").textContent = score(total);
    $("practice-again").hidden = false;
    $("practice-again").focus();
    picture.practising(false);  // the search is over: the order is no secret any more
    document.body.classList.remove("practising");
    return;
  }
  const number = "Step " + (practice.answered + 1) + " of " + practice.walked.steps.length + ": ";
  let control;
  if (step.kind === "enter") {
    $("practice-question").textContent = number + "which vertex does the search enter?";
    $("practice-vertex").value = "";
    $("practice-vertex-form").hidden = false;
    control = $("practice-vertex");
  } else if (step.kind === "edge") {
    $("practice-question").textContent =
      number + "the search looks along " + step.from + " -> " + step.to + ". Which class?";
    $("practice-classes").hidden = false;
    control = $("practice-classes").querySelector("button");
  } else {
    $("practice-question").textContent =
      number + "the search finishes " + step.vertex + ". At what time?";
    $("practice-time").value = "";
    $("practice-time-form").hidden = false;
    control = $("practice-time");
  }
  control.focus({ preventScroll: true });
}

// How the learner did: every step is right the first time, right at a later try, or shown.
function score(total) {
  let text = practice.right + " of " + total + " right the first time";
  if (practice.later) {
    text += ", " + practice.later + " right at a later try";
  }
  if (practice.shown) {
    text += ", " + practice.shown + " shown";
  }
  return text + ".";
}

// The clock of the learner's walk: one tick at every enter and every finish so far.
function clock() {
  return practice.walked.steps
    .slice(0, practice.answered)
    .filter((s) => s.kind !== "edge").length + 1;
}

// The program's verdict on the walk so far with the answer as its step `stepNumber`:
// {right, verdict, reason}. The walk before that step is the search's own (each step answered
// right or shown), so only the verdict on the step itself is the learner's: "wrong at step N"
// (past the step: it is right, and what the search does next is the next question, not told)
// or "right"; the reason of a wrong answer, which tells the right one, waits for "Show me".
function verdict(output, stepNumber) {
  const lines = output.split("\n");
  const at = lines.findIndex((l) => l.startsWith(STARTS.walkCheck));
  if (at < 0) {
    return { right: false, verdict: output.trim(), reason: "" };
  }
  const first = lines[at];
  if (LINES.walkRight.test(first)) {
    return { right: true, verdict: "", reason: "" };
  }
  const m = LINES.walkWrong.exec(first);
  if (m && Number(m[1]) > stepNumber) {
    return { right: true, verdict: "", reason: "" };
  }
  return { right: false, verdict: m ? "Wrong at step " + m[1] + "." : first,
           reason: lines[at + 1] || "" };
}

async function answer(line) {
  if (practice.judging || !practice.walked) {
    return;
  }
  const step = practice.walked.steps[practice.answered];
  if (!step) {
    return;
  }
  practice.judging = true;
  hold();
  try {
    const text = practice.lines.concat(line).join("\n") + "\n";
    const run = await runProgram(["--check-walk", WALK_FILE], session.input, true,
                                      { [WALK_FILE]: text });
    const judged = verdict(run.output.text(0, run.output.length), practice.answered + 1);
    if (judged.right) {
      if (practice.tries) {
        practice.later++;
      } else {
        practice.right++;
      }
      $("practice-verdict").textContent = practice.tries
        ? "Right, at try " + (practice.tries + 1) + "." : "Right.";
      next(step);
    } else {
      // The same question again: another answer, or "Show me" for the step and the reason.
      practice.tries++;
      practice.reason = judged.reason;
      $("practice-verdict").textContent = judged.verdict + " Try again, or Show me.";
      ask();
    }
  } finally {
    practice.judging = false;
    release();
  }
}

// The step done: the walk so far gains the program's own line of it, and the picture shows it.
function next(step) {
  practice.lines.push(step.line);
  practice.answered++;
  practice.tries = 0;
  practice.reason = "";
  walk.walkTo(practice.answered);
  ask();
}

$("practise").addEventListener("change", () => {
  if (!on()) {
    end();
    return;
  }
  if ($("opt-explain").checked) {
    // The pane would show the walk: the session runs again without it, and practice starts
    // with its new walk.
    $("opt-explain").checked = false;
    optionsChanged();
  } else if (walk.state) {
    begin(walk.state.walked);
  }
});
// Practice asks the depth-first search's steps (--check-walk judges those): with another
// algorithm chosen, its switch is out of the way.
walk.onStart = (walked, algorithm) => {
  $("practise").parentElement.hidden = !algorithm.practise;
  if (on() && algorithm.practise) {
    begin(walked);
  } else {
    end();
  }
};

$("practice-vertex-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const id = $("practice-vertex").value.trim();
  if (!/^\d+$/.test(id)) {
    $("practice-verdict").textContent = "Type a vertex id, such as 0.";
    return;
  }
  answer("enter " + id + " d=" + clock());
});
$("practice-time-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const time = $("practice-time").value.trim();
  if (!/^\d+$/.test(time)) {
    $("practice-verdict").textContent = "Type a time, a whole number such as 4.";
    return;
  }
  const step = practice.walked.steps[practice.answered];
  answer("finish " + step.vertex + " f=" + time);
});
function classAnswer(cls) {
  const step = practice.walked.steps[practice.answered];
  if (step && step.kind === "edge") {
    answer(step.from + " -> " + step.to + " " + cls);
  }
}
for (const button of $("practice-classes").querySelectorAll("button")) {
  button.addEventListener("click", () => classAnswer(button.dataset.class));
}
// T, B, F and C while the question of the class has the focus.
$("practice-classes").addEventListener("keydown", (event) => {
  const cls = CLASS_KEYS[event.key.toLowerCase()];
  if (cls && !event.altKey && !event.ctrlKey && !event.metaKey) {
    event.preventDefault();
    classAnswer(cls);
  }
});
// A vertex clicked in the picture answers which vertex is entered.
$("graph").addEventListener("click", (event) => {
  const g = event.target.closest && event.target.closest("g.node");
  const step = practice.walked && practice.walked.steps[practice.answered];
  if (on() && g && step && step.kind === "enter" && !$("practice-vertex-form").hidden) {
    $("practice-vertex").value = g.querySelector("title").textContent;
    $("practice-vertex-form").requestSubmit();
  }
});
$("practice-show").addEventListener("click", () => {
  const step = practice.walked && practice.walked.steps[practice.answered];
  if (step && !practice.judging) {
    $("practice-verdict").textContent = (practice.reason ? practice.reason + " " : "") +
      "Shown: " + step.line + ".";
    practice.shown++;
    next(step);
  }
});
$("practice-again").addEventListener("click", () => begin(practice.walked));

