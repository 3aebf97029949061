// The picture's state, which its parts share (picture.js and the parts it is made of: the
// legend, the view, the marks); picture.js completes it with what the rest of the page calls.

export const picture = {
  drawing: false,  // a drawing under way
  ownRuns: 0,      // runs of the program for the picture under way
  get busy() {
    return this.drawing || this.ownRuns > 0;
  },
  request: null,  // {dot, then, generation}: the latest picture asked for
  nodes: new Map(),  // the drawn vertices' <g> by id
  edges: new Map(),  // the drawn edges' <g> by "u->v"
  zoom: 1,           // the reader's zoom, on top of the size at which labels are readable
  fit: false,        // "Fit": the whole picture in its box, whatever its labels' size
  moved: false,      // the learner has moved the picture: the view no longer follows the step
  cycles: [],        // the cycles of the legend: {name, edges, item}
  chosenCycle: null, // the name of the cycle drawn in red, if any
  withoutOrder: false,  // while practising: the picture laid out without the printed order
  // The walks painted on the picture after the order, registered from above (walk.js):
  // parse(text) -> the walks in the program's output, start(walks) once their picture is drawn,
  // clear() when the picture goes, repaint() when it is laid out again.
  walker: null,
};
