// What every part of the page uses, below all of them: an element by its id, SVG's namespace,
// the text of the program's bytes (UTF-8 both ways), and a callback once the next frame is
// painted.

export function $(id) {
  return document.getElementById(id);
}

export const SVG = "http://www.w3.org/2000/svg";

export const encoder = new TextEncoder();
export const decoder = new TextDecoder();

// After the next frame is painted: what the page has just changed is on the screen.
export function afterPaint(callback) {
  requestAnimationFrame(() => setTimeout(callback, 0));
}
