// Writes the picture's worker, Graphviz (viz-global.js) and then layout_worker.js, into a script
// as one string, which the page starts as a worker from a Blob: a page opened from file:// can't
// start a worker from a file, nor fetch one.
// usage: node embed_worker.js viz-global.js layout_worker.js layout-worker-source.js
"use strict";
const fs = require("fs");
const [viz, worker, script] = process.argv.slice(2);
const source = fs.readFileSync(viz, "utf8") + "\n" + fs.readFileSync(worker, "utf8");
fs.writeFileSync(script, "// The picture's worker (made by web/embed_worker.js).\n" +
                 "site.layoutWorkerSource = " + JSON.stringify(source) + ";\n");
