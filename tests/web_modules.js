// The page's modules and what each imports, read from their import lines; fails on a circle
// among them, which it names. A module that imports one above it (the run importing the session,
// say) is the first step to a page whose parts can't be understood, or loaded, one at a time.
// usage: node web_modules.js PAGE-FOLDER
"use strict";
const fs = require("fs");
const path = require("path");

const folder = process.argv[2];
const modules = fs.readdirSync(folder).filter((name) => name.endsWith(".js")).sort();
const imports = new Map();
for (const name of modules) {
  const text = fs.readFileSync(path.join(folder, name), "utf8");
  // `import ... from "./x.js"` (over several lines too) and `import "./x.js"`, at a line's start
  const found = [...text.matchAll(/^import\s+(?:[^;"]*?\s+from\s+)?"\.\/([\w.]+)"/gm)]
    .map((m) => m[1]);
  imports.set(name, [...new Set(found)]);
}

for (const [name, list] of imports) {
  console.log(name + (list.length ? " -> " + list.join(", ") : ""));
}

// A depth-first search; a module met again while still open closes a circle.
const state = new Map();  // name -> "open" or "done"
const trail = [];
function visit(name) {
  state.set(name, "open");
  trail.push(name);
  for (const next of imports.get(name) || []) {
    if (!imports.has(next)) {
      console.error(name + " imports " + next + ", which is not in " + folder);
      process.exit(1);
    }
    if (state.get(next) === "open") {
      const circle = trail.slice(trail.indexOf(next)).concat(next);
      console.error("an import circle: " + circle.join(" -> "));
      process.exit(1);
    }
    if (!state.has(next)) {
      visit(next);
    }
  }
  trail.pop();
  state.set(name, "done");
}
for (const name of modules) {
  if (!state.has(name)) {
    visit(name);
  }
}
console.log(modules.length + " modules, no import circle");
