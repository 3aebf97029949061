// The page's icons, drawn here as PNG files: three vertices and the edges of a small graph
// without cycles, white on the page's blue. "any" icons on a rounded square with clear
// corners; the maskable one fills its square and keeps the drawing inside the middle 80%, which
// a phone's mask never cuts.
// usage: node make_icons.js FOLDER   (writes icon-192.png, icon-512.png, icon-maskable-512.png)
"use strict";
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const BLUE = [0x1f, 0x5f, 0xbf];
const WHITE = [0xff, 0xff, 0xff];
const VERTICES = [[0.28, 0.33], [0.72, 0.33], [0.5, 0.72]];
const EDGES = [[0, 1], [0, 2], [1, 2]];
const RADIUS = 0.11;

function segmentDistance(px, py, [ax, ay], [bx, by]) {
  const dx = bx - ax, dy = by - ay;
  const t = Math.max(0, Math.min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)));
  return Math.hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// Whether the point (x, y) of the unit square is on the drawing, for each layer in turn:
// background, then the white edges and arrowheads, then the vertices.
function paint(x, y, maskable) {
  const scale = maskable ? 0.8 : 0.84;  // how much of the square the drawing takes
  const u = (x - 0.5) / scale + 0.5;
  const v = (y - 0.5) / scale + 0.5;
  let colour = null;
  const corner = 0.18;
  const cx = Math.max(corner, Math.min(1 - corner, x));
  const cy = Math.max(corner, Math.min(1 - corner, y));
  if (maskable || Math.hypot(x - cx, y - cy) <= corner) {
    colour = BLUE;
  }
  if (!colour) {
    return null;
  }
  for (const [a, b] of EDGES) {
    const [ax, ay] = VERTICES[a], [bx, by] = VERTICES[b];
    const length = Math.hypot(bx - ax, by - ay);
    const ux = (bx - ax) / length, uy = (by - ay) / length;
    const tip = [bx - ux * RADIUS, by - uy * RADIUS];
    const base = [tip[0] - ux * 0.09, tip[1] - uy * 0.09];
    if (segmentDistance(u, v, [ax + ux * RADIUS, ay + uy * RADIUS], base) < 0.022) {
      colour = WHITE;
    }
    // The arrowhead: a triangle from the tip back to its base, 0.1 wide there.
    const along = (u - base[0]) * ux + (v - base[1]) * uy;
    const across = Math.abs(-(u - base[0]) * uy + (v - base[1]) * ux);
    if (along >= 0 && along <= 0.09 && across <= 0.05 * (1 - along / 0.09)) {
      colour = WHITE;
    }
  }
  for (const [vx, vy] of VERTICES) {
    const d = Math.hypot(u - vx, v - vy);
    if (d <= RADIUS) {
      colour = d >= RADIUS - 0.03 ? WHITE : BLUE;
    }
  }
  return colour;
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) {
      c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
    }
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, maskable) {
  const SAMPLES = 3;  // 3x3 samples a pixel: smooth edges
  const rows = Buffer.alloc(size * (1 + 4 * size));
  for (let py = 0; py < size; py++) {
    const row = py * (1 + 4 * size);
    rows[row] = 0;  // no filter
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0, 0];
      for (let sy = 0; sy < SAMPLES; sy++) {
        for (let sx = 0; sx < SAMPLES; sx++) {
          const c = paint((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size,
                          maskable);
          if (c) {
            sum[0] += c[0];
            sum[1] += c[1];
            sum[2] += c[2];
            sum[3] += 1;
          }
        }
      }
      const at = row + 1 + 4 * px;
      for (let i = 0; i < 3; i++) {
        rows[at + i] = sum[3] ? Math.round(sum[i] / sum[3]) : 0;
      }
      rows[at + 3] = Math.round((255 * sum[3]) / (SAMPLES * SAMPLES));
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);  // 8 bits a channel, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const folder = process.argv[2];
fs.mkdirSync(folder, { recursive: true });
for (const [name, size, maskable] of [["icon-192.png", 192, false], ["icon-512.png", 512, false],
                                      ["icon-maskable-512.png", 512, true]]) {
  fs.writeFileSync(path.join(folder, name), png(size, maskable));
}
