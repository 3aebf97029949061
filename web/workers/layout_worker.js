// The picture's layout, in a worker of its own (Graphviz, @viz-js/viz, bundled with it): a graph
// of a few hundred vertices can keep Graphviz busy for seconds, and the page must answer the
// next line meanwhile. Each message {id, dot} is answered {id, svg} or {id, error}.

import { instance } from "@viz-js/viz";

const graphviz = instance();
self.onmessage = async (event) => {
  const { id, dot } = event.data;
  try {
    const viz = await graphviz;
    self.postMessage({ id, svg: viz.renderString(dot, { format: "svg" }) });
  } catch (e) {
    self.postMessage({ id, error: String(e && e.message ? e.message : e) });
  }
};
