// The downloads: the output, the input typed, the --dot file and the picture, each as a file.

import { $, encoder } from "./dom.js";
import { runProgram } from "./run.js";
import { session, currentArgs } from "./session.js";
import { pane } from "./pane.js";

// Where the run made for the download writes its --dot file, in the run's in-memory files.
const DOT_FILE = "/toposort.dot";

function save(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function note(text) {
  $("keep-note").textContent = text;
}

// What the program wrote to standard output (what a terminal would show of it, less the
// messages to standard error), byte for byte.
function outputBytes() {
  const output = session.run.output;
  const parts = output.segments.filter((s) => !s.err);
  const bytes = new Uint8Array(parts.reduce((n, s) => n + s.end - s.start, 0));
  let at = 0;
  for (const s of parts) {
    bytes.set(output.bytes.subarray(s.start, s.end), at);
    at += s.end - s.start;
  }
  return bytes;
}

// The --dot file of the session, from a run of the program with the options of the pane and
// --dot, on the same input; null when the program writes none (no order printed).
async function dotBytes() {
  const args = currentArgs().filter((a) => !a.startsWith("--dot"));
  const run = await runProgram(args.concat(["--dot=" + DOT_FILE]), session.input);
  return run.readFile(DOT_FILE);
}

// What the page's style sheet gives the picture's shapes and texts: the walk's state, the
// lines of the classes, the labels' fonts and halos.
const DRAWN = ["display", "opacity", "fill", "fill-opacity", "stroke", "stroke-width",
               "stroke-dasharray", "stroke-opacity", "stroke-linejoin", "paint-order",
               "font-family", "font-size", "font-weight", "filter"];

// The picture as it is drawn now, each element carrying its computed style inline, so that
// the file shows what the page shows wherever it is opened, without the page's style sheet.
function svgText() {
  const svg = $("graph").querySelector("svg");
  if (!svg) {
    return null;
  }
  const copy = svg.cloneNode(true);
  copy.setAttribute("xmlns", "http://www.w3.org/2000/svg");
  copy.removeAttribute("style");
  const drawn = svg.querySelectorAll("g, ellipse, path, polygon, polyline, text, line");
  const copied = copy.querySelectorAll("g, ellipse, path, polygon, polyline, text, line");
  drawn.forEach((element, i) => {
    const style = getComputedStyle(element);
    const inline = DRAWN.filter((name) => style.getPropertyValue(name) !== "")
      .map((name) => name + ": " + style.getPropertyValue(name));
    copied[i].setAttribute("style", inline.join("; "));
  });
  return '<?xml version="1.0" encoding="UTF-8"?>\n' +
    new XMLSerializer().serializeToString(copy) + "\n";
}

$("download-output").addEventListener("click", () => {
  save("toposort-output.txt", outputBytes(), "text/plain");
  note("Saved toposort-output.txt: what the program wrote to standard output.");
});
// The pane draws only the rows in sight; this copies all of it, typed lines included.
$("copy-pane").addEventListener("click", async () => {
  const text = pane.text();
  try {
    await navigator.clipboard.writeText(text);
    note("Copied the pane, " + text.length + " characters: what the program wrote and the " +
      "lines typed.");
  } catch (e) {
    note("The browser did not let the page copy (" + e.name + "): Output saves the output " +
      "as a file.");
  }
});
$("download-input").addEventListener("click", () => {
  save("toposort-input.txt", session.input, "text/plain");
  const command = $("command").textContent;
  note("Saved toposort-input.txt: at a terminal, " + command + " < toposort-input.txt replays " +
    "this session" + (session.ended ? "." : " (and ends its input there)."));
});
$("download-dot").addEventListener("click", async () => {
  const bytes = await dotBytes();
  if (!bytes) {
    note("The program writes its --dot file once the entry is over and the order printed.");
    return;
  }
  save("toposort.dot", bytes, "text/vnd.graphviz");
  note("Saved toposort.dot: the program's --dot file (Graphviz: dot -Tsvg toposort.dot).");
});
$("download-svg").addEventListener("click", () => {
  const text = svgText();
  if (!text) {
    note("There is no picture yet.");
    return;
  }
  save("toposort-picture.svg", encoder.encode(text), "image/svg+xml");
  note("Saved toposort-picture.svg: the picture as it is drawn now.");
});

export const downloads = { outputBytes, dotBytes, svgText };
