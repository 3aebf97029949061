// The Exercise panel: an exercise chosen by level, kind and number, its graph drawn, the
// learner's answer judged by the program, Hint, Show the answer, and its link.

import { $ } from "./dom.js";
import { LEVELS, KINDS, make, judge, answerOf, nameOf, parseName } from "./exercise.js";
import { sketch, edgeText } from "./sketch.js";
import { record } from "./progress.js";
import { link } from "./link.js";

const current = {
  exercise: null,
  tries: 0,      // wrong answers so far
  hints: 0,      // hints taken
  hint: null,    // {lead, text}: the first wrong step of the last wrong answer
  done: false,   // right, or the answer shown
  busy: null,    // the promise of what is under way (making, judging), for the test
};

for (const [level, { name }] of Object.entries(LEVELS)) {
  $("exercise-level").add(new Option(name, level));
}
for (const [kind, { words }] of Object.entries(KINDS)) {
  $("exercise-kind").add(new Option(words.charAt(0).toUpperCase() + words.slice(1), kind));
}

function say(lead, output = "") {
  $("exercise-lead").textContent = lead;
  $("exercise-output").textContent = output;
  $("exercise-output").hidden = output === "";
}

function describe(e) {
  return "Vertices 0 to " + (e.count - 1) + "; edges, in the order given (the order the search " +
    "takes them in): " + e.pairs.map(([u, v]) => u + " -> " + v).join(", ") + ".";
}

function buttons() {
  $("exercise-hint").disabled = current.done || current.hint === null;
  $("exercise-show").disabled = current.done;
  $("exercise-answer-form").hidden = current.done;
}

// Shows the exercise of this level, kind and seed; resolves to it once it is on the screen.
async function show(level, kind, seed) {
  $("exercise-level").value = String(level);
  $("exercise-kind").value = kind;
  $("exercise-seed").value = String(seed);
  $("exercise-status").textContent = "Making the exercise…";
  let exercise;
  try {
    exercise = await make(level, kind, seed);
  } catch (e) {
    $("exercise-status").textContent = "This exercise could not be made (" + e.message +
      "): try another number.";
    throw e;
  }
  Object.assign(current, { exercise, tries: 0, hints: 0, hint: null, done: false });
  $("exercise").hidden = false;
  $("exercise-title").textContent = "Exercise " + nameOf(exercise) + ": " + KINDS[kind].words;
  $("exercise-session").replaceChildren(...edgeText(exercise.count, exercise.pairs,
    "in the order given (the order the search takes them in)").childNodes);
  $("exercise-question").textContent = exercise.question;
  $("exercise-answer").value = "";
  $("exercise-answer").rows = KINDS[kind].rows;
  $("exercise-note").textContent = "";
  say("");
  buttons();
  $("exercise-status").textContent = "";
  $("exercise-picture").replaceChildren();
  try {
    const svg = await sketch(exercise.count, exercise.pairs,
                             "The exercise's graph. " + describe(exercise));
    if (current.exercise === exercise) {
      $("exercise-picture").replaceChildren(svg);
    }
  } catch (e) {
    $("exercise-picture").textContent = "The picture could not be drawn: " + e.message;
  }
  return exercise;
}

function run(work) {
  current.busy = (current.busy || Promise.resolve()).then(work, work);
  return current.busy;
}

async function answer(text) {
  const exercise = current.exercise;
  if (!exercise || current.done) {
    return;
  }
  if (!text.trim()) {
    say("Type your answer first.");
    return;
  }
  const judged = await judge(exercise, text);
  if (current.exercise !== exercise) {
    return;
  }
  if (judged.usage) {
    say("The program can't take this answer: " + judged.usage);
  } else if (judged.partial) {
    // Nothing given is wrong, but not all is given: the program names what is missing.
    say("Not whole yet: every entry you gave is right, and the program names what is " +
        "missing. Add it and answer again.", judged.output);
  } else if (judged.right) {
    const result = current.tries || current.hints ? "later" : "first";
    current.done = true;
    const kept = record(nameOf(exercise), result);
    say((current.tries ? "Right, at try " + (current.tries + 1) + "." : "Right.") +
        (kept === "shown" ? " Its answer was shown before, so it stays counted as shown." : ""),
        judged.output);
  } else {
    current.tries++;
    current.hint = { lead: judged.hintLead, text: judged.hint };
    say("Not right" + (judged.lead ? ": " + judged.lead : ".") + " Try again, take a hint " +
        "(where your answer first goes wrong), or show the answer.");
  }
  buttons();
}

