#ifndef TOPOSORT_EXPLAIN_H
#define TOPOSORT_EXPLAIN_H

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "depth_first_order.h"
#include "text_out.h"

// The story of one search, told from what it recorded: its steps in order, when each vertex was
// entered and finished, and where it was entered from. Nothing is searched again. The times give
// each entry's class: the interval of a vertex's entry and finish holds those of everything
// below it.
class Explain {
 public:
  enum EdgeClass { tree, back, forward, cross };

  // One step of the search, in the order the search took them.
  struct Event {
    enum Kind { enter, edge, finish } kind;
    int from;  // the vertex entered or finished, or the vertex whose list holds the entry
    int to;    // the entry's vertex (edges only)
    EdgeClass edgeClass;
    int depth;  // how many vertices are on the path above this step
    int time;   // the clock at an enter or a finish
  };

  explicit Explain(const SearchRecord& _record) : record(_record) {}

  static const char* name(EdgeClass c) {
    static const char* const names[] = {"tree", "back", "forward", "cross"};
    return names[c];
  }

  // The class of the entry `to` in the list of `from`.
  EdgeClass classOf(int from, int to) const {
    if (record.parent[to] == from) {
      return tree;  // a list holds each id once, so this is the entry the search went down
    }
    return classOfPassed(from, to);
  }

  // The class of an entry that the search passed by: every class but tree.
  EdgeClass classOfPassed(int from, int to) const {
    if (record.vertex[to].entered <= record.vertex[from].entered &&
        record.vertex[from].finished <= record.vertex[to].finished) {
      return back;  // `to` is on the path to `from` (or is `from`): still open when looked at
    }
    return record.vertex[to].entered > record.vertex[from].entered ? forward : cross;
  }

  // Calls visit(event) for every step of the search, in its order: each vertex entered, each
  // entry looked at, each vertex finished.
  template <class Visit>
  void replay(Visit&& visit) const {
    std::vector<int> path;
    std::size_t step = 0;
    // The clock again, as the steps make it tick: the times it gives are the record's.
    int clock = 0;
    int n = static_cast<int>(record.vertex.size());
    for (int root = 0; root < n; ++root) {
      if (record.parent[root] != -1) {
        continue;
      }
      // One event a pass, handed over in one place, so that the visit is compiled into the
      // loop: a vertex gone down to is entered on the pass after the entry that leads to it.
      int entering = root;
      while (entering >= 0 || !path.empty()) {
        Event e;
        int depth = static_cast<int>(path.size());
        if (entering >= 0) {
          e = Event{Event::enter, entering, entering, tree, depth, ++clock};
          path.push_back(entering);
          entering = -1;
        } else {
          prefetch(step + prefetchDistance);
          int to = record.steps[step++];
          int from = path.back();
          if (to == SearchRecord::finishStep) {
            e = Event{Event::finish, from, from, tree, depth - 1, ++clock};
            path.pop_back();
          } else if (to < 0) {
            entering = SearchRecord::treeStep(to);  // its own inverse
            e = Event{Event::edge, from, entering, tree, depth, clock};
          } else {
            e = Event{Event::edge, from, to, classOfPassed(from, to), depth, clock};
          }
        }
        visit(e);
      }
    }
  }

  // How many back edges are named, each with the cycle it closes, before "and N more".
  static constexpr long long namedBackEdges = 10;

  // The first back edges the search met, in its order, and how many it met in all; none: no
  // cycle.
  struct BackEdges {
    std::vector<std::pair<int, int>> named;
    long long count = 0;
  };

  BackEdges backEdges() const {
    BackEdges found;
    replay([&found](const Event& e) {
      if (e.kind == Event::edge && e.edgeClass == back && found.count++ < namedBackEdges) {
        found.named.emplace_back(e.from, e.to);
      }
    });
    return found;
  }

  // The cycle that a back edge closes, from its end down the path to its start and back:
  // "1 -> 2 -> 3 -> 1", or "2 -> 2, a loop".
  std::string cycleName(std::pair<int, int> backEdge) const {
    return cycleText(backEdge) + (backEdge.first == backEdge.second ? ", a loop" : "");
  }

