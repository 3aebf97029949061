// One bundle of the site by esbuild (a script and what it imports, or a style sheet and its
// @imports), minified, and a depfile that names every file it was made of: a module added
// later is rebuilt with the rest without a word in CMakeLists.txt.
// usage: node bundle.js ESBUILD-PACKAGE ENTRY OUTFILE DEPFILE [NODE-PATH]
"use strict";
const path = require("path");
const fs = require("fs");

const [esbuildPackage, entry, outfile, depfile, nodePath] = process.argv.slice(2);
const esbuild = require(esbuildPackage);
const script = /\.js$/.test(entry);
const result = esbuild.buildSync({
  entryPoints: [entry],
  outfile,
  bundle: true,
  minify: true,
  // A classic script: a page opened from file:// doesn't load modules.
  format: script ? "iife" : undefined,
  target: script ? "es2020" : undefined,
  nodePaths: nodePath ? [nodePath] : [],
  metafile: true,
  logLevel: "warning",
});
const escape = (name) => name.replace(/([ #$\\])/g, "\\$1");
const inputs = Object.keys(result.metafile.inputs).map((name) => escape(path.resolve(name)));
fs.writeFileSync(depfile, escape(path.resolve(outfile)) + ": " + inputs.join(" \\\n  ") + "\n");