function hint() {
  if (current.done || current.hint === null) {
    return;
  }
  current.hints++;
  say(current.hint.lead, current.hint.text);
}

async function showAnswer() {
  const exercise = current.exercise;
  if (!exercise || current.done) {
    return;
  }
  const text = await answerOf(exercise);
  current.done = true;
  say("The program's answer:", text);
  record(nameOf(exercise), "shown");
  buttons();
}

function exerciseFragment(e) {
  const body = "ex=" + nameOf(e);
  return "sum=" + link.checkOf(body) + "&" + body;
}

$("exercise-form").addEventListener("submit", (event) => {
  event.preventDefault();
  const seed = Math.max(1, Math.floor(Number($("exercise-seed").value) || 1));
  run(() => show(Number($("exercise-level").value), $("exercise-kind").value, seed))
    .then(() => $("exercise-answer").focus());
});
$("exercise-new").addEventListener("click", () => {
  $("exercise-seed").value = String(1 + Math.floor(Math.random() * 99999));
  $("exercise-form").requestSubmit();
});
$("exercise-answer-form").addEventListener("submit", (event) => {
  event.preventDefault();
  run(() => answer($("exercise-answer").value));
});
// Ctrl-Enter answers from the box, where Enter starts a new line (a table has many).
$("exercise-answer").addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    $("exercise-answer-form").requestSubmit();
  }
});
$("exercise-hint").addEventListener("click", hint);
$("exercise-show").addEventListener("click", () => run(showAnswer));
$("exercise-link").addEventListener("click", async () => {
  if (!current.exercise) {
    return;
  }
  const address = location.href.replace(/#.*$/s, "") + "#" + exerciseFragment(current.exercise);
  history.replaceState(null, "", address);
  try {
    await navigator.clipboard.writeText(address);
    $("exercise-note").textContent = "Link copied: opening it shows this exercise.";
  } catch (e) {
    $("exercise-note").textContent = "The link is in the address bar: opening it shows this " +
      "exercise.";
  }
});
// A link with an exercise in it.
window.addEventListener("toposort-exercise-link", (event) => {
  const named = parseName(event.detail);
  if (!named) {
    $("exercise-status").textContent = "The exercise of this link is not one this page has.";
    return;
  }
  run(() => show(named.level, named.kind, named.seed)).then(() => {
    $("exercise-heading").scrollIntoView({ block: "start" });
  });
});

function verdictShown() {
  const output = $("exercise-output").hidden ? "" : $("exercise-output").textContent;
  return $("exercise-lead").textContent + "\n" + output;
}

// For tests.
export const exerciseHooks = {
  async exercise({ level, kind, seed }) {
    const e = await run(() => show(level, kind, seed));
    return { input: e.text, question: e.question, name: nameOf(e), take: e.take || null,
             attempts: e.attempts };
  },
  async answerExercise(text) {
    $("exercise-answer").value = text;
    $("exercise-answer-form").requestSubmit();
    await current.busy;
    return verdictShown();
  },
  exerciseHint() {
    $("exercise-hint").click();
    return verdictShown();
  },
  async exerciseAnswer() {
    $("exercise-show").click();
    await current.busy;
    return verdictShown();
  },
  exerciseIdle: () => current.busy,
  exerciseShown: () => (current.exercise ? nameOf(current.exercise) : null),
};
