// The program's own words that the page finds the parts of its output by: the headings of its
// blocks, the first words of its verdicts, the prompts it ends a line with and the shapes of the
// lines the page steps through. They are the program's text, written here once for the whole
// page; tests/program_text.py runs the program and fails when one of them is no longer what it
// writes, in the place the page looks for it.

// Each is a whole line of the output.
export const WHOLE = {
  ready: "Ready to perform topological sort",
};

// Each starts a line of the output.
export const STARTS = {
  order: "The Topological order is: ",
  search: "The search, step by step",
  edges: "Edges: ",
  cycle: "Cycle: ",
  kahn: "Kahn's algorithm, step by step",
  kahnOrder: "Kahn's order: ",
  take: "take ",
  inDegree: "in-degree",
  everyTaken: "Every vertex was taken: ",
  cycleAmong: "Cycle among them: ",
  noOrder: "So no topological order exists: ",
  check: "Check: ",
  cycleCheck: "Cycle check: ",
  walkCheck: "Walk check: ",
  tableCheck: "Table check: ",
  notGiven: "Not given: ",
  usageHint: "Try ",
};

// Each ends a line of the output: the prompts for a pair, the first and the one after a line the
// program couldn't read.
export const ENDS = {
  pairPrompt: "(separated by a space, then return): ",
  retryPrompt: "please try again: ",
};

// Each matches a line of the output.
export const LINES = {
  // --explain's walk: a vertex entered or finished with its time, an edge with its class.
  event: /^\s*(enter|finish) (\d+) [df]=(\d+)$/,
  entered: /^\s*enter (\d+) d=(\d+)$/,
  finished: /^\s*finish (\d+) f=(\d+)$/,
  edge: /^\s*(\d+) -> (\d+) (tree|back|forward|cross)\b/,
  classCounts: /^Edges: (\d+) tree, (\d+) back, (\d+) forward, (\d+) cross\.$/m,
  cycle: /^Cycle: (.*)$/,
  // --kahn's steps (see docs/design.md, "The lines of --kahn").
  inDegree: /^in-degree of (\d+): (\d+)$/,
  queue: /^queue at the start: ((?:\d+, )*)$/,
  take: /^take (\d+)$/,
  kahnEdge: /^ {2}(\d+) -> (\d+): in-degree of \d+ (\d+) -> (\d+)(, \d+ joins the queue)?$/,
  joins: /, (\d+) joins the queue$/,
  kahnEdgeStart: /^ {2}\d+ -> /,
  left: /^Left over, never at in-degree 0: ((?:\d+, )*)$/,
  // --check-walk's verdicts.
  walkRight: /^Walk check: right\b/,
  walkWrong: /^Walk check: wrong at step (\d+)[;.]/,
  tableWrong: /^Line \d+: you have "/,
};

// `text` as a regular expression that matches it literally.
export function literally(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
