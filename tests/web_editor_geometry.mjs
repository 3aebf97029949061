// The geometry of the page's graph drawn by hand (web/page/editor_geometry.js), called as plain
// functions under node: edges clear of the vertices they don't join, self-loops on a free side,
// paths made again when, and only when, what decides them moves, new vertices on free places.
// usage: node web_editor_geometry.mjs
import assert from "node:assert/strict";
import {
  R, CLEAR, height, within, freePlace, vertexAt, placed, edgePath, bentPath, loopPath, room,
  quadratic, cubic,
} from "../web/page/editor_geometry.js";

const SIZE = { width: 600, height: 400 };
let failed = 0;
function check(name, test) {
  try {
    test();
    console.log("ok   " + name);
  } catch (e) {
    failed++;
    console.log("FAIL " + name + "\n     " + e.message.split("\n").join("\n     "));
  }
}

// The points of a path's d, as the drawing's curve runs: "M p Q c q" or "M p C c1 c2 q".
function curve(d) {
  const numbers = d.match(/-?[\d.]+(e-?\d+)?/g).map(Number);
  const points = [];
  for (let i = 0; i < numbers.length; i += 2) {
    points.push({ x: numbers[i], y: numbers[i + 1] });
  }
  return { points, along: d.includes("Q") ? quadratic(...points, 50) : cubic(...points, 50) };
}

function nearest(along, w) {
  return Math.min(...along.map((p) => Math.hypot(p.x - w.x, p.y - w.y)));
}

// Which side of the line from a to b the point p is on: +1 or -1 (0 on it).
function side(a, b, p) {
  return Math.sign((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x));
}

check("an edge with nothing in its way is straight, from one circle to the other's arrow", () => {
  const vertices = [{ x: 100, y: 100 }, { x: 300, y: 100 }];
  const { points } = curve(bentPath(vertices, 0, 1, false, SIZE));
  assert.deepEqual(points,
                   [{ x: 100 + R, y: 100 }, { x: 200, y: 100 }, { x: 300 - R - 2, y: 100 }]);
});

check("an edge bends clear of a vertex on its chord, and is straight again once it moves", () => {
  for (const [u, v] of [[0, 1], [1, 0]]) {
    const vertices = [{ x: 100, y: 100 }, { x: 300, y: 120 }, { x: 200, y: 110 }];
    const { along } = curve(bentPath(vertices, u, v, false, SIZE));
    assert.ok(nearest(along, vertices[2]) >= CLEAR - 0.5,
              u + " -> " + v + " comes within " + nearest(along, vertices[2]).toFixed(1));
    vertices[2] = { x: 200, y: 300 };
    const { points } = curve(bentPath(vertices, u, v, false, SIZE));
    assert.equal(side(vertices[u], vertices[v], points[1]), 0, "straight once the way is free");
  }
});

check("edges both ways between two vertices bend to opposite sides", () => {
  const vertices = [{ x: 100, y: 200 }, { x: 400, y: 150 }];
  const there = curve(bentPath(vertices, 0, 1, true, SIZE)).points[1];
  const back = curve(bentPath(vertices, 1, 0, true, SIZE)).points[1];
  const sides = [side(vertices[0], vertices[1], there), side(vertices[0], vertices[1], back)];
  assert.ok(sides[0] !== 0 && sides[0] === -sides[1], "sides " + sides);
});

check("an edge near the drawing's edge bends inwards, within the drawing", () => {
  // A vertex between them, and the top of the drawing close above: only downwards clears,
  // whichever way the edge runs.
  const vertices = [{ x: 100, y: 26 }, { x: 300, y: 26 }, { x: 200, y: 26 }];
  for (const [u, v] of [[0, 1], [1, 0]]) {
    const { along } = curve(bentPath(vertices, u, v, false, SIZE));
    assert.ok(along.every((p) => p.y > 3), u + " -> " + v + " leaves the drawing");
    assert.ok(nearest(along, vertices[2]) >= CLEAR - 0.5);
  }
});

// A self-loop takes the first free side of up, right, left, down.
const loops = [
  ["free: up", [{ x: 200, y: 200 }], (c) => c.y < 200],
  ["a vertex above: right", [{ x: 200, y: 200 }, { x: 200, y: 140 }], (c) => c.x > 200],
  ["the drawing's top above: right", [{ x: 200, y: 25 }], (c) => c.x > 200],
  ["vertices above and right: left",
   [{ x: 200, y: 200 }, { x: 200, y: 140 }, { x: 260, y: 200 }], (c) => c.x < 200],
];
for (const [name, vertices, where] of loops) {
  check("a self-loop, " + name, () => {
    const { points, along } = curve(loopPath(vertices, 0, SIZE));
    const controls = points.slice(1, 3);
    assert.ok(controls.every(where), "controls " + JSON.stringify(controls));
    for (const w of vertices.slice(1)) {
      assert.ok(nearest(along, w) >= CLEAR - 0.5, "comes within " + nearest(along, w));
    }
  });
}

