// The step-through: a walk of the search that the program wrote, stepped on the --dot picture
// with Next and Back, Play and Pause, the arrow keys, Home and End, its pseudo-code line lit.
// What each step shows comes from the algorithm's file (dfs.js for the depth-first search,
// kahn.js for Kahn's algorithm), which fills its state maps and hands them to paint(), the one
// painter of both; "Step through" chooses among them.

import { $ } from "./dom.js";
import { picture } from "./picture.js";

export const walk = {
  // Each algorithm: {name, parse(text) -> {steps, ...} from the program's output, pseudocode:
  // [{text, step}] and pseudoLabel, linesLabel (what the list of lines is), before (the text
  // of step 0), key() -> the nodes that tell what the picture shows, lineOf(step) -> the step
  // of its pseudo-code line, show(walked, position) paints the picture and #walk-state (by
  // paint()), note(walked, position) -> what the last step adds to its line, practise: whether
  // practice asks its steps}.
  algorithms: [],
  algorithm: null,
  walks: null,  // {name: walked}: each algorithm's walk of the latest run
  state: null,  // {walked, position}: the walk being stepped, or none
  locked: false,  // while practising: the steps are the learner's to find, not to look up
  onStart: null,  // called with each new walk (practice.js)
  clear() {
    stop();
    this.state = null;
    this.walks = null;
    $("walk").hidden = true;
    $("walk-bar").hidden = true;
    picture.follow(null);
  },
};

// Each algorithm gets a radio button of the choice, the first one chosen.
function register(algorithm) {
  walk.algorithms.push(algorithm);
  const input = document.createElement("input");
  input.type = "radio";
  input.name = "walk-algorithm";
  input.id = "walk-algorithm-" + algorithm.name.toLowerCase();
  input.value = algorithm.name;
  input.checked = !walk.algorithm;
  input.addEventListener("change", () => input.checked && choose(algorithm));
  const label = document.createElement("label");
  label.append(input, " " + algorithm.name);
  $("walk-choice").appendChild(label);
  if (!walk.algorithm) {
    walk.algorithm = algorithm;
  }
}

// The walks of every algorithm in the program's output (--explain and --kahn together).
function parse(text) {
  const walks = {};
  for (const algorithm of walk.algorithms) {
    walks[algorithm.name] = algorithm.parse(text);
  }
  return walks;
}

// The walks of a new run, stepped from the start with the algorithm chosen.
function start(walks) {
  walk.walks = walks;
  begin();
  if (document.activeElement === document.body || document.activeElement === $("line") ||
      !document.activeElement) {
    // Without scrolling: the verdict and the status above stay where the reader sees them.
    (walk.state.walked.steps.length ? $("walk-next") : $("restart"))
      .focus({ preventScroll: true });
  }
}

function choose(algorithm) {
  walk.algorithm = algorithm;
  if (walk.walks) {
    begin();
  }
}

// What a walk left on the picture, taken away before another one is shown.
function cleanPicture() {
    for (const g of [...picture.nodes.values(), ...picture.edges.values()]) {
    for (const c of Array.from(g.classList)) {
      if (c.startsWith("walk-")) {
        g.classList.remove(c);
      }
    }
  }
  for (const name of picture.nodes.keys()) {
    picture.labelAbove(name, "");
  }
  for (const name of picture.edges.keys()) {
    picture.markEdge(name, "");
  }
  picture.ring(null);
  $("walk-state").replaceChildren();
}

function begin() {
  stop();
  const algorithm = walk.algorithm;
  const walked = walk.walks[algorithm.name];
  walk.state = { walked, position: 0 };
  cleanPicture();
  $("pseudo").setAttribute("aria-label", algorithm.pseudoLabel);
  $("walk-lines").setAttribute("aria-label", algorithm.linesLabel);
  $("walk-key").replaceChildren(...algorithm.key());
  $("pseudo").replaceChildren(
    ...algorithm.pseudocode.map((line) => {
      const li = document.createElement("li");
      li.textContent = line.text;
      li.style.setProperty("--indent", String(line.indent || 0));
      if (line.step) {
        li.dataset.step = line.step;
      }
      return li;
    }),
  );
  const list = $("walk-lines");
  list.replaceChildren(
    ...walked.steps.map((step, i) => {
      const li = document.createElement("li");
      li.textContent = step.line;
      li.id = "walk-step-" + (i + 1);
      li.addEventListener("click", () => walk.locked || walkTo(i + 1));
      return li;
    }),
  );
  $("walk").hidden = Object.values(walk.walks).every((w) => w.steps.length === 0);
  $("walk-bar").hidden = $("walk").hidden;
  picture.moved = false;
  walkTo(0);
  if (walk.onStart) {
    walk.onStart(walked, algorithm);
  }
}

