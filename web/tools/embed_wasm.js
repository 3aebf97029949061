// Writes the program's WebAssembly into a script, as base64 in a string, for a page opened from
// file://, which may fetch nothing; the page loads it only then, and compiles the program once
// from it for all its runs.
// usage: node embed_wasm.js toposort.wasm toposort-wasm.js
"use strict";
const fs = require("fs");
const [wasm, script] = process.argv.slice(2);
const base64 = fs.readFileSync(wasm).toString("base64");
fs.writeFileSync(script, "// toposort's WebAssembly (made by web/tools/embed_wasm.js).\nwindow.toposortWasm = \"" + base64 + "\";\n");
