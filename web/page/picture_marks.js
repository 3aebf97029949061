// What the page draws on Graphviz's picture: the labels over and under the vertices, the edges'
// letters and where they go, the ring of the current vertex, and the room they take.

import { $, SVG } from "./dom.js";
import { picture } from "./picture_state.js";

// Room above the drawing for a line of labels over its highest vertices, and for the marks of
// the edges that arc over them; room around it for the ring of the current vertex.
const LABEL_ROOM = 20;
const MARGIN = 10;

// A text over the vertex `name` (the walk's times), made on first use; "" hides it. (Under
// it, Graphviz puts the vertex's place in the order.)
export function labelAbove(name, text) {
  const g = picture.nodes.get(name);
  if (!g) {
    return;
  }
  let label = g.querySelector("text.times");
  if (!label) {
    const ellipses = g.querySelectorAll("ellipse");
    const outer = ellipses[ellipses.length - 1];
    if (!outer) {
      return;
    }
    label = document.createElementNS(SVG, "text");
    label.setAttribute("class", "times");
    label.setAttribute("text-anchor", "middle");
    label.setAttribute("x", outer.getAttribute("cx"));
    label.setAttribute("y", parseFloat(outer.getAttribute("cy")) -
                            parseFloat(outer.getAttribute("ry")) - 5);
    label.setAttribute("font-size", "14");
    g.appendChild(label);
  }
  label.textContent = text;
}

// The label under the vertex `name`'s id (Graphviz puts its place in the printed order
// there): `text` instead, "" hidden, null the program's own again.
export function placeLabel(name, text) {
  const g = picture.nodes.get(name);
  const label = g && g.querySelectorAll("text:not(.times):not(.vertex-name)")[1];
  if (!label) {
    return;
  }
  if (label.dataset.own === undefined) {
    label.dataset.own = label.textContent;
  }
  label.textContent = text === null ? label.dataset.own : text;
  label.style.display = text === "" ? "none" : "";
}

// A mark at the middle of the edge `name` (the class's letter), made on first use; "" hides it.
export function markEdge(name, text) {
  const g = picture.edges.get(name);
  const path = g && g.querySelector("path");
  if (!path) {
    return;
  }
  let mark = g.querySelector("text.edge-letter");
  if (!mark) {
    if (g.dataset.letterX === undefined) {
      const middle = path.getPointAtLength(path.getTotalLength() / 2);
      g.dataset.letterX = middle.x;
      g.dataset.letterY = middle.y - 4;
    }
    mark = document.createElementNS(SVG, "text");
    mark.setAttribute("class", "edge-letter");
    mark.setAttribute("text-anchor", "middle");
    mark.setAttribute("x", g.dataset.letterX);
    mark.setAttribute("y", g.dataset.letterY);
    mark.setAttribute("font-size", "14");
    g.appendChild(mark);
  }
  mark.textContent = text;
  mark.style.display = text ? "" : "none";
}

// A ring around the vertex `name`, outside its circles (a root's two stay visible); null
// takes it away.
export function ring(name) {
  for (const old of $("graph").querySelectorAll(".current-ring")) {
    old.remove();
  }
  const g = name === null ? null : picture.nodes.get(name);
  const ellipses = g ? g.querySelectorAll("ellipse") : [];
  const outer = ellipses[ellipses.length - 1];
  if (!outer) {
    return;
  }
  const circle = document.createElementNS(SVG, "ellipse");
  circle.setAttribute("class", "current-ring");
  for (const a of ["cx", "cy"]) {
    circle.setAttribute(a, outer.getAttribute(a));
  }
  circle.setAttribute("rx", parseFloat(outer.getAttribute("rx")) + 5);
  circle.setAttribute("ry", parseFloat(outer.getAttribute("ry")) + 5);
  g.appendChild(circle);
}

// Makes room for labelAbove's line of labels over the drawing, and for the ring of a vertex
// at its edge.
export function roomAround(svg) {
  const box = svg.viewBox.baseVal;
  svg.setAttribute("viewBox", [box.x - MARGIN, box.y - LABEL_ROOM - MARGIN,
                               box.width + 2 * MARGIN, box.height + LABEL_ROOM + 2 * MARGIN]
    .join(" "));
  svg.setAttribute("width", parseFloat(svg.getAttribute("width")) + 2 * MARGIN + "pt");
  svg.setAttribute("height",
                   parseFloat(svg.getAttribute("height")) + LABEL_ROOM + 2 * MARGIN + "pt");
}

// Where each edge's letter goes: the first point along the edge, from its middle outwards,
// where it covers no vertex, no time label above one (as wide as its longest, "d/f") and no
// letter placed before it.
export function placeLetters() {
  const boxes = [];
  const digits = String(2 * picture.nodes.size).length;
  const timesWidth = (2 * digits + 1) * 8 + 4;
  for (const g of picture.nodes.values()) {
    const ellipses = g.querySelectorAll("ellipse");
    const outer = ellipses[ellipses.length - 1];
    if (!outer) {
      continue;
    }
    const cx = parseFloat(outer.getAttribute("cx"));
    const cy = parseFloat(outer.getAttribute("cy"));
    const rx = parseFloat(outer.getAttribute("rx"));
    const ry = parseFloat(outer.getAttribute("ry"));
    boxes.push([cx - rx, cy - ry, cx + rx, cy + ry]);
    boxes.push([cx - timesWidth / 2, cy - ry - 20, cx + timesWidth / 2, cy - ry - 1]);
  }
  const overlaps = (a) => boxes.some((b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] &&
                                            b[1] < a[3]);
  const tries = [0.5, 0.4, 0.6, 0.3, 0.7, 0.2, 0.8, 0.15, 0.85];
  for (const g of picture.edges.values()) {
    const path = g.querySelector("path");
    if (!path) {
      continue;
    }
    const length = path.getTotalLength();
    let place = null;
    for (const t of tries) {
      const p = path.getPointAtLength(length * t);
      // above the line, else under it, else beside it (a line that runs down)
      const aside = timesWidth / 2 + 9;
      for (const [dx, dy] of [[0, -4], [0, 16], [aside, 5], [-aside, 5]]) {
        const box = [p.x + dx - 7, p.y + dy - 14, p.x + dx + 7, p.y + dy + 2];
        if (!overlaps(box)) {
          place = { x: p.x + dx, y: p.y + dy, box };
          break;
        }
      }
      if (place) {
        break;
      }
    }
    if (!place) {
      const p = path.getPointAtLength(length / 2);
      place = { x: p.x, y: p.y - 4, box: [p.x - 7, p.y - 18, p.x + 7, p.y - 2] };
    }
    boxes.push(place.box);
    g.dataset.letterX = place.x;
    g.dataset.letterY = place.y;
  }
}
