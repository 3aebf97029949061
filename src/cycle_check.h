#ifndef TOPOSORT_CYCLE_CHECK_H
#define TOPOSORT_CYCLE_CHECK_H

#include <string>
#include <vector>

#include "graph.h"
#include "options.h"
#include "text_out.h"

// The verdict on a cycle the learner found: every step an edge of the graph, no vertex twice but
// the closing one. A cycle may be closed by repeating its first vertex or not: "1 2 3 1" and
// "1 2 3" are the same cycle, and "2" alone is the loop 2 -> 2.
class CycleCheck {
 public:
  static constexpr int wrongStatus = 3;

  // `_acyclic`: the search met no back edge, so the graph has no cycle at all.
  CycleCheck(Graph* _g, bool _acyclic) : g(_g), acyclic(_acyclic) {}

  // Writes the verdict; returns 0 for a cycle of the graph, wrongStatus otherwise.
  int write(TextOut& out, const std::vector<Options::AnswerId>& given) const {
    std::vector<Options::AnswerId> cycle(given);
    if (cycle.size() > 1 && cycle.front().value == cycle.back().value &&
        cycle.front().value != Options::outside) {
      cycle.pop_back();
    }
    std::string reason = firstReason(cycle);
    if (reason.empty()) {
      std::string text;
      for (const Options::AnswerId& id : cycle) {
        text += std::to_string(id.value) + " -> ";
      }
      out << "Cycle check: right: " << text << cycle.front().value
          << (cycle.size() == 1 ? ", a loop," : "") << " is a cycle of this graph.\n";
      return 0;
    }
    out << "Cycle check: wrong: " << reason << ".\n";
    if (acyclic) {
      out << "This graph has no cycle at all: the order printed above is topological, every edge "
             "pointing forward in it, and a cycle would need one pointing backwards.\n";
    }
    return wrongStatus;
  }

 private:
  Graph* g;
  bool acyclic;

  // Empty for a cycle of the graph. An id that is no vertex comes first; then, along the
  // cycle, a vertex met again or a step that is no edge, whichever comes first.
  std::string firstReason(const std::vector<Options::AnswerId>& cycle) const {
    int n = g->vertexCount();
    for (const Options::AnswerId& id : cycle) {
      if (id.value < 0 || id.value >= n) {
        return id.text + " is not a vertex of this graph" +
               (n == 0 ? std::string(", which has none")
                       : ", whose ids are 0 to " + std::to_string(n - 1));
      }
    }
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    for (std::size_t i = 0; i < cycle.size(); ++i) {
      int u = static_cast<int>(cycle[i].value);
      if (seen[u]) {
        return std::to_string(u) + " comes twice: a cycle passes each of its vertices once";
      }
      seen[u] = 1;
      int v = static_cast<int>(cycle[(i + 1) % cycle.size()].value);
      bool edge = false;
      for (const Node* e = g->getAdjVertices(u); e != nullptr && !edge; e = e->next) {
        edge = e->id == v;
      }
      if (!edge) {
        return "step " + std::to_string(i + 1) + ", " + std::to_string(u) + " -> " +
               std::to_string(v) + ", is not an edge of this graph";
      }
    }
    return "";
  }
};

#endif  // TOPOSORT_CYCLE_CHECK_H
