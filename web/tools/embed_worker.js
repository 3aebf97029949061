// Writes the picture's worker (workers/layout_worker.js bundled with Graphviz) into a script as
// one string, which the page starts as a worker from a Blob: a page opened from file:// can't
// start a worker from a file, nor fetch one.
// usage: node embed_worker.js layout-worker.js layout-worker-source.js
"use strict";
const fs = require("fs");
const [worker, script] = process.argv.slice(2);
fs.writeFileSync(script, "// The picture's worker (made by web/tools/embed_worker.js).\n" +
                 "window.toposortLayoutWorker = " +
                 JSON.stringify(fs.readFileSync(worker, "utf8")) + ";\n");
