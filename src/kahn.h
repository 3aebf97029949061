#ifndef TOPOSORT_KAHN_H
#define TOPOSORT_KAHN_H

#include <algorithm>
#include <cstddef>
#include <deque>
#include <vector>

#include "graph.h"
#include "text_out.h"

// Kahn's algorithm, the other topological sort, on the same stored lists: take a vertex with no
// edge coming in, remove its edges, repeat. The vertices wait in a first-in-first-out queue: at
// the start those of in-degree 0 in ascending id, then each one as its in-degree reaches 0, in
// the order that happens; a stack instead would give another order. What is never taken is left
// over, and holds a cycle. A comment in quotes is the line of the page's pseudo-code (KAHN(G))
// that the code below it does.
class Kahn {
 public:
  // One step: a vertex taken from the queue, or an entry of its list removed.
  struct Event {
    enum Kind { take, edge } kind;
    int from;  // the vertex taken, or the one whose list holds the entry
    int to;    // the entry's vertex (edges only)
    int left;  // the entry's vertex's in-degree once the entry is removed (edges only)
  };

  // Counts the in-degrees and fills the queue; the rest runs once, by run(), write() or order().
  explicit Kahn(Graph* _g) : g(_g), ran(false) {
    int n = g->vertexCount();
    // "for each vertex v: in[v] = the number of edges into v"
    inDegree.assign(static_cast<std::size_t>(n), 0);
    for (int u = 0; u < n; ++u) {
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        ++inDegree[e->id];
      }
    }
    // "Q = the vertices with in[v] = 0, in ascending order of id"
    for (int v = 0; v < n; ++v) {
      if (inDegree[v] == 0) {
        queue.push_back(v);
      }
    }
  }

  // Runs the algorithm, calling visit(event) at every step, in order.
  template <class Visit>
  void run(Visit&& visit) {
    // "while Q is not empty:"
    while (!queue.empty()) {
      // "u = the front of Q, taken off it; u to the back of the order"
      int u = queue.front();
      queue.pop_front();
      taken.push_back(u);
      visit(Event{Event::take, u, u, 0});
      // "for each v in u's list, in its order:"
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        int v = e->id;
        // "in[v] = in[v] - 1   (the edge u -> v removed)"
        --inDegree[v];
        // "if in[v] = 0: v joins the back of Q"
        if (inDegree[v] == 0) {
          queue.push_back(v);
        }
        visit(Event{Event::edge, u, v, inDegree[v]});
      }
    }
    ran = true;
  }

  // Kahn's order: every vertex taken, in the order taken; all of them when there is no cycle.
  const std::vector<int>& order() {
    if (!ran) {
      run([](const Event&) {});
    }
    return taken;
  }

  // After the run: one cycle among the vertices left over, in the edges' direction, from its
  // lowest id on and without coming back to it; empty when every vertex was taken. A left-over
  // vertex still has an entry coming in from another left-over one (which is why its in-degree
  // never reached 0), so from the lowest of them the walk steps back, each time to the lowest
  // left-over vertex with an edge into it, and must run into a cycle. Walking forwards along
  // the lists could get stuck at a left-over vertex whose list is empty.
  std::vector<int> cycle() const {
    int n = g->vertexCount();
    // The way back from each left-over vertex: the lowest left-over vertex with an entry into it,
    // found by reading the left-over vertices' lists in ascending id (-1 while none is found).
    std::vector<int> back(static_cast<std::size_t>(n), -1);
    for (int u = 0; u < n; ++u) {
      if (!leftOver(u)) {
        continue;
      }
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        if (leftOver(e->id) && back[e->id] == -1) {
          back[e->id] = u;
        }
      }
    }
    int start = 0;
    while (start < n && !leftOver(start)) {
      ++start;
    }
    if (start == n) {
      return {};
    }
    // From the lowest left-over vertex, back until a vertex comes again: from its first visit
    // on, the walk went round a cycle against the edges' direction.
    std::vector<int> walk;
    std::vector<bool> walked(static_cast<std::size_t>(n), false);
    int v = start;
    while (!walked[v]) {
      walked[v] = true;
      walk.push_back(v);
      v = back[v];
    }
    std::vector<int> around(std::find(walk.begin(), walk.end(), v), walk.end());
    std::reverse(around.begin(), around.end());
    std::rotate(around.begin(), std::min_element(around.begin(), around.end()), around.end());
    return around;
  }

  // The block of --kahn: the in-degrees and the queue at the start, one line per step, Kahn's
  // order, and what is left over with a cycle among it. Runs the algorithm; call it first.
  void write(TextOut& out) {
    int n = g->vertexCount();
    out << "Kahn's algorithm, step by step (in-degree: how many edges come into a vertex; the "
           "queue is first in, first out):\n";
    for (int v = 0; v < n; ++v) {
      char* p = out.room(maxLine);
      p = TextOut::number(TextOut::copy(p, "in-degree of "), v);
      p = TextOut::number(TextOut::copy(p, ": "), inDegree[v]);
      *p++ = '\n';
      out.done(p);
    }
    out << "queue at the start: ";
    ids(out, queue.begin(), queue.end());
    out << '\n';
    run([&out](const Event& e) {
      char* p = out.room(maxLine);
      if (e.kind == Event::take) {
        p = TextOut::number(TextOut::copy(p, "take "), e.from);
      } else {
        p = TextOut::number(TextOut::copy(p, "  "), e.from);
        p = TextOut::number(TextOut::copy(p, " -> "), e.to);
        p = TextOut::number(TextOut::copy(p, ": in-degree of "), e.to);
        p = TextOut::number(TextOut::copy(p, " "), e.left + 1);
        p = TextOut::number(TextOut::copy(p, " -> "), e.left);
        if (e.left == 0) {
          p = TextOut::copy(TextOut::number(TextOut::copy(p, ", "), e.to), " joins the queue");
        }
      }
      *p++ = '\n';
      out.done(p);
    });
    out << "\nKahn's order: ";
    ids(out, taken.begin(), taken.end());
    out << '\n';
    // "if every vertex was taken: the order is topological"
    if (taken.size() == static_cast<std::size_t>(n)) {
      out << "Every vertex was taken: the graph has no cycle, and Kahn's order is topological, "
             "every edge pointing forward.\n";
      return;
    }
    // "else: those left over hold a cycle, and no order is topological"
    out << "Left over, never at in-degree 0: ";
    for (int v = 0; v < n; ++v) {
      if (leftOver(v)) {
        char* p = out.room(maxLine);
        out.done(TextOut::copy(TextOut::number(p, v), ", "));
      }
    }
    std::vector<int> around = cycle();
    out << "\nCycle among them: ";
    for (int v : around) {
      char* p = out.room(maxLine);
      out.done(TextOut::copy(TextOut::number(p, v), " -> "));
    }
    out << around.front() << '\n'
        << "So no topological order exists: each vertex left over has an edge coming in from "
           "another one left over, so none of them can ever be placed first.\n";
  }

 private:
  // The longest line of a step: three ids, two in-degrees and the words.
  static constexpr std::size_t maxLine = 5 * 11 + 64;

  Graph* g;
  std::vector<int> inDegree;  // in[v]: at the start, then as the steps remove entries
  std::deque<int> queue;      // Q
  std::vector<int> taken;     // the order
  bool ran;

  // After the run: a vertex taken has in-degree 0; one left over never got there.
  bool leftOver(int v) const { return inDegree[v] != 0; }

  // Ids in the dialogue's form: each followed by ", ".
  template <class Iterator>
  static void ids(TextOut& out, Iterator begin, Iterator end) {
    for (; begin != end; ++begin) {
      char* p = out.room(maxLine);
      out.done(TextOut::copy(TextOut::number(p, *begin), ", "));
    }
  }
};

#endif  // TOPOSORT_KAHN_H