// One step of a walk painted, as the algorithm's file tells it from the state maps it filled
// step by step: `vertex(name)` -> {state: "new", "open" or "done", queued, above: the label above
// it, place: the label under its id (null: its place in the order)}; `edge(name)` -> {unseen,
// removed, letter (none: the edge's letter left as it is)}; `current` the vertex or the edge
// ("u->v") of the step, if any; `cycles()` shows the legend's cycles; `lines` [[id, text]] the
// paragraphs of #walk-state; `practising` whether the picture is the learner's to work out.
function paint({ vertex, edge, current, cycles, lines, practising }) {
  const svg = $("graph").querySelector("svg");
  if (svg) {
    svg.classList.add("walking");
    svg.classList.toggle("practising", practising);
  }
  const currentVertex = current && current.vertex !== undefined ? current.vertex : null;
  const currentEdge = current && current.edge !== undefined ? current.edge : null;
  for (const [name, g] of picture.nodes) {
    const v = vertex(name);
    g.classList.remove("walk-new", "walk-open", "walk-done", "walk-queued", "walk-current");
    g.classList.add("walk-" + v.state);
    if (v.queued) {
      g.classList.add("walk-queued");
    }
    if (currentVertex === name) {
      g.classList.add("walk-current");
    }
    picture.labelAbove(name, v.above);
    picture.placeLabel(name, v.place);
  }
  picture.ring(currentVertex);
  for (const [name, g] of picture.edges) {
    const e = edge(name);
    g.classList.toggle("walk-unseen", !!e.unseen);
    g.classList.toggle("walk-removed", !!e.removed);
    g.classList.toggle("walk-current", currentEdge === name);
    if (e.letter !== undefined) {
      picture.markEdge(name, e.letter);
    }
  }
  cycles();
  if (svg) {
    svg.setAttribute("aria-label", picture.describe("The graph as toposort searched it"));
  }
  picture.follow(currentVertex !== null ? picture.nodes.get(currentVertex)
    : currentEdge !== null ? picture.edges.get(currentEdge) : null);
  const panel = $("walk-state");
  if (!$(lines[0][0])) {
    panel.replaceChildren();
    for (const [id] of lines) {
      const p = document.createElement("p");
      p.id = id;
      panel.appendChild(p);
    }
  }
  for (const [id, text] of lines) {
    $(id).textContent = text;
  }
}

// An entry of the key beside the steps: `text` drawn as the picture draws `cls`.
function keySpan(cls, text) {
  const s = document.createElement("span");
  s.className = "key " + cls;
  s.textContent = text;
  return s;
}

// Shows the search after `position` steps.
function walkTo(position) {
  const state = walk.state;
  if (!state) {
    return;
  }
  const steps = state.walked.steps;
  position = Math.max(0, Math.min(steps.length, position));
  state.position = position;
  const current = position > 0 ? steps[position - 1] : null;
  walk.algorithm.show(state.walked, position);

  const lit = current ? walk.algorithm.lineOf(current) : null;
  for (const li of $("pseudo").children) {
    if (lit && li.dataset.step === lit) {
      li.setAttribute("aria-current", "step");
    } else {
      li.removeAttribute("aria-current");
    }
  }
  const list = $("walk-lines");
  const items = list.children;
  for (let i = 0; i < items.length; i++) {
    if (i === position - 1) {
      items[i].setAttribute("aria-current", "step");
      // Within the list only: scrollIntoView would move the whole page too.
      const top = items[i].offsetTop;
      const bottom = top + items[i].offsetHeight;
      if (top < list.scrollTop) {
        list.scrollTop = top;
      } else if (bottom > list.scrollTop + list.clientHeight) {
        list.scrollTop = bottom - list.clientHeight;
      }
    } else {
      items[i].removeAttribute("aria-current");
    }
  }
  $("walk-position").textContent = "Step " + position + " of " + steps.length;
  // (`brief`: a step of many lines said in few, its lines whole in the list of steps)
  const line = current
    ? current.brief || current.line
    : walk.algorithm.before;
  $("walk-line").textContent = line + walk.algorithm.note(state.walked, position) +
    (walk.namesOf ? walk.namesOf(current) : "");
  controlsState();
}

