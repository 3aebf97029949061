// The picture's legend: the classes of edge, and the cycles, each drawn in red when chosen.

import { $, SVG } from "./dom.js";
import { picture } from "./picture_state.js";

// The legend of edge classes, in the program's order, each with its line as drawn and its
// letter; then the cycles that --explain names, each a button that draws it in red, one at a
// time.
export function showLegend(entries) {
  const list = $("legend");
  picture.cycles = [];
  picture.chosenCycle = null;
  list.replaceChildren(
    ...entries.map((attrs) => {
      const cls = /^\w+$/.test(attrs.label) ? attrs.label : attrs.label.split(" ")[0];
      const li = document.createElement("li");
      li.className = "legend-entry";
      if (cls === "cycle") {
        return cycleEntry(li, attrs.label);
      }
      const sample = document.createElementNS(SVG, "svg");
      sample.setAttribute("class", "legend-line " + cls);
      sample.setAttribute("width", "36");
      sample.setAttribute("height", "10");
      sample.setAttribute("aria-hidden", "true");
      const line = document.createElementNS(SVG, "line");
      line.setAttribute("x1", "1");
      line.setAttribute("y1", "5");
      line.setAttribute("x2", "35");
      line.setAttribute("y2", "5");
      line.setAttribute("stroke", attrs.color || "#000");
      line.setAttribute("stroke-width", attrs.penwidth || "1");
      sample.appendChild(line);
      const letter = { tree: "T", back: "B", forward: "F", cross: "C" }[attrs.label];
      li.append(attrs.label + (letter ? " (" + letter + ") " : " "), sample);
      return li;
    }),
  );
  list.hidden = entries.length === 0;
}

// The edges of a cycle named "cycle 0 -> 1 -> 2 -> 0": "0->1", "1->2", "2->0".
function cycleEdges(name) {
  const ids = name.replace(/^cycle /, "").split(" -> ");
  return ids.slice(1).map((v, i) => ids[i] + "->" + v);
}

function cycleEntry(li, label) {
  li.classList.add("legend-cycle");
  const button = document.createElement("button");
  button.type = "button";
  button.textContent = label;
  button.setAttribute("aria-pressed", "false");
  const cycle = { name: label, edges: cycleEdges(label), item: li, button };
  button.addEventListener("click", () => {
    chooseCycle(picture.chosenCycle === label ? null : label);
    if (picture.onCycleChosen) {
      picture.onCycleChosen(picture.chosenCycle);
    }
  });
  picture.cycles.push(cycle);
  li.append(button);
  return li;
}

// The cycle `name` drawn in red (null: none), its button pressed.
export function chooseCycle(name) {
  picture.chosenCycle = name;
  const red = new Set();
  for (const cycle of picture.cycles) {
    const on = cycle.name === name;
    cycle.button.setAttribute("aria-pressed", String(on));
    if (on) {
      cycle.edges.forEach((e) => red.add(e));
    }
  }
  for (const [edge, g] of picture.edges) {
    g.classList.toggle("cycle-chosen", red.has(edge));
  }
}

// Which cycles the legend shows (those found so far): the others' entries are hidden.
export function showCycles(names) {
  for (const cycle of picture.cycles) {
    cycle.item.hidden = !names.includes(cycle.name);
  }
}
