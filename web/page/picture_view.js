// The picture's view: its size in its box, zoom and panning, and the step it follows.

import { $ } from "./dom.js";
import { picture } from "./picture_state.js";

// The picture's size: Graphviz's own, made smaller to fit the box, but never so small that
// its 14-point labels fall below 12 CSS pixels (READABLE_SCALE): a larger picture is panned
// and zoomed. On a wide screen a picture too wide for its column at that size takes the whole
// width of the page, under the dialogue. "Fit" makes the whole picture fit its box, whatever
// its labels' size; the zoom buttons zoom from there.
const READABLE_SCALE = 0.65;
export const wideScreen = window.matchMedia("(min-width: 901px)");
const COLUMN_GAP = 40;  // about what the page's width loses between and around two columns
export function fitPicture() {
  const box = $("graph");
  const svg = box.querySelector("svg");
  const main = document.querySelector("main");
  if (!svg || !svg.viewBox.baseVal || !svg.viewBox.baseVal.width) {
    if (main.classList.contains("picture-wide")) {
      main.classList.remove("picture-wide");
    }
    showPanning(false);
    return;
  }
  if (box.offsetParent === null) {
    return;  // not shown (while the graph is drawn by hand): fitted when it is again
  }
  const natural = svg.viewBox.baseVal.width * (4 / 3);  // points to CSS pixels
  const naturalHeight = svg.viewBox.baseVal.height * (4 / 3);
  const wide = wideScreen.matches;
  // The class changes only when it must: the page's layout, a long session's pane with it,
  // is worked out again whenever it changes.
  const alone = main.classList.contains("picture-wide");
  const column = alone ? (box.clientWidth - COLUMN_GAP) / 2 : box.clientWidth;
  if (alone !== (wide && natural * READABLE_SCALE > column)) {
    main.classList.toggle("picture-wide");
  }
  const room = box.clientWidth;
  const most = parseFloat(getComputedStyle(box).maxHeight);
  const down = most > 0 ? most / naturalHeight : Infinity;
  let scale = Math.max(Math.min(1, room / natural, down), READABLE_SCALE);
  if (picture.fit) {
    scale = Math.min(1, room / natural, down);
  }
  scale *= picture.zoom;
  svg.style.width = natural * scale + "px";
  svg.style.height = "auto";
  showPanning(natural * scale > room + 1 || naturalHeight * scale > box.clientHeight + 1);
  expected = { left: box.scrollLeft, top: box.scrollTop };
}
// A new size of the window keeps the step in view.
window.addEventListener("resize", () => {
  fitPicture();
  follow();
});

// (its arrow keys scroll it).
function showPanning(pans) {
  const box = $("graph");
  $("graph-hint").hidden = !pans;
  $("zoom").hidden = !box.querySelector("svg");
  box.classList.toggle("pans", pans);
  if (pans) {
    box.setAttribute("tabindex", "0");
  } else {
    box.removeAttribute("tabindex");
  }
}

function zoomBy(factor) {
  if (factor === null) {
    picture.fit = true;
    picture.zoom = 1;
  } else {
    picture.zoom = Math.min(4, Math.max(0.1, picture.zoom * factor));
  }
  fitPicture();
  follow();
}
$("zoom-in").addEventListener("click", () => zoomBy(1.25));
$("zoom-out").addEventListener("click", () => zoomBy(0.8));
$("zoom-fit").addEventListener("click", () => zoomBy(null));

// ---- The view follows the step: the current vertex or edge is scrolled into the box,
// unless the learner has moved the picture ("Follow the step" makes it follow again). ----

let expected = { left: 0, top: 0 };  // where the page itself last put the view
let followed = null;                 // the <g> the view follows

export function follow(g = followed) {
  followed = g;
  const box = $("graph");
  $("zoom-follow").hidden = !(picture.moved && g);
  if (!g || picture.moved || !g.isConnected) {
    return;
  }
  const view = box.getBoundingClientRect();
  const r = g.getBoundingClientRect();
  const margin = 12;
  const left = box.scrollLeft;
  const top = box.scrollTop;
  let x = left;
  let y = top;
  if (r.left < view.left + margin || r.right > view.left + box.clientWidth - margin) {
    x = left + (r.left + r.right) / 2 - view.left - box.clientWidth / 2;
  }
  if (r.top < view.top + margin || r.bottom > view.top + box.clientHeight - margin) {
    y = top + (r.top + r.bottom) / 2 - view.top - box.clientHeight / 2;
  }
  box.scrollLeft = x;
  box.scrollTop = y;
  expected = { left: box.scrollLeft, top: box.scrollTop };
}

function movedByLearner() {
  if (!picture.moved) {
    picture.moved = true;
    $("zoom-follow").hidden = !followed;
  }
}

$("graph").addEventListener("scroll", () => {
  const box = $("graph");
  if (Math.abs(box.scrollLeft - expected.left) > 2 ||
      Math.abs(box.scrollTop - expected.top) > 2) {
    movedByLearner();
  }
});
$("zoom-follow").addEventListener("click", () => {
  picture.moved = false;
  follow();
  $("walk-next").disabled ? $("walk-back").focus() : $("walk-next").focus();
});

// Dragging a picture that pans moves it, as on a map.
let drag = null;
$("graph").addEventListener("pointerdown", (event) => {
  const box = $("graph");
  if (event.button === 0 && box.classList.contains("pans")) {
    drag = { x: event.clientX, y: event.clientY, left: box.scrollLeft, top: box.scrollTop,
             id: event.pointerId };
  }
});
$("graph").addEventListener("pointermove", (event) => {
  if (drag && drag.id === event.pointerId) {
    const box = $("graph");
    box.scrollLeft = drag.left - (event.clientX - drag.x);
    box.scrollTop = drag.top - (event.clientY - drag.y);
  }
});
for (const type of ["pointerup", "pointercancel"]) {
  $("graph").addEventListener(type, () => {
    drag = null;
  });
}
