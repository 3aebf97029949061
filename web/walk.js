// The step-through: a walk of the search that the program wrote, stepped on the --dot picture
// with Next and Back, Play and Pause, the arrow keys, Home and End, its pseudo-code line lit.
// What each step shows comes from the algorithm's file (dfs.js for the depth-first search).
"use strict";

(() => {
  const { $ } = site;

  const walk = {
    // Each algorithm: {name, parse(text) -> {steps, ...}, pseudocode: [{text, step}],
    // lineOf(step) -> the step of its pseudo-code line, show(walked, position) paints the
    // picture and #walk-state, note(walked, position) -> what the last step adds to its line}.
    algorithms: [],
    algorithm: null,
    state: null,  // {walked, position}: the walk being stepped, or none
    locked: false,  // while practising: the steps are the learner's to find, not to look up
    onStart: null,  // called with each new walk (practice.js)
    clear() {
      stop();
      this.state = null;
      $("walk").hidden = true;
    },
  };

  function register(algorithm) {
    walk.algorithms.push(algorithm);
    if (!walk.algorithm) {
      walk.algorithm = algorithm;
    }
  }

  // The walk of the program's --explain output, as the chosen algorithm reads it.
  function parse(text) {
    return walk.algorithm.parse(text);
  }

  function start(walked) {
    stop();
    const algorithm = walk.algorithm;
    walk.state = { walked, position: 0 };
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
        li.addEventListener("click", () => walk.locked || walkTo(i + 1));
        return li;
      }),
    );
    $("walk").hidden = walked.steps.length === 0;
    walkTo(0);
    if (walk.onStart) {
      walk.onStart(walked);
    }
    if (document.activeElement === document.body || document.activeElement === $("line") ||
        !document.activeElement) {
      // Without scrolling: the verdict and the status above stay where the reader sees them.
      (walked.steps.length ? $("walk-next") : $("restart")).focus({ preventScroll: true });
    }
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
    const line = current
      ? current.line
      : "Before the search: Next (or \u2192) takes one step of it.";
    $("walk-line").textContent = line + walk.algorithm.note(state.walked, position);
    controlsState();
  }

  function controlsState() {
    const state = walk.state;
    const steps = state ? state.walked.steps.length : 0;
    $("walk-back").disabled = walk.locked || !state || state.position === 0;
    $("walk-next").disabled = walk.locked || !state || state.position === steps;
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
    if (event.key in moves) {
      event.preventDefault();
      stepBy(moves[event.key]);
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      stop();
      walkTo(event.key === "Home" ? 0 : walk.state.walked.steps.length);
    }
  });

  Object.assign(walk, { register, parse, start, walkTo, stop, lock, inTextField });
  site.walk = walk;
})();
