// Names of vertices ("Data structures" for 3): the page's own words around the program's
// output, which knows only ids. They go into the DOT the page gives Graphviz, each in its
// vertex's own label, beside the step-through's line, and into the link.

import { $ } from "./dom.js";
import { picture } from "./picture.js";
import { walk } from "./walk.js";

const MOST = 30;  // characters in a name

const byId = new Map();  // id (a string of digits) -> name

// A name as it may stand: one line without control characters, at most MOST characters.
// Returns {name, cut}: cut when the text was longer.
function clean(text) {
  const line = String(text).replace(/[\u0000-\u001f\u007f]+/g, " ").trim();
  const chars = Array.from(line);
  return { name: chars.slice(0, MOST).join("").trim(), cut: chars.length > MOST };
}

function set(id, text) {
  const { name, cut } = clean(text);
  if (name) {
    byId.set(String(id), name);
  } else {
    byId.delete(String(id));
  }
  return { name, cut };
}

// All names at once, from [[id, name]] or a list whose index is the id.
function setAll(list) {
  byId.clear();
  (list || []).forEach((entry, i) => {
    const [id, name] = Array.isArray(entry) ? entry : [i, entry];
    if (name) {
      set(id, name);
    }
  });
}

function get(id) {
  return byId.get(String(id)) || "";
}

// In the link: a line "ID NAME" for each name, ids in ascending order.
function linkText() {
  return Array.from(byId).sort((a, b) => a[0] - b[0]).map(([id, n]) => id + " " + n + "\n")
    .join("");
}

// The names of a link's text, [[id, name]]; null when a line is not of that form or a name
// is not one the page would keep.
function parseLinkText(text) {
  const list = [];
  for (const line of text.split("\n")) {
    if (line === "") {
      continue;
    }
    const m = /^(\d{1,9}) (.+)$/.exec(line);
    const kept = m && clean(m[2]);
    if (!m || kept.cut || kept.name !== m[2]) {
      return null;
    }
    list.push([m[1], m[2]]);
  }
  return list;
}

// A label of DOT: `own`, already a DOT string's text, then on a line of its own `text`, its
// quotes and backslashes escaped, "&" so that Graphviz reads no entity in it. (The drawn name
// is then set to the name itself, by textContent.)
function dotString(own, text) {
  return '"' + own + "\\n" + text.replace(/[\\"]/g, "\\$&").replace(/&/g, "&amp;") + '"';
}

// Each named vertex's name in its own label, on a line under the program's own (its id, and
// its place in the order): inside its shape, an ellipse then, so that no name is drawn nearer
// another vertex than its own, nor over another name.
function withNames(dot) {
  if (byId.size === 0) {
    return dot;
  }
  return dot.split("\n").map((line) => {
    const m = /^(\s*)(\d+)(?: \[(.*)\])?;$/.exec(line);
    if (!m || !byId.has(m[2])) {
      return line;
    }
    let attrs = m[3] || "";
    const label = /(^|, )label="((?:[^"\\]|\\.)*)"/.exec(attrs);
    const own = label ? label[2] : m[2];
    const named = "label=" + dotString(own, byId.get(m[2]));
    attrs = label ? attrs.replace(label[0], label[1] + named) : (attrs ? attrs + ", " : "") + named;
    return m[1] + m[2] + " [" + attrs + ", shape=ellipse];";
  }).join("\n");
}

// Graphviz's text of each name (the last line of its vertex's label) marked, and set to the
// name itself (by textContent) rather than Graphviz's reading of the DOT string.
function markNames() {
  for (const [id, g] of picture.nodes) {
    const name = byId.get(id);
    const texts = g.querySelectorAll("text:not(.times)");
    const last = texts[texts.length - 1];
    if (name && texts.length > 1 && !last.classList.contains("vertex-name")) {
      last.classList.add("vertex-name");
      last.textContent = name;
    }
  }
}

// The names of the vertices a step of a walk is about, for its line: " (3: Data structures)".
function ofStep(step) {
  if (!step || byId.size === 0) {
    return "";
  }
  const ids = [step.vertex, step.from, step.to].filter((v) => v !== undefined);
  const named = [...new Set(ids)].filter((v) => byId.has(String(v)));
  return named.length ? " (" + named.map((v) => v + ": " + byId.get(String(v))).join("; ") + ")"
    : "";
}

// The picture's words: the names too.
function words() {
  const named = Array.from(picture.nodes.keys()).filter((id) => byId.has(id));
  return named.length ? " Names: " + named.map((id) => id + " " + byId.get(id)).join("; ") + "."
    : "";
}

picture.withNames = withNames;
picture.afterIndex = markNames;
picture.namesWords = words;
walk.namesOf = ofStep;

// A new session by hand: the names of the one before don't belong to it.
$("restart").addEventListener("click", () => byId.clear());

export const names = { MOST, clean, set, setAll, get, linkText, parseLinkText, all: byId };
