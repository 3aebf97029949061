// The examples: a menu of ready sessions, each typed into the dialogue line by line.

import { $, encoder } from "./dom.js";
import { restart, send, idle } from "./session.js";
import { names } from "./names.js";

// Each session ends with the negative pair that ends the entry, so the order follows.
const EXAMPLES = [
  {
    name: "The worked example of the guide",
    about: "Seven vertices, 0 to 6, the session of the guide, Learning with toposort (linked " +
      "below): a tree edge, a cross edge, a pair typed twice and one with an id out of range.",
    lines: ["7", "0 1", "0 3", "1 2", "3 2", "1 2", "4 3", "4 5", "5 7", "5 6", "-1 -1"],
  },
  {
    name: "A cycle",
    about: "The cycle 1 -> 2 -> 3 -> 1: an order is printed, but no order can be " +
      "topological, and --explain says which edge points backwards.",
    lines: ["4", "0 1", "1 2", "2 3", "3 1", "-1 -1"],
  },
  {
    name: "All four classes of edge",
    about: "0 -> 1 and 1 -> 2 are tree edges, 2 -> 0 a back edge (a cycle), 0 -> 2 a " +
      "forward edge, 3 -> 1 a cross edge: tick --explain to see each named.",
    lines: ["4", "0 1", "1 2", "0 2", "2 0", "3 1", "-1 -1"],
  },
  {
    name: "Course prerequisites",
    about: "Ten courses, each named beside its id, an edge from each course to one that " +
      "needs it: a topological order is an order to take them in. The program itself sees " +
      "only the ids.",
    names: ["Programming 1", "Programming 2", "Discrete maths", "Data structures", "Algorithms",
            "Computer systems", "Operating systems", "Databases", "Compilers", "Final project"],
    lines: ["10", "0 1", "1 3", "2 3", "2 4", "3 4", "1 5", "5 6", "3 7", "4 8", "5 8",
            "6 9", "7 9", "8 9", "-1 -1"],
  },
  {
    name: "Lines the program refuses or ignores",
    about: "A self-loop (2 2), a pair typed twice (0 1), an id out of range (1 7) and a " +
      "word where a number goes (two 3): what the program says to each.",
    lines: ["4", "0 1", "2 2", "0 1", "1 7", "two 3", "1 3", "-1 -1"],
  },
];

const menu = $("example");
EXAMPLES.forEach((example, i) => menu.add(new Option(example.name, String(i))));

function describe() {
  $("example-about").textContent = EXAMPLES[menu.selectedIndex].about;
}
menu.addEventListener("change", describe);
describe();

// A new run (with the options ticked), then the example's lines typed one after another.
function type(index) {
  const example = EXAMPLES[index];
  return restart().then(() => {
    names.setAll(example.names);
    for (const line of example.lines) {
      send(encoder.encode(line + "\n"), line + "\n");
    }
    return idle();
  });
}

$("example-type").addEventListener("click", () => {
  type(menu.selectedIndex).then(() => $("line").focus());
});

export const examples = { list: EXAMPLES, type };
