#ifndef TOPOSORT_EXPLAIN_H
#define TOPOSORT_EXPLAIN_H

#include <algorithm>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "graph.h"
#include "text_out.h"

// The story of one search, told from what it recorded: when each vertex was entered and
// finished and where it was entered from. Nothing is searched again. The record's tree and the
// lists give the order in which the search met every entry, and the times give each entry's
// class: the interval of a vertex's entry and finish holds those of everything below it.
class SearchStory {
 public:
  enum EdgeClass { tree, back, forward, cross };

  // One step of the search, in the order the search took them.
  struct Event {
    enum Kind { enter, edge, finish } kind;
    int from;  // the vertex entered or finished, or the vertex whose list holds the entry
    int to;    // the entry's vertex (edges only)
    EdgeClass edgeClass;
    int depth;  // how many vertices are on the path above this step
  };

  SearchStory(Graph* _g, const SearchRecord& _record) : g(_g), record(_record) {}

  static const char* name(EdgeClass c) {
    static const char* const names[] = {"tree", "back", "forward", "cross"};
    return names[c];
  }

  // The class of the entry `to` in the list of `from`.
  EdgeClass classOf(int from, int to) const {
    if (record.parent[to] == from) {
      return tree;  // a list holds each id once, so this is the entry the search went down
    }
    if (record.entered[to] <= record.entered[from] &&
        record.finished[from] <= record.finished[to]) {
      return back;  // `to` is on the path to `from` (or is `from`): still open when looked at
    }
    return record.entered[to] > record.entered[from] ? forward : cross;
  }

  // Calls visit(event) for every step of the search, in its order: each vertex entered, each
  // entry looked at, each vertex finished. The tree is the record's, followed in list order.
  template <class Visit>
  void replay(Visit&& visit) const {
    struct Frame {
      int vid;
      const Node* next;
    };
    std::vector<Frame> frames;
    int n = g->vertexCount();
    for (int root = 0; root < n; ++root) {
      if (record.parent[root] != -1) {
        continue;
      }
      visit(Event{Event::enter, root, root, tree, 0});
      frames.push_back(Frame{root, g->getAdjVertices(root)});
      while (!frames.empty()) {
        Frame& top = frames.back();
        int depth = static_cast<int>(frames.size());
        const Node* entry = top.next;
        if (entry == nullptr) {
          visit(Event{Event::finish, top.vid, top.vid, tree, depth - 1});
          frames.pop_back();
          continue;
        }
        top.next = entry->next;
        int from = top.vid;
        EdgeClass c = classOf(from, entry->id);
        visit(Event{Event::edge, from, entry->id, c, depth});
        if (c == tree) {
          visit(Event{Event::enter, entry->id, entry->id, tree, depth});
          frames.push_back(Frame{entry->id, g->getAdjVertices(entry->id)});
        }
      }
    }
  }

  // The back edge the search met first, or {-1, -1} when there is none: no cycle.
  std::pair<int, int> firstBackEdge() const {
    std::pair<int, int> found(-1, -1);
    int n = g->vertexCount();
    // Looking at the lists in any order finds whether there is one; only then is the walk
    // replayed to learn which came first.
    bool any = false;
    for (int u = 0; u < n && !any; ++u) {
      for (const Node* e = g->getAdjVertices(u); e != nullptr && !any; e = e->next) {
        any = classOf(u, e->id) == back;
      }
    }
    if (any) {
      replay([&found](const Event& e) {
        if (e.kind == Event::edge && e.edgeClass == back && found.first < 0) {
          found = {e.from, e.to};
        }
      });
    }
    return found;
  }

  // The cycle that a back edge closes, from its end down the path to its start and back:
  // "1 -> 2 -> 3 -> 1".
  std::string cycleText(std::pair<int, int> backEdge) const {
    std::vector<int> path;
    for (int v = backEdge.first; v != backEdge.second; v = record.parent[v]) {
      path.push_back(v);
    }
    path.push_back(backEdge.second);
    std::string text;
    for (auto v = path.rbegin(); v != path.rend(); ++v) {
      text += std::to_string(*v) + " -> ";
    }
    return text + std::to_string(backEdge.second);
  }

  // The walk, one line per step, then a summary of the edges and what they mean for the order.
  void write(TextOut& out) const {
    out << "The search, step by step (d: when a vertex is entered, f: when it is finished, on "
           "one clock):\n";
    long long counts[4] = {0, 0, 0, 0};
    std::vector<std::pair<int, int>> backEdges;  // the first few, to be named
    long long backCount = 0;
    bool firstRoot = true;
    replay([&](const Event& e) {
      if (e.kind == Event::enter && e.depth == 0 && !firstRoot) {
        out << '\n';  // a new search from the next root
      }
      firstRoot = false;
      out.spaces(2 * std::min(e.depth, maxIndent));
      if (e.kind == Event::enter) {
        out << "enter " << e.from << " d=" << record.entered[e.from] << '\n';
      } else if (e.kind == Event::finish) {
        out << "finish " << e.from << " f=" << record.finished[e.from] << '\n';
      } else {
        out << e.from << " -> " << e.to << ' ' << name(e.edgeClass);
        ++counts[e.edgeClass];
        if (e.edgeClass == back) {
          out << ": " << e.to << " is on the path, entered and not finished\n";
          if (backCount++ < shownBackEdges) {
            backEdges.emplace_back(e.from, e.to);
          }
        } else if (e.edgeClass == forward) {
          out << ": " << e.to << " is finished, entered after " << e.from << '\n';
        } else if (e.edgeClass == cross) {
          out << ": " << e.to << " is finished, entered before " << e.from << '\n';
        } else {
          out << '\n';
        }
      }
    });
    out << "\nEdges: " << counts[tree] << " tree, " << counts[back] << " back, " << counts[forward]
        << " forward, " << counts[cross] << " cross.\n";
    if (backCount == 0) {
      out << "No back edge: the graph has no cycle, and the printed order is topological, every "
             "edge pointing forward.\n";
      return;
    }
    out << (backCount == 1 ? "Back edge: " : "Back edges: ");
    for (std::size_t i = 0; i < backEdges.size(); ++i) {
      out << (i == 0 ? "" : ", ") << backEdges[i].first << " -> " << backEdges[i].second;
    }
    if (backCount > shownBackEdges) {
      out << " and " << backCount - shownBackEdges << " more";
    }
    out << ".\nCycle: " << cycleText(backEdges.front()) << '\n'
        << "So no order of this graph can be topological: in the printed one the back "
        << (backCount == 1 ? "edge points" : "edges point") << " backwards.\n";
  }

 private:
  // Beyond this depth lines stay where they are, so that a deep search doesn't spend its
  // output on blanks.
  static constexpr int maxIndent = 16;
  static constexpr long long shownBackEdges = 10;

  Graph* g;
  const SearchRecord& record;
};

#endif  // TOPOSORT_EXPLAIN_H
