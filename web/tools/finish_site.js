// The built site's last step: its service worker, sw.js, written from workers/service_worker.js
// with the list of the site's files and a version made of their contents and the worker's (so
// any change is a new version, which replaces the old cache); then a .br and a .gz copy of each
// file that compresses, for hosts that serve them (Content-Encoding). The list is read from the
// folder, so a file the build adds later is kept offline with the rest.
// usage: node finish_site.js SITE service_worker.js STAMP
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const [site, template, stamp] = process.argv.slice(2);
const COPIES = [".br", ".gz"];
const COMPRESSED = /\.(html|css|js|mjs|json|webmanifest|svg|wasm|txt|dot)$/;

function filesOf(folder, prefix = "") {
  const found = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const name = prefix + entry.name;
    if (entry.isDirectory()) {
      found.push(...filesOf(path.join(folder, entry.name), name + "/"));
    } else if (!COPIES.includes(path.extname(name))) {
      found.push(name);
    }
  }
  return found.sort();
}

// The cache's list: every file but the worker itself, which the browser keeps on its own.
const files = filesOf(site).filter((name) => name !== "sw.js");
const hash = crypto.createHash("sha256");
hash.update(fs.readFileSync(template));
for (const name of files) {
  hash.update(name + "\0");
  hash.update(fs.readFileSync(path.join(site, name)));
}
const version = hash.digest("hex").slice(0, 16);
const worker =
  "// The page kept offline (made by web/tools/finish_site.js from " +
  "web/workers/service_worker.js).\n" +
  "const VERSION = " + JSON.stringify(version) + ";\n" +
  "const FILES = " + JSON.stringify(files, null, 1).replace(/\n\s*/g, " ") + ";\n\n" +
  fs.readFileSync(template, "utf8");
fs.writeFileSync(path.join(site, "sw.js"), worker);

// The copies: made again only for a file newer than its copy; a copy whose file is gone, removed.
const all = filesOf(site);
for (const name of all) {
  const file = path.join(site, name);
  if (!COMPRESSED.test(name)) {
    continue;
  }
  const data = fs.readFileSync(file);
  const made = fs.statSync(file).mtimeMs;
  const copies = {
    ".br": () => zlib.brotliCompressSync(data, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
      },
    }),
    ".gz": () => zlib.gzipSync(data, { level: 9 }),
  };
  for (const [suffix, compress] of Object.entries(copies)) {
    const copy = file + suffix;
    if (fs.existsSync(copy) && fs.statSync(copy).mtimeMs >= made) {
      continue;
    }
    const bytes = compress();
    if (bytes.length < data.length) {
      fs.writeFileSync(copy, bytes);
    } else if (fs.existsSync(copy)) {
      fs.unlinkSync(copy);
    }
  }
}
(function removeOrphans(folder) {
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) {
      removeOrphans(file);
    } else if (COPIES.includes(path.extname(file)) && !fs.existsSync(file.slice(0, -3))) {
      fs.unlinkSync(file);
    }
  }
})(site);
fs.writeFileSync(stamp, version + "\n");
