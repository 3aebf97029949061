// docs/learn.md as a page of the site, learn.html, beside the page it teaches with; its
// figures copied next to it. Run by the build: node learn_page.js LEARN.md MARKDOWN-IT SITE
"use strict";

const fs = require("fs");
const path = require("path");

const [learnFile, markdownIt, site] = process.argv.slice(2);
const md = require(markdownIt)({ html: false, linkify: false, typographer: false });
const source = fs.readFileSync(learnFile, "utf8");
const title = (/^# (.*)$/m.exec(source) || [null, "Learning with toposort"])[1];

// The figures the text shows, copied beside the page under the same names.
for (const m of source.matchAll(/!\[[^\]]*\]\(([^)\s]+)\)/g)) {
  const from = path.join(path.dirname(learnFile), m[1]);
  const to = path.join(site, m[1]);
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

// Code and tables wider than a phone scroll sideways: each can be reached by keyboard to scroll.
const body = md.render(source).replace(/<(pre|table)>/g, '<$1 tabindex="0">');
const escape = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;");
const page = `<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)}</title>
<link rel="icon" href="data:,">
<link rel="stylesheet" href="style.css">
</head>
<body class="learn">
<nav><a href="index.html">The page: toposort itself, with the picture and the step-through</a></nav>
<main class="guide">
${body}</main>
</body>
</html>
`;
fs.writeFileSync(path.join(site, "learn.html"), page);
