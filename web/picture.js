// The picture: Graphviz's drawing of the graph, as entered during the dialogue and as the
// program's own --dot file after the order.
"use strict";

(() => {
  const { $, decoder, session, timings, afterPaint, settleIdle } = site;

  // Graphviz lays out a few hundred vertices in well under a second; beyond that the dialogue
  // goes on without a picture.
  const DRAW_LIMIT_VERTICES = 300;
  const DRAW_LIMIT_EDGES = 1500;
  // Where the run made for the picture writes its --dot file, in the run's in-memory files.
  const PICTURE_FILE = "/toposort-picture.dot";

  const picture = {
    busy: false,
    request: null,  // {dot, then, generation}: the latest picture asked for
    nodes: new Map(),  // the drawn vertices' <g> by id
    edges: new Map(),  // the drawn edges' <g> by "u->v"
    clear() {
      this.request = null;
      site.walk.clear();
      $("graph").replaceChildren();
      $("graph-note").textContent = "";
    },
  };

  let vizInstance = null;
  function viz() {
    if (!vizInstance) {
      vizInstance = new Promise((resolve, reject) => {
        const go = () => Viz.instance().then(resolve, reject);
        if (window.Viz) {
          go();
        } else {
          window.addEventListener("load", go, { once: true });
        }
      });
    }
    return vizInstance;
  }

  function note(text) {
    $("graph-note").textContent = text;
  }

  function draw(dot, then) {
    picture.request = { dot, then, generation: session.generation };
    if (picture.busy) {
      return;  // the drawing under way picks up the latest request when it is done
    }
    picture.busy = true;
    // After the terminal's answer is on the screen: the answer first, then the picture.
    afterPaint(async () => {
      try {
        while (picture.request) {
          const request = picture.request;
          picture.request = null;
          const graphviz = await viz();
          if (request.generation !== session.generation) {
            continue;
          }
          const started = performance.now();
          const svg = graphviz.renderSVGElement(request.dot);
          svg.setAttribute("role", "img");
          $("graph").replaceChildren(svg);
          fitPicture();
          indexPicture(svg);
          timings.draws.push(performance.now() - started);
          if (request.then) {
            request.then();
          }
        }
      } catch (e) {
        note("The picture could not be drawn: " + e);
      } finally {
        picture.busy = false;
        settleIdle();
      }
    });
  }

  // Graphviz's own size, made smaller to fit the box, but not below a size whose labels can be
  // read: a wide picture on a narrow screen scrolls sideways within its box instead.
  const SMALLEST_SCALE = 0.6;
  function fitPicture() {
    const svg = $("graph").querySelector("svg");
    if (!svg || !svg.viewBox.baseVal) {
      return;
    }
    const natural = svg.viewBox.baseVal.width * (4 / 3);  // points to CSS pixels
    const room = $("graph").clientWidth;
    const scale = Math.min(1, Math.max(SMALLEST_SCALE, room / natural));
    svg.style.width = natural * scale + "px";
    svg.style.height = "auto";
  }
  window.addEventListener("resize", fitPicture);

  function titleOf(g) {
    const title = g.querySelector("title");
    return title ? title.textContent : "";
  }

  // The picture's vertices and edges by name: a vertex by its id, an edge by "u->v".
  function indexPicture(svg) {
    picture.nodes = new Map();
    picture.edges = new Map();
    for (const g of svg.querySelectorAll("g.node")) {
      const name = titleOf(g);
      if (/^\d+$/.test(name)) {
        picture.nodes.set(name, g);
      }
    }
    for (const g of svg.querySelectorAll("g.edge")) {
      if (!g.classList.contains("legend")) {
        picture.edges.set(titleOf(g), g);
      }
    }
  }

  // The vertex count, as the program's line after it says it, and where that line is in `text`.
  function vertexCount(text) {
    const countLine = "NOTE: All vertex IDs must be from zero to ";
    const at = text.lastIndexOf(countLine);
    return at < 0 ? null : { at, count: parseInt(text.slice(at + countLine.length), 10) + 1 };
  }

  // During entry: the graph as the program's last listing shows it. Only what the run wrote
  // since `from` is read again (a long session writes megabytes); the count and the last listing
  // before it are kept with the run.
  function drawEntered(run, from) {
    const text = run.output.text(from, run.output.length);
    const counted = vertexCount(text);
    if (counted) {
      run.entered = { count: counted.count, listing: null };
    }
    if (!run.entered) {
      picture.clear();
      note("The graph is drawn here once the vertex count is entered.");
      return;
    }
    const count = run.entered.count;
    if (!(count > 0)) {
      picture.clear();
      note("A graph without vertices.");
      return;
    }
    const header = "Adjacencies: All Vertices and their respective adj lists:\n";
    const listing = text.lastIndexOf(header);
    if (listing >= 0 && (!counted || listing > counted.at)) {
      run.entered.listing = text.slice(listing + header.length);
    }
    if (count > DRAW_LIMIT_VERTICES) {
      picture.clear();
      note(count + " vertices are more than this page draws (" + DRAW_LIMIT_VERTICES + ").");
      return;
    }
    const lists = [];
    let entries = 0;
    if (run.entered.listing !== null) {
      const lines = run.entered.listing.split("\n", count);
      for (const line of lines) {
        const m = /^(\d+)-> (.*)$/.exec(line);
        if (m) {
          const targets = m[2].split(", ").filter((t) => t.trim() !== "");
          lists.push([m[1], targets]);
          entries += targets.length;
        }
      }
    }
    if (entries > DRAW_LIMIT_EDGES) {
      picture.clear();
      note(entries + " edges are more than this page draws (" + DRAW_LIMIT_EDGES + ").");
      return;
    }
    let dot =
      "digraph entered {\n  rankdir=LR;\n" +
      '  node [shape=circle, fontname="Helvetica", style=filled, fillcolor="#eef3fb"];\n';
    for (let v = 0; v < count; v++) {
      dot += "  " + v + ";\n";
    }
    for (const [u, targets] of lists) {
      for (const v of targets) {
        dot += "  " + u + " -> " + v.trim() + ";\n";
      }
    }
    dot += "}\n";
    note(
      "The graph as entered so far: " + count + " vertices, " + entries +
        (entries === 1 ? " edge." : " edges."),
    );
    site.walk.clear();
    draw(dot, null);
  }

  // After the order: the program run once more on the same input with --explain and --dot,
  // for the picture and the walk (the pane keeps the run with the options chosen).
  async function showOrder(run) {
    const text = run.output.text(0, run.output.length);
    if (!/\nReady to perform topological sort\n/.test(text)) {
      picture.clear();
      note(text.length ? "No order was printed, so there is no search to show." : "");
      return;
    }
    const counted = vertexCount(text);
    if (counted && counted.count > DRAW_LIMIT_VERTICES) {
      picture.clear();
      note(counted.count + " vertices are more than this page draws (" + DRAW_LIMIT_VERTICES +
           ").");
      return;
    }
    const generation = session.generation;
    picture.busy = true;
    let own;
    try {
      own = await site.runProgram(["--explain", "--dot=" + PICTURE_FILE], session.input, true);
    } finally {
      picture.busy = false;
    }
    if (generation !== session.generation) {
      settleIdle();
      return;
    }
    const dotBytes = own.readFile(PICTURE_FILE);
    const walk = site.walk.parse(own.output.text(0, own.output.length));
    if (!dotBytes) {
      note("The program wrote no picture.");
      settleIdle();
      return;
    }
    const vertices = walk.steps.filter((s) => s.kind === "enter").length;
    const edges = walk.steps.filter((s) => s.kind === "edge").length;
    if (vertices > DRAW_LIMIT_VERTICES || edges > DRAW_LIMIT_EDGES) {
      picture.clear();
      note("This graph is larger than this page draws.");
      settleIdle();
      return;
    }
    note(
      "The graph as toposort searched it (its --dot picture): vertices left to right in the " +
        "printed order. Step through the search below.",
    );
    draw(decoder.decode(dotBytes), () => site.walk.start(walk));
  }

  Object.assign(picture, { draw, note, drawEntered, showOrder });
  site.picture = picture;
})();