  // The cycle that a back edge closes, as above without a word on loops.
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
    out << "The search, step by step (d: discovery time, when a vertex is entered; f: finish "
           "time, when it is finished; one clock for both):\n";
    long long counts[4] = {0, 0, 0, 0};
    BackEdges found;
    bool firstRoot = true;
    replay([&](const Event& e) {
      if (e.kind == Event::enter && e.depth == 0 && !firstRoot) {
        out << '\n';  // a new search from the next root
      }
      firstRoot = false;
      char* p = out.room(maxLine);
      // All the blanks an indent can have, then as far as this one goes.
      std::memcpy(p, blanks, sizeof blanks - 1);
      p += 2 * std::min(e.depth, maxIndent);
      if (e.kind == Event::enter) {
        p = TextOut::number(
            TextOut::copy(TextOut::number(TextOut::copy(p, "enter "), e.from), " d="), e.time);
      } else if (e.kind == Event::finish) {
        p = TextOut::number(
            TextOut::copy(TextOut::number(TextOut::copy(p, "finish "), e.from), " f="), e.time);
      } else {
        p = TextOut::copy(TextOut::number(TextOut::copy(TextOut::number(p, e.from), " -> "), e.to),
                          " ");
        // Every name fits eight bytes; the length says how many count.
        static const char names8[4][9] = {"tree    ", "back    ", "forward ", "cross   "};
        static const unsigned char lengths[4] = {4, 4, 7, 5};
        std::memcpy(p, names8[e.edgeClass], 8);
        p += lengths[e.edgeClass];
        ++counts[e.edgeClass];
        if (e.edgeClass == back) {
          p = TextOut::copy(TextOut::number(TextOut::copy(p, ": "), e.to),
                            " is on the path, entered and not finished");
          if (found.count++ < namedBackEdges) {
            found.named.emplace_back(e.from, e.to);
          }
        } else if (e.edgeClass == forward) {
          p = TextOut::number(TextOut::copy(TextOut::number(TextOut::copy(p, ": "), e.to),
                                            " is finished, entered after "),
                              e.from);
        } else if (e.edgeClass == cross) {
          p = TextOut::number(TextOut::copy(TextOut::number(TextOut::copy(p, ": "), e.to),
                                            " is finished, entered before "),
                              e.from);
        }
      }
      *p++ = '\n';
      out.done(p);
    });
    out << "\nEdges: " << counts[tree] << " tree, " << counts[back] << " back, " << counts[forward]
        << " forward, " << counts[cross] << " cross.\n";
    writeSummary(out, found);
  }

  // After the walk: whether there is a cycle, and each one that a named back edge closes.
  void writeSummary(TextOut& out, const BackEdges& found) const {
    if (found.count == 0) {
      out << "No back edge: the graph has no cycle, and the printed order is topological, every "
             "edge pointing forward.\n";
      return;
    }
    out << (found.count == 1 ? "Back edge: " : "Back edges: ");
    for (std::size_t i = 0; i < found.named.size(); ++i) {
      out << (i == 0 ? "" : ", ") << found.named[i].first << " -> " << found.named[i].second;
    }
    long long more = found.count - static_cast<long long>(found.named.size());
    if (more > 0) {
      out << " and " << more << " more";
    }
    out << ".\n";
    for (const std::pair<int, int>& backEdge : found.named) {
      out << "Cycle: " << cycleName(backEdge) << '\n';
    }
    if (more > 0) {
      out << "And " << more << (more == 1 ? " more cycle" : " more cycles")
          << ", one closed by each back edge not named.\n";
    }
    out << "So no order of this graph can be topological: in the printed one the back "
        << (found.count == 1 ? "edge points" : "edges point") << " backwards.\n";
  }

 private:
  // Beyond this depth lines stay where they are, so that a deep search doesn't spend its
  // output on blanks.
  static constexpr int maxIndent = 16;
  // How many steps ahead the record of an entry's vertex is asked for. The entries of a large
  // graph point all over the record, and most of the story's time went into waiting for them.
  static constexpr std::size_t prefetchDistance = 64;

  void prefetch(std::size_t step) const {
#if defined(__GNUC__)
    if (step < record.steps.size() && record.steps[step] >= 0) {
      __builtin_prefetch(&record.vertex[record.steps[step]]);
    }
#else
    (void)step;
#endif
  }
  // The longest line of the walk: the indent, three ids and the longest words.
  static constexpr std::size_t maxLine = 2 * maxIndent + 3 * 11 + 64;
  static constexpr char blanks[2 * maxIndent + 1] = "                                ";

  const SearchRecord& record;
};

#endif  // TOPOSORT_EXPLAIN_H