function controlsState() {
  const state = walk.state;
  const steps = state ? state.walked.steps.length : 0;
  const focused = document.activeElement;
  $("walk-back").disabled = walk.locked || !state || state.position === 0;
  $("walk-next").disabled = walk.locked || !state || state.position === steps;
  // A button that the step has just disabled hands the focus to the other one, rather than
  // to the page.
  if (focused && focused.disabled && (focused === $("walk-next") || focused === $("walk-back"))) {
    const other = focused === $("walk-next") ? $("walk-back") : $("walk-next");
    (other.disabled ? $("walk-play") : other).focus({ preventScroll: true });
  }
  $("walk-play").disabled = walk.locked;
  $("walk-speed").disabled = walk.locked;
  $("walk").classList.toggle("practising", walk.locked);
}

// While practising, nothing steps the walk but the learner's answers.
function lock(on) {
  stop();
  walk.locked = on;
  controlsState();
}

// ---- Play and Pause: a step every so many milliseconds, as the speed control says ----

let timer = null;

function playing() {
  return timer !== null;
}

function stop() {
  if (timer !== null) {
    clearTimeout(timer);
    timer = null;
  }
  $("walk-play").textContent = "Play";
}

function tick() {
  const state = walk.state;
  if (!state || state.position >= state.walked.steps.length) {
    stop();
    return;
  }
  walkTo(state.position + 1);
  timer = setTimeout(tick, Number($("walk-speed").value));
}

function play() {
  const state = walk.state;
  if (!state || walk.locked) {
    return;
  }
  if (state.position >= state.walked.steps.length) {
    walkTo(0);  // played to the end: from the start again
  }
  $("walk-play").textContent = "Pause";
  timer = setTimeout(tick, Number($("walk-speed").value));
}

// A step by hand pauses the play.
function stepBy(delta) {
  if (walk.state && !walk.locked) {
    stop();
    walkTo(walk.state.position + delta);
  }
}

$("walk-play").addEventListener("click", () => (playing() ? stop() : play()));

// The list of steps by keyboard: up and down step back and on, Page Up and Page Down ten
// steps at a time.
$("walk-lines").addEventListener("keydown", (event) => {
  const moves = { ArrowDown: 1, ArrowUp: -1, PageDown: 10, PageUp: -10 };
  if (event.key in moves && !event.altKey && !event.ctrlKey && !event.metaKey) {
    event.preventDefault();
    stepBy(moves[event.key]);
  }
});
$("walk-next").addEventListener("click", () => stepBy(1));
$("walk-back").addEventListener("click", () => stepBy(-1));

// Single keys step only while the focus is not in a text field, where they are the field's.
function inTextField(target) {
  return target && (target.isContentEditable || target.tagName === "TEXTAREA" ||
                    target.tagName === "SELECT" ||
                    (target.tagName === "INPUT" && !["checkbox", "radio", "button", "submit",
                                                     "reset"].includes(target.type)));
}

document.addEventListener("keydown", (event) => {
  if (!walk.state || walk.locked || inTextField(event.target) || event.defaultPrevented ||
      event.target.id === "graph") {
    return;
  }
  if (event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  const moves = { ArrowRight: 1, ArrowLeft: -1 };
  if (event.key in moves && event.target.type !== "radio") {  // (a radio's arrows choose)
    event.preventDefault();
    stepBy(moves[event.key]);
  } else if (event.key === "Home" || event.key === "End") {
    event.preventDefault();
    stop();
    walkTo(event.key === "Home" ? 0 : walk.state.walked.steps.length);
  }
});

Object.assign(walk, {
  register, parse, start, walkTo, paint, keySpan, stop, lock, inTextField,
});

// The picture knows its walks only by what it is given here.
picture.walker = {
  parse,
  start,
  clear: () => walk.clear(),
  repaint: () => walk.state && walkTo(walk.state.position),
};
