// The picture's layout: Graphviz in a worker, loaded with the first picture (and the exercises'
// own worker's script, sketch.js), each layout within a budget of time.

// A layout that takes longer than this is given up, and the page goes on without the picture.
const LAYOUT_BUDGET_MS = 15000;
export const layout = {
  budget: LAYOUT_BUDGET_MS,
  url: null,      // a promise of the worker's script, as a Blob URL
  worker: null,
  pending: null,  // {id, resolve, reject, timer}: the layout under way
  ids: 0,
};

// The worker's script comes as a string in a script of the site (a page opened from file://
// can start a worker from a Blob, not from a file).
export function workerUrl() {
  if (!layout.url) {
    layout.url = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "layout-worker-source.js";
      script.onload = () => {
        const blob = new Blob([window.toposortLayoutWorker], { type: "text/javascript" });
        delete window.toposortLayoutWorker;
        resolve(URL.createObjectURL(blob));
      };
      script.onerror = () => {
        layout.url = null;
        reject(new Error("Graphviz could not be loaded"));
      };
      document.head.appendChild(script);
    });
  }
  return layout.url;
}

export class LayoutStopped extends Error {
  constructor(tooLong) {
    super(tooLong ? "too long" : "cancelled");
    this.tooLong = tooLong;
  }
}

// The layout under way, if any, stopped: its worker is ended (Graphviz can't be interrupted
// otherwise), and the next layout starts a new one.
export function stopLayout(tooLong) {
  const pending = layout.pending;
  if (layout.worker) {
    layout.worker.terminate();
    layout.worker = null;
  }
  if (pending) {
    layout.pending = null;
    clearTimeout(pending.timer);
    pending.reject(new LayoutStopped(tooLong));
  }
}

// The SVG text of Graphviz's drawing of `dot`, made in the worker within the budget.
export async function layOut(dot) {
  const url = await workerUrl();
  if (!layout.worker) {
    const worker = new Worker(url);
    worker.onmessage = (event) => {
      const pending = layout.pending;
      if (pending && event.data.id === pending.id) {
        layout.pending = null;
        clearTimeout(pending.timer);
        if (event.data.error !== undefined) {
          pending.reject(new Error(event.data.error));
        } else {
          pending.resolve(event.data.svg);
        }
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      const pending = layout.pending;
      if (layout.worker === worker) {
        worker.terminate();
        layout.worker = null;
      }
      if (pending) {
        layout.pending = null;
        clearTimeout(pending.timer);
        pending.reject(new Error(event.message || "the worker failed"));
      }
    };
    layout.worker = worker;
  }
  return new Promise((resolve, reject) => {
    const id = ++layout.ids;
    layout.pending = {
      id, resolve, reject, timer: setTimeout(() => stopLayout(true), layout.budget),
    };
    layout.worker.postMessage({ id, dot });
  });
}
