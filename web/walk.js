// The step-through: the walk that --explain writes, stepped on the --dot picture with Next and
// Back, the arrow keys, Home and End.
"use strict";

(() => {
  const { $ } = site;

  const EVENT = /^\s*(enter|finish) (\d+) [df]=(\d+)$/;
  const EDGE = /^\s*(\d+) -> (\d+) (tree|back|forward|cross)\b/;

  const walk = {
    state: null,  // {steps, cycle, position}: the walk being stepped, or none
    clear() {
      this.state = null;
      $("walk").hidden = true;
    },
  };

  // The steps of the walk in the program's --explain output, and the cycle it names.
  function parse(text) {
    const steps = [];
    let cycle = [];
    const start = text.indexOf("\nThe search, step by step");
    for (const line of start >= 0 ? text.slice(start).split("\n") : []) {
      let m;
      if ((m = EVENT.exec(line))) {
        steps.push({ kind: m[1], vertex: m[2], line: line.trim() });
      } else if ((m = EDGE.exec(line))) {
        steps.push({ kind: "edge", from: m[1], to: m[2], cls: m[3], line: line.trim() });
      } else if ((m = /^Cycle: (.*)$/.exec(line))) {
        cycle = m[1].split(" -> ");
      }
    }
    return { steps, cycle };
  }

  function start(parsed) {
    walk.state = { steps: parsed.steps, cycle: parsed.cycle, position: 0 };
    const list = $("walk-lines");
    list.replaceChildren(
      ...parsed.steps.map((step, i) => {
        const li = document.createElement("li");
        li.textContent = step.line;
        li.addEventListener("click", () => walkTo(i + 1));
        return li;
      }),
    );
    $("walk").hidden = parsed.steps.length === 0;
    walkTo(0);
    if (document.activeElement === document.body || document.activeElement === $("line") ||
        !document.activeElement) {
      (parsed.steps.length ? $("walk-next") : $("restart")).focus();
    }
  }

  // Shows the search after `position` steps: which vertices are entered, on the path or
  // finished, which edges were looked at, and the step's own vertex or edge picked out.
  function walkTo(position) {
    const state = walk.state;
    if (!state) {
      return;
    }
    position = Math.max(0, Math.min(state.steps.length, position));
    state.position = position;
    const vertexState = new Map();
    const seen = new Set();
    for (let i = 0; i < position; i++) {
      const step = state.steps[i];
      if (step.kind === "enter") {
        vertexState.set(step.vertex, "open");
      } else if (step.kind === "finish") {
        vertexState.set(step.vertex, "done");
      } else {
        seen.add(step.from + "->" + step.to);
      }
    }
    const current = position > 0 ? state.steps[position - 1] : null;
    const svg = $("graph").querySelector("svg");
    if (svg) {
      svg.classList.toggle("walking", position > 0);
    }
    for (const [name, g] of site.picture.nodes) {
      const s = vertexState.get(name) || "new";
      g.classList.remove("walk-new", "walk-open", "walk-done", "walk-current");
      if (position > 0) {
        g.classList.add("walk-" + s);
      }
      if (current && current.kind !== "edge" && current.vertex === name) {
        g.classList.add("walk-current");
      }
    }
    for (const [name, g] of site.picture.edges) {
      g.classList.remove("walk-unseen", "walk-current");
      if (position > 0 && !seen.has(name)) {
        g.classList.add("walk-unseen");
      }
      if (current && current.kind === "edge" && current.from + "->" + current.to === name) {
        g.classList.add("walk-current");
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
    $("walk-position").textContent = "Step " + position + " of " + state.steps.length;
    let line = current
      ? current.line
      : "Before the search: Next (or \u2192) takes one step of it.";
    if (state.cycle.length && position === state.steps.length) {
      line += " \u2014 cycle " + state.cycle.join(" -> ") + ", drawn in red.";
    }
    $("walk-line").textContent = line;
    $("walk-back").disabled = position === 0;
    $("walk-next").disabled = position === state.steps.length;
  }

  $("walk-next").addEventListener("click", () => walk.state && walkTo(walk.state.position + 1));
  $("walk-back").addEventListener("click", () => walk.state && walkTo(walk.state.position - 1));

  document.addEventListener("keydown", (event) => {
    const target = event.target;
    if (!walk.state || (target && target.tagName === "INPUT" && target.type === "text")) {
      return;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    const moves = { ArrowRight: 1, ArrowLeft: -1 };
    if (event.key in moves) {
      event.preventDefault();
      walkTo(walk.state.position + moves[event.key]);
    } else if (event.key === "Home" || event.key === "End") {
      event.preventDefault();
      walkTo(event.key === "Home" ? 0 : walk.state.steps.length);
    }
  });

  Object.assign(walk, { parse, start, walkTo });
  site.walk = walk;
})();
