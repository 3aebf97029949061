#ifndef TOPOSORT_CHECK_H
#define TOPOSORT_CHECK_H

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "explain.h"
#include "graph.h"
#include "options.h"
#include "text_out.h"

// The verdict on a learner's answer: whether it is a topological order of the graph entered,
// and if not, the first reason why not.
class Check {
 public:
  static constexpr int wrongStatus = 3;

  // `_backEdge`: the back edge the search met first, {-1, -1} without a cycle. `_kahnOrder`:
  // the order Kahn's algorithm gives.
  Check(Graph* _g, const Explain& _story, const std::vector<int>& _printed,
        std::pair<int, int> _backEdge, const std::vector<int>& _kahnOrder)
      : g(_g), story(_story), printed(_printed), backEdge(_backEdge), kahnOrder(_kahnOrder) {}

  // Writes the verdict; returns 0 for a topological order, wrongStatus otherwise.
  int write(TextOut& out, const std::vector<Options::AnswerId>& answer) const {
    std::string reason = firstReason(answer);
    if (reason.empty()) {
      bool same = isAnswer(printed, answer);
      out << "Check: your order is a topological order of this graph, "
          << (same ? "and it is the one printed above.\n"
                   : "though not the one printed above: a graph can have several.\n");
      // The two algorithms side by side: which of them, if either, gives this order.
      bool kahns = isAnswer(kahnOrder, answer);
      out << "Which order: "
          << (same ? (kahns ? "the depth-first one printed above, and Kahn's (see --kahn) too.\n"
                            : "the depth-first one printed above, not Kahn's (see --kahn).\n")
                   : (kahns ? "Kahn's (see --kahn), not the depth-first one printed above.\n"
                            : "neither the depth-first one printed above nor Kahn's (see "
                              "--kahn), another topological order.\n"));
      return 0;
    }
    out << "Check: your order is not a topological order: " << reason << ".\n";
    if (backEdge.first >= 0) {
      out << "No order of this graph can be topological: it has the cycle "
          << story.cycleText(backEdge) << ".\n";
    }
    return wrongStatus;
  }

 private:
  Graph* g;
  const Explain& story;
  const std::vector<int>& printed;
  std::pair<int, int> backEdge;
  // Backward edges named before "and N more".
  static constexpr long long shownBackwards = 10;
  const std::vector<int>& kahnOrder;

  static bool isAnswer(const std::vector<int>& order,
                       const std::vector<Options::AnswerId>& answer) {
    return answer.size() == order.size() &&
           std::equal(order.begin(), order.end(), answer.begin(),
                      [](int v, const Options::AnswerId& a) { return v == a.value; });
  }

  // Empty when the answer is a topological order. The reasons are tried in this order: an id
  // that is no vertex, a vertex left out, a vertex given twice, the edges placed backwards
  // (loops among them), named in the answer's order.
  std::string firstReason(const std::vector<Options::AnswerId>& answer) const {
    int n = g->vertexCount();
    for (const Options::AnswerId& id : answer) {
      if (id.value < 0 || id.value >= n) {
        return id.text + " is not a vertex of this graph" +
               (n == 0 ? std::string(", which has none")
                       : ", whose ids are 0 to " + std::to_string(n - 1));
      }
    }
    std::vector<int> place(n, -1);
    std::string twice;
    for (std::size_t i = 0; i < answer.size(); ++i) {
      int& p = place[answer[i].value];
      if (p >= 0 && twice.empty()) {
        twice = answer[i].text + " is given twice";
      }
      if (p < 0) {
        p = static_cast<int>(i);
      }
    }
    for (int v = 0; v < n; ++v) {
      if (place[v] < 0) {
        return std::to_string(v) + " is missing";
      }
    }
    if (!twice.empty()) {
      return twice;
    }
    std::vector<std::pair<int, int>> backwards;  // the first few, to be named
    long long count = 0;
    for (const Options::AnswerId& id : answer) {
      int u = static_cast<int>(id.value);
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        if ((e->id == u || place[e->id] < place[u]) && count++ < shownBackwards) {
          backwards.emplace_back(u, e->id);
        }
      }
    }
    if (count == 0) {
      return "";
    }
    std::string u = std::to_string(backwards[0].first);
    std::string v = std::to_string(backwards[0].second);
    if (count == 1) {
      return u == v ? "the edge " + u + " -> " + u + " is a loop: no order can put " + u +
                          " before itself"
                    : "the edge " + u + " -> " + v + " points backwards, " + v +
                          " is placed before " + u;
    }
    std::string text = std::to_string(count) + " edges point backwards: ";
    for (std::size_t i = 0; i < backwards.size(); ++i) {
      bool last = i + 1 == backwards.size() && count <= shownBackwards;
      text += (i == 0 ? ""
               : last ? " and "
                      : ", ") +
              std::string(backwards[i].first == backwards[i].second ? "the loop " : "") +
              std::to_string(backwards[i].first) + " -> " + std::to_string(backwards[i].second);
    }
    return count > shownBackwards
               ? text + " and " + std::to_string(count - shownBackwards) + " more"
               : text;
  }
};

#endif  // TOPOSORT_CHECK_H
