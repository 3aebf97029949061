// The program's --dot file in the parts the page shows apart, and the drawing laid out otherwise:
// in two columns on a narrow screen, without the printed order for practice. Text in, text out.

// A DOT attribute list's values by name.
function attributes(list) {
  const attrs = {};
  for (const a of list.matchAll(/(\w+)=("(?:[^"\\]|\\.)*"|[^,\s]+)/g)) {
    attrs[a[1]] = a[2].replace(/^"|"$/g, "");
  }
  return attrs;
}

// The program's --dot file, drawn with its title and its legend of edge classes taken out of
// the drawing and shown as the page's text beside it: text that wraps and stays readable at
// any width, where in the drawing it would set the picture's width and shrink with it. `wide`:
// a wide screen, where the order runs left to right.
export function splitDot(dot, wide) {
  let caption = null;
  const names = new Map();
  const legend = [];
  const lines = [];
  let inLegend = false;
  for (const line of dot.split("\n")) {
    let m;
    if (/^\s*subgraph cluster_legend\b/.test(line)) {
      inLegend = true;
    } else if (inLegend) {
      if (/^\s*\}\s*$/.test(line)) {
        inLegend = false;
      } else if ((m = /^\s*(legend_\w+)_from \[(.*)\];$/.exec(line))) {
        names.set(m[1], attributes(m[2]).label);  // an entry's name: the text at its start
      } else if ((m = /^\s*(legend_\w+)_from -> legend_\w+ \[(.*)\];$/.exec(line))) {
        legend.push(Object.assign(attributes(m[2]), { label: names.get(m[1]) }));
      }
    } else if (caption === null && (m = /^\s*label="((?:[^"\\]|\\.)*)";\s*$/.exec(line))) {
      caption = m[1].replace(/\\(.)/g, "$1");
    } else {
      lines.push(line);
    }
  }
  // Ranks a little closer than Graphviz's default (0.5 in): 15 vertices in a row then fit a
  // wide screen with their labels at a readable size. A narrow screen has room down, not
  // across: there the order runs top to bottom, and the caption says so.
  let shown = lines;
  let direction = "top to bottom";
  if (!wide) {
    const columns = inColumns(lines);
    if (columns) {
      shown = columns;
      direction = "top to bottom, the left column first";
    }
  }
  const dotShown = shown.join("\n").replace(/\brankdir=LR;/,
    wide ? "rankdir=LR; ranksep=0.3;" : "rankdir=TB; ranksep=0.35; nodesep=0.3;");
  if (caption !== null && !wide) {
    caption = caption.replace("left to right", direction);
  }
  return { dot: dotShown, caption, legend };
}

// On a narrow screen an order of more than COLUMN_LENGTH vertices is laid out in two columns
// side by side, each top to bottom, so that some 15 vertices fit a phone's screen at a readable
// size: the invisible chain of the order cut in the middle, and the two halves ranked
// together. Null for a shorter order.
const COLUMN_LENGTH = 8;
function inColumns(lines) {
  const chain = /^\s*(\d+) -> (\d+) \[style=invis, weight=10\];$/;
  const order = [];
  for (const line of lines) {
    const m = chain.exec(line);
    if (m) {
      if (!order.length) {
        order.push(m[1]);
      }
      order.push(m[2]);
    }
  }
  if (order.length <= COLUMN_LENGTH) {
    return null;
  }
  const half = Math.ceil(order.length / 2);
  const cut = order[half - 1] + " -> " + order[half] + " ";
  const result = lines.filter((line) => !(chain.test(line) && line.trim().startsWith(cut)));
  const closing = result.lastIndexOf("}");
  const ranks = [];
  for (let i = 0; half + i < order.length; i++) {
    ranks.push("  { rank=same; " + order[i] + " -> " + order[half + i] +
      " [style=invis]; }");
  }
  result.splice(closing, 0, ...ranks);
  return result;
}

// The same drawing laid out without the printed order, for practice, where the order is what
// the learner works out: no invisible chain of the order, and the vertices in ascending id.
export function withoutOrder(dot) {
  const nodes = [];
  const lines = [];
  let at = -1;
  for (const line of dot.split("\n")) {
    const m = /^\s*(\d+) \[/.exec(line);
    if (m) {
      at = at < 0 ? lines.length : at;
      nodes.push([Number(m[1]), line]);
    } else if (!/^\s*\d+ -> \d+ \[style=invis, weight=10\];$/.test(line)) {
      lines.push(line);
    }
  }
  nodes.sort((a, b) => a[0] - b[0]);
  lines.splice(at < 0 ? lines.length : at, 0, ...nodes.map((n) => n[1]));
  return lines.join("\n");
}