check("how near a line comes: a line out of the drawing touches, one far from all is clear", () => {
  const vertices = [{ x: 100, y: 100 }];
  assert.equal(room(vertices, [{ x: 1, y: 50 }, { x: 50, y: 50 }], [], SIZE), 0);
  assert.equal(room(vertices, [{ x: 300, y: 300 }, { x: 400, y: 300 }], [], SIZE), CLEAR);
  assert.ok(room(vertices, [{ x: 50, y: 100 }, { x: 150, y: 100 }], [], SIZE) < 1);
  assert.equal(room(vertices, [{ x: 50, y: 100 }, { x: 150, y: 100 }], [0], SIZE), CLEAR,
               "its own vertex doesn't count");
});

check("a path is made again when a vertex near it moves, and kept when a far one does", () => {
  const vertices = [{ x: 100, y: 100 }, { x: 300, y: 100 }, { x: 200, y: 300 }, { x: 580, y: 380 }];
  const made = new Map();
  const first = edgePath(vertices, 0, 1, false, SIZE, new Map(), made);
  const [key] = made.keys();
  // What was drawn before is taken as it is while nothing that decides it moves...
  const drawn = new Map([[key, "M0,0 Q0,0 0,0"]]);
  vertices[3] = { x: 590, y: 10 };
  assert.equal(edgePath(vertices, 0, 1, false, SIZE, drawn, new Map()), "M0,0 Q0,0 0,0");
  // ...and made again once a vertex that might be in its way moves onto its chord.
  vertices[2] = { x: 200, y: 100 };
  const again = edgePath(vertices, 0, 1, false, SIZE, drawn, new Map());
  assert.notEqual(again, "M0,0 Q0,0 0,0");
  assert.notEqual(again, first, "the vertex now on the chord is gone round");
  // The drawing's size decides too.
  assert.notEqual(edgePath(vertices, 0, 1, false, { width: 601, height: 400 }, drawn, new Map()),
                  "M0,0 Q0,0 0,0");
});

check("a graph's vertices placed in layers: sources first, each after what leads to it", () => {
  const at = placed(4, [[0, 1], [1, 2], [2, 2]]);
  assert.deepEqual(at.map((p) => p.x), [80, 210, 340, 80]);
  assert.notEqual(at[0].y, at[3].y, "two sources one above the other");
  // A cycle can't hold the layers up: its lowest id goes first.
  const cycle = placed(3, [[1, 2], [2, 1], [0, 0]]);
  assert.deepEqual(cycle.map((p) => p.x), [80, 210, 340]);
  // Nor can a self-loop, which is no edge in.
  assert.deepEqual(placed(3, [[1, 1], [1, 2]]).map((p) => p.x), [80, 80, 210]);
});

check("a vertex added by key takes the first free place of the zigzag", () => {
  assert.deepEqual(freePlace([], 600), { x: 50, y: 50 });
  assert.deepEqual(freePlace([{ x: 50, y: 50 }], 600), { x: 140, y: 110 });
  assert.deepEqual(freePlace([{ x: 50, y: 50 }, { x: 140, y: 110 }], 100), { x: 50, y: 180 },
                   "a narrow drawing: two to a row");
  assert.deepEqual(freePlace([{ x: 80, y: 60 }], 600), { x: 140, y: 110 },
                   "a place a vertex's circle and a little more from another is taken");
});

check("the vertex under a point: the nearest within its circle's reach, else none", () => {
  const vertices = [{ x: 100, y: 100 }, { x: 130, y: 100 }];
  assert.equal(vertexAt(vertices, { x: 110, y: 100 }), 0);
  assert.equal(vertexAt(vertices, { x: 120, y: 100 }), 1);
  assert.equal(vertexAt(vertices, { x: 100, y: 100 + R + 4 }), 0);
  assert.equal(vertexAt(vertices, { x: 100, y: 100 + R + 5 }), null);
});

check("a vertex moved stays in the drawing; the drawing grows down to its lowest", () => {
  assert.deepEqual(within(-40, 5000.4), { x: R + 2, y: 1200 });
  assert.deepEqual(within(250.6, 99.4), { x: 251, y: 99 });
  assert.equal(height([]), 360);
  assert.equal(height([{ x: 0, y: 1000 }]), 1000 + R + 30);
});

console.log(failed ? failed + " failed" : "all passed");
process.exit(failed ? 1 : 0);
