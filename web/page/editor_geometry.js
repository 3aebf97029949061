// The geometry of the graph drawn by hand, as plain functions of its vertices' places (each
// {x, y}, in CSS pixels): where an edge's line runs, where a new vertex goes, which vertex a
// point is on, how big the drawing is.

export const R = 18;             // a vertex's radius
const HEIGHT = 360;              // the drawing's height, at least
const LOWEST = 1200;             // the lowest a vertex goes (the drawing grows down to it)

// The drawing's height: enough for its lowest vertex and its name.
export function height(vertices) {
  return Math.max(HEIGHT, ...vertices.map((v) => v.y + R + 30));
}

// Where a vertex moved to (x, y) goes: wholly in the drawing, no lower than LOWEST.
export function within(x, y) {
  return { x: Math.max(R + 2, Math.round(x)),
           y: Math.max(R + 2, Math.min(LOWEST, Math.round(y))) };
}

// The first free place of a zigzag across a drawing `width` wide, row by row, for a vertex added
// by key: an edge between two vertices of a row then passes over the one between them.
export function freePlace(vertices, width) {
  width = Math.max(width, 200);
  for (let row = 0; ; row++) {
    for (let c = 0; 50 + 90 * c + 40 <= width || c === 0; c++) {
      const x = 50 + 90 * c;
      const y = 50 + 130 * row + (c % 2) * 60;
      if (vertices.every((v) => Math.hypot(v.x - x, v.y - y) > 2 * R + 10)) {
        return { x, y };
      }
    }
  }
}

// The vertex whose circle (or a little around it) holds the point `p`, the nearest if two do;
// null if none.
export function vertexAt(vertices, p) {
  let best = null;
  vertices.forEach((v, i) => {
    const d = Math.hypot(v.x - p.x, v.y - p.y);
    if (d <= R + 4 && (best === null || d < best.d)) {
      best = { i, d };
    }
  });
  return best ? best.i : null;
}

// Each of `n` vertices placed in a layer of its own: sources first, then the vertices all of
// whose edges in come from layers before (on a cycle, the lowest id left), a column a layer,
// left to right as the program's own picture reads.
export function placed(n, edges) {
  const layer = new Array(n).fill(-1);
  const into = new Array(n).fill(0);
  edges.forEach(([u, v]) => u !== v && into[v]++);
  let done = 0;
  for (let depth = 0; done < n; depth++) {
    let now = [];
    for (let v = 0; v < n; v++) {
      if (layer[v] < 0 && into[v] === 0) {
        now.push(v);
      }
    }
    if (now.length === 0) {
      now = [layer.indexOf(-1)];
    }
    for (const v of now) {
      layer[v] = depth;
      done++;
    }
    edges.forEach(([u, v]) => u !== v && now.includes(u) && layer[v] < 0 && into[v]--);
  }
  const rows = new Map();
  return layer.map((depth) => {
    const row = rows.get(depth) || 0;
    rows.set(depth, row + 1);
    return { x: 80 + depth * 130, y: 50 + row * 80 + (depth % 2) * 30 };
  });
}

// An edge is drawn clear of the vertices it doesn't join, so that it can't be read as two
// edges through one: straight where it can, else a curve bent just far enough, to whichever
// side clears first and stays in the drawing. Two edges both ways between two vertices each
// bend to their own side.
export const CLEAR = R + 6;      // the nearest an edge comes to another vertex's centre
const BENDS = [10, 20, 30, 40, 55, 70, 90, 115, 145, 180];  // a bend's offsets, tried in turn
const REACH = BENDS[BENDS.length - 1] / 2 + CLEAR;  // how far from its chord a bend can matter

// The path (an SVG path's d) of the edge u -> v, `bent` if the edge v -> u is drawn too, in a
// drawing of `size` ({width, height}). `drawn` holds the paths made before, by all that decides
// them: one is made again only if its ends, its bend or a vertex it might pass has moved. The
// path is added to `made` under the same key.
export function edgePath(vertices, u, v, bent, size, drawn, made) {
  const a = vertices[u];
  const b = vertices[v];
  const near = vertices.flatMap((w, i) =>
    Math.max(Math.min(a.x, b.x) - w.x, w.x - Math.max(a.x, b.x),
             Math.min(a.y, b.y) - w.y, w.y - Math.max(a.y, b.y)) > REACH + 60 ? []
      : [i + ":" + w.x + "," + w.y]);
  const key = [u, v, bent, size.width, size.height, ...near].join(" ");
  const d = drawn.get(key) ||
    (u === v ? loopPath(vertices, u, size) : bentPath(vertices, u, v, bent, size));
  made.set(key, d);
  return d;
}

