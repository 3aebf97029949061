// Progress: each exercise's result kept in the browser's storage, from one visit to the next,
// and counted by level and kind.

import { $ } from "./dom.js";
import { LEVELS, KINDS } from "./exercise.js";

const KEY = "toposort-exercises";
export const RESULTS = {
  first: "right the first time",
  later: "right after tries or hints",
  shown: "shown",
};

function load() {
  try {
    const kept = JSON.parse(localStorage.getItem(KEY) || "{}");
    return kept && typeof kept === "object" ? kept : {};
  } catch (e) {
    return {};  // storage off, or not ours: nothing kept
  }
}

function save(results) {
  try {
    localStorage.setItem(KEY, JSON.stringify(results));
  } catch (e) {
    // Storage full or refused: the result stays on this visit's view only.
  }
}

let results = load();

// `name` ("2-table-17") done with `result` (a key of RESULTS); the latest result counts, but
// an exercise whose answer was shown stays shown: answering it afterwards is no feat. Returns
// the result kept.
export function record(name, result) {
  if (results[name] !== "shown") {
    results[name] = result;
  }
  save(results);
  show();
  return results[name];
}

export function clear() {
  results = {};
  try {
    localStorage.removeItem(KEY);
  } catch (e) {
    // nothing kept to clear
  }
  show();
}

// The counts as a table: a row a level, a column a kind, each cell "first/later/shown".
export function counts() {
  const table = {};
  for (const level of Object.keys(LEVELS)) {
    table[level] = {};
    for (const kind of Object.keys(KINDS)) {
      table[level][kind] = { first: 0, later: 0, shown: 0 };
    }
  }
  for (const [name, result] of Object.entries(results)) {
    const [level, kind] = name.split("-");
    if (table[level] && table[level][kind] && RESULTS[result]) {
      table[level][kind][result]++;
    }
  }
  return table;
}

function cell(tag, text) {
  const c = document.createElement(tag);
  c.textContent = text;
  return c;
}

// The table's head: a column a kind.
function head() {
  const row = $("progress-head");
  for (const { heading } of Object.values(KINDS)) {
    const c = cell("th", heading);
    c.scope = "col";
    row.appendChild(c);
  }
}

export function show() {
  const table = counts();
  const body = $("progress-body");
  body.replaceChildren();
  let any = false;
  for (const level of Object.keys(LEVELS)) {
    const row = document.createElement("tr");
    const head = cell("th", "Level " + level);
    head.scope = "row";
    row.appendChild(head);
    for (const kind of Object.keys(KINDS)) {
      const c = table[level][kind];
      any = any || c.first + c.later + c.shown > 0;
      row.appendChild(cell("td", c.first + c.later + c.shown === 0 ? "–"
        : c.first + "/" + c.later + "/" + c.shown));
    }
    body.appendChild(row);
  }
  $("progress-none").hidden = any;
  $("progress-clear").disabled = !any;
}

$("progress-clear").addEventListener("click", () => {
  clear();
  $("progress-note").textContent = "Your progress is cleared.";
});
window.addEventListener("storage", (event) => {
  if (event.key === KEY || event.key === null) {
    results = load();
    show();
  }
});
head();
show();