export function bentPath(vertices, u, v, bent, size) {
  const a = vertices[u];
  const b = vertices[v];
  const d = Math.hypot(b.x - a.x, b.y - a.y) || 1;
  const nx = -(b.y - a.y) / d;
  const ny = (b.x - a.x) / d;
  const first = bent ? 18 : 0;
  let best = null;
  for (let k = 0; k <= BENDS.length; k++) {
    const offsets = k === 0 ? [first] : bent ? [first + BENDS[k - 1]]
      : [BENDS[k - 1], -BENDS[k - 1]];
    for (const off of offsets) {
      const c = { x: (a.x + b.x) / 2 + nx * off, y: (a.y + b.y) / 2 + ny * off };
      const p = toward(a, c.x, c.y);
      const q = toward(b, c.x, c.y, 2);
      const path = { d: "M" + p.x + "," + p.y + " Q" + c.x + "," + c.y + " " + q.x + "," + q.y,
                     room: room(vertices, quadratic(p, c, q), [u, v], size,
                                best ? best.room : -1) };
      if (path.room >= CLEAR) {
        return path.d;
      }
      if (!best || path.room > best.room) {
        best = path;
      }
    }
  }
  return best.d;  // nothing clears all: the one that comes least near
}

// A self-loop reaches out on the first side (up, right, left, down) where it stays inside the
// drawing and clear of the other vertices; down is last, since the name is there.
export function loopPath(vertices, u, size) {
  const a = vertices[u];
  let best = null;
  for (const [dx, dy] of [[0, -1], [1, 0], [-1, 0], [0, 1]]) {
    const at = (along, across) => ({ x: a.x + dx * along - dy * across,
                                     y: a.y + dy * along + dx * across });
    const ends = [at(R - 2, -8), at(60, -30), at(60, 30), at(R - 2, 8)];
    const [p, c1, c2, q] = ends.map((e) => e.x + "," + e.y);
    const path = { d: "M" + p + " C" + c1 + " " + c2 + " " + q,
                   room: room(vertices, cubic(...ends), [u], size, best ? best.room : -1) };
    if (path.room >= CLEAR) {
      return path.d;
    }
    if (!best || path.room > best.room) {
      best = path;
    }
  }
  return best.d;
}

// Points along a quadratic and a cubic Bézier curve, its ends included.
export function quadratic(p, c, q, count = 12) {
  return Array.from({ length: count + 1 }, (_, i) => {
    const t = i / count;
    const s = 1 - t;
    return { x: s * s * p.x + 2 * s * t * c.x + t * t * q.x,
             y: s * s * p.y + 2 * s * t * c.y + t * t * q.y };
  });
}

export function cubic(p, c1, c2, q, count = 12) {
  return Array.from({ length: count + 1 }, (_, i) => {
    const t = i / count;
    const s = 1 - t;
    const w = [s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t];
    return { x: w[0] * p.x + w[1] * c1.x + w[2] * c2.x + w[3] * q.x,
             y: w[0] * p.y + w[1] * c1.y + w[2] * c2.y + w[3] * q.y };
  });
}

// How near a line through `points` comes to a vertex other than `own`, up to CLEAR (all that
// matters); a line that leaves the drawing counts as touching a vertex. Only the vertices near
// the line's box are measured, and none once it is known to come nearer than `floor` (a line
// no better than one tried before), so that a move of a big drawing stays quick.
export function room(vertices, points, own, size, floor = -Infinity) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const box = { left: Math.min(...xs), right: Math.max(...xs),
                top: Math.min(...ys), bottom: Math.max(...ys) };
  if (box.left < 3 || box.top < 3 || box.right > size.width - 3 ||
      box.bottom > size.height - 3) {
    return 0;
  }
  let least = CLEAR;
  for (let i = 0; i < vertices.length && least > floor; i++) {
    const w = vertices[i];
    if (w.x < box.left - CLEAR || w.x > box.right + CLEAR || w.y < box.top - CLEAR ||
        w.y > box.bottom + CLEAR || own.includes(i)) {
      continue;
    }
    for (let k = 1; k < points.length; k++) {
      least = Math.min(least, toSegment(w, points[k - 1], points[k]));
    }
  }
  return least;
}

// The distance from the point `w` to the segment p-q.
function toSegment(w, p, q) {
  const l = (q.x - p.x) ** 2 + (q.y - p.y) ** 2 || 1;
  const t = Math.max(0, Math.min(1, ((w.x - p.x) * (q.x - p.x) + (w.y - p.y) * (q.y - p.y)) / l));
  return Math.hypot(w.x - p.x - t * (q.x - p.x), w.y - p.y - t * (q.y - p.y));
}

// The point on the circle of the vertex at `p` (`gap` further out) toward (x, y).
function toward(p, x, y, gap = 0) {
  const d = Math.hypot(x - p.x, y - p.y) || 1;
  return { x: p.x + ((x - p.x) / d) * (R + gap), y: p.y + ((y - p.y) / d) * (R + gap) };
}
