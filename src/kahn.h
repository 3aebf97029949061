#ifndef TOPOSORT_KAHN_H
#define TOPOSORT_KAHN_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "depth_first_order.h"
#include "graph.h"
#include "text_out.h"

// Kahn's algorithm, the other topological sort, on the same stored lists: take a vertex with no
// edge coming in, remove its edges, repeat. The vertices wait in a first-in-first-out queue: at
// the start those of in-degree 0 in ascending id, then each one as its in-degree reaches 0, in
// the order that happens; a stack instead would give another order. What is never taken is left
// over, and holds a cycle.
class KahnOrder {
 public:
  // One step: a vertex taken from the queue, or an entry of its list removed.
  struct Event {
    enum Kind { take, edge } kind;
    int from;  // the vertex taken, or the one whose list holds the entry
    int to;    // the entry's vertex (edges only)
    int left;  // the entry's vertex's in-degree once the entry is removed (edges only)
  };

  // Counts the in-degrees; the algorithm itself runs once, by run(), write() or order().
  // `_record`: the search of the same graph, recorded. Its steps hold every list entry once, so
  // the in-degrees and the way back to a cycle are read off them in one pass in order, where
  // following the lists would wait for memory at nearly every entry.
  KahnOrder(Graph* _g, const SearchRecord& _record) : g(_g), record(_record), ran(false) {
    int n = g->vertexCount();
    inDegree.assign(static_cast<std::size_t>(n), 0);
    int finished = 0;  // a finish step counts here, so that no step needs a test
    for (int step : record.steps) {
      ++*(step >= 0                          ? &inDegree[step]
          : step == SearchRecord::finishStep ? &finished
                                             : &inDegree[SearchRecord::treeStep(step)]);
    }
    // Every vertex joins at most once, so the queue never grows past n: what has left it is
    // Kahn's order, in place. One place more, so that a vertex can be written at the end
    // whether it joins or not, and `tail` alone says which.
    queue.assign(static_cast<std::size_t>(n) + 1, 0);
    for (int v = 0; v < n; ++v) {
      queue[tail] = v;
      tail += inDegree[v] == 0;
    }
    started = tail;
  }

  // Runs the algorithm, calling visit(event) at every step, in order.
  template <class Visit>
  void run(Visit&& visit) {
    advance(0, visit, [] { return false; });
    finish();
  }

  // Kahn's order: every vertex taken, in the order taken; all of them when there is no cycle.
  const std::vector<int>& order() {
    if (!ran) {
      run([](const Event&) {});
    }
    return queue;
  }

  // After the run: one cycle among the vertices left over, in the edges' direction, from its
  // lowest id on and without coming back to it; empty when every vertex was taken. A left-over
  // vertex still has an entry coming in from another left-over one (which is why its in-degree
  // never reached 0), so from the lowest of them the walk steps back, each time to the lowest
  // left-over vertex with an edge into it, and must run into a cycle. Walking forwards along
  // the lists could get stuck at a left-over vertex whose list is empty.
  std::vector<int> cycle() const {
    int n = g->vertexCount();
    std::vector<int> walk;
    int start = 0;
    while (start < n && inDegree[start] == 0) {
      ++start;
    }
    if (start == n) {
      return walk;
    }
    // The lowest left-over vertex with an entry into each left-over vertex, n for none yet;
    // -1 marks a vertex taken, whose entries don't count. Only left-over vertices are walked
    // from, and all their way back leads through left-over ones.
    std::vector<int> back(static_cast<std::size_t>(n));
    for (int v = 0; v < n; ++v) {
      back[v] = inDegree[v] != 0 ? n : -1;
    }
    // The entries in the order the search met them: the record's steps replayed with the path
    // they leave, the roots in ascending id. The path keeps each vertex as ~id when it was
    // taken, so that whether an entry counts is known without a look elsewhere in memory, and
    // each entry touches one place at random, its vertex's in back.
    std::vector<int> path;
    int root = 0;
    for (int step : record.steps) {
      if (path.empty()) {
        while (record.parent[root] != -1) {
          ++root;
        }
        path.push_back(back[root] != -1 ? root : ~root);
        ++root;
      }
      if (step == SearchRecord::finishStep) {
        path.pop_back();
        continue;
      }
      int to = step >= 0 ? step : SearchRecord::treeStep(step);
      // Without a branch: one on the value just read would wait for it at every entry, where
      // a store lets the loop go on to the next entries' reads meanwhile.
      int from = path.back() >= 0 ? path.back() : n;
      int& into = back[to];
      int below = into - from;  // the lower of the two, in arithmetic the compiler keeps
      into = from + (below & -static_cast<int>(below < 0));
      if (step < 0) {
        path.push_back(into != -1 ? to : ~to);
      }
    }
    // Each vertex the walk leaves is marked by the step it took, kept as -2 - id, until it
    // comes to a marked one: there the cycle closes, and it is read off the marks.
    int v = start;
    while (back[v] >= 0) {
      int next = back[v];
      back[v] = -2 - next;
      v = next;
    }
    int u = v;
    do {
      walk.push_back(u);
      u = -2 - back[u];
    } while (u != v);
    std::reverse(walk.begin(), walk.end());
    std::rotate(walk.begin(), std::min_element(walk.begin(), walk.end()), walk.end());
    return walk;
  }

  // The block of --kahn: the in-degrees and the queue at the start, one line per step, Kahn's
  // order, and what is left over with a cycle among it. Runs the algorithm; call it first.
  void write(TextOut& out) {
    int n = g->vertexCount();
    out << "Kahn's algorithm, step by step (in-degree: how many edges come into a vertex; the "
           "queue is first in, first out):\n";
    for (int v = 0; v < n; ++v) {
      char* p = out.room(maxLine);
      p = TextOut::number(
          TextOut::copy(TextOut::number(TextOut::copy(p, "in-degree of "), v), ": "), inDegree[v]);
      *p++ = '\n';
      out.done(p);
    }
    out << "queue at the start: ";
    ids(out, queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(started));
    out << '\n';
    // The algorithm runs a stretch at a time, its steps kept in a small buffer, and then that
    // stretch's lines are made: run alone, the loop asks for the lists and in-degrees of many
    // steps at once, where making each step's line between them would leave it waiting for
    // memory at nearly every entry.
    std::vector<Step> stretch;
    stretch.reserve(stretchSteps + 64);
    // Every line of a vertex's entries starts with the same "  V -> ", made once when it is taken.
    char from[32] = {};
    std::size_t fromLength = 0;
    for (std::size_t head = 0; head < tail;) {
      stretch.clear();
      head = advance(
          head,
          [&stretch](const Event& e) {
            stretch.push_back(e.kind == Event::take ? Step{e.from, -1} : Step{e.to, e.left});
          },
          [&stretch] { return stretch.size() >= stretchSteps; });
      for (const Step& s : stretch) {
        char* p = out.room(maxLine);
        if (s.left < 0) {
          p = TextOut::number(TextOut::copy(p, "take "), s.to);
          fromLength = static_cast<std::size_t>(
              TextOut::copy(TextOut::number(TextOut::copy(from, "  "), s.to), " -> ") - from);
        } else {
          std::memcpy(p, from, sizeof from);
          p += fromLength;
          // The entry's vertex, all its digits made at once in a register and put down twice
          // from there: reading back bytes just written would wait for them.
          int length = 0;
          std::uint64_t id = 0;
          if (s.to < 100000000) {
            id = eightDigits(static_cast<std::uint32_t>(s.to), length);
            std::memcpy(p, &id, 8);
            p += length;
            p = TextOut::copy(p, ": in-degree of ");
            std::memcpy(p, &id, 8);
            p += length;
          } else {
            p = TextOut::number(TextOut::copy(TextOut::number(p, s.to), ": in-degree of "), s.to);
          }
          if (s.left < 9) {
            // Most in-degrees have one digit: " 2 -> 1" in one piece.
            char pair[8] = {' ', static_cast<char>('1' + s.left), ' ', '-', '>',
                            ' ', static_cast<char>('0' + s.left), 0};
            std::memcpy(p, pair, 8);
            p += 7;
          } else {
            p = TextOut::number(
                TextOut::copy(TextOut::number(TextOut::copy(p, " "), s.left + 1), " -> "), s.left);
          }
          if (s.left == 0) {
            p = TextOut::copy(p, ", ");
            if (length != 0) {
              std::memcpy(p, &id, 8);
              p += length;
            } else {
              p = TextOut::number(p, s.to);
            }
            p = TextOut::copy(p, " joins the queue");
          }
        }
        *p++ = '\n';
        out.done(p);
      }
    }
    finish();
    out << "\nKahn's order: ";
    ids(out, queue.begin(), queue.end());
    out << '\n';
    if (queue.size() == static_cast<std::size_t>(n)) {
      out << "Every vertex was taken: the graph has no cycle, and Kahn's order is topological, "
             "every edge pointing forward.\n";
      return;
    }
    out << "Left over, never at in-degree 0: ";
    for (int v = 0; v < n; ++v) {
      if (inDegree[v] != 0) {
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
  // How many vertices ahead a list is asked for.
  static constexpr int prefetchDistance = 16;
  // How many steps write() runs before it makes their lines: their buffer stays in the nearest
  // cache.
  static constexpr std::size_t stretchSteps = 2048;

  // A step as write() keeps it: a vertex taken (`left` -1), or an entry and its vertex's
  // in-degree once it is removed.
  struct Step {
    int to;
    int left;
  };

  // Runs the algorithm from the queue's `head` until the queue is empty or, once a vertex's
  // list is done, enough() says so, calling visit(event) at every step; returns the new head.
  template <class Visit, class Enough>
  std::size_t advance(std::size_t head, Visit&& visit, Enough&& enough) {
    for (; head < tail && !enough(); ++head) {
      // The queue says which lists come next, and they lie all over memory: the list of the
      // vertex some way ahead is asked for, and nearer by the in-degrees its entries will need.
      if (head + 2 * prefetchDistance < tail) {
        prefetchHead(g->headAddress(queue[head + 2 * prefetchDistance]));
      }
      if (head + prefetchDistance < tail) {
        prefetchList(g->getAdjVertices(queue[head + prefetchDistance]));
      }
      if (head + prefetchDistance / 2 < tail) {
        prefetchDegrees(g->getAdjVertices(queue[head + prefetchDistance / 2]));
      }
      int v = queue[head];
      visit(Event{Event::take, v, v, 0});
      for (const Node* e = g->getAdjVertices(v); e != nullptr; e = e->next) {
        // Without a branch on the in-degree just read, which would wait for it at every entry
        // and keep the next entries' reads from starting meanwhile.
        int left = --inDegree[e->id];
        queue[tail] = e->id;
        tail += left == 0;
        visit(Event{Event::edge, v, e->id, left});
      }
    }
    return head;
  }

  // The digits of v below 10^8 as the bytes of a number, first digit first in memory on a
  // little-endian machine, and their count in `length`; eight may be stored, `length` count.
  // Four digits of each half are split at once: /100 in both 32-bit halves, then /10 in all
  // four 16-bit quarters, by multiplying and shifting.
  static std::uint64_t eightDigits(std::uint32_t v, int& length) {
    length = v < 10         ? 1
             : v < 100      ? 2
             : v < 1000     ? 3
             : v < 10000    ? 4
             : v < 100000   ? 5
             : v < 1000000  ? 6
             : v < 10000000 ? 7
                            : 8;
    std::uint64_t x = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
    std::uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
    x = ((x - q * 100) << 16) | q;
    q = ((x * 103) >> 10) & 0x000F000F000F000FULL;
    x = ((x - q * 10) << 8) | q;
    return (x + 0x3030303030303030ULL) >> (8 * (8 - length));
  }

  // Once the queue is empty: it is Kahn's order, to its last vertex.
  void finish() {
    queue.resize(tail);
    ran = true;
  }

  static void prefetchHead(Node* const* head) {
#if defined(__GNUC__)
    __builtin_prefetch(head);
#else
    (void)head;
#endif
  }
  // The first block of a list, and the block after it (a list's first four entries share one).
  static void prefetchList(const Node* e) {
#if defined(__GNUC__)
    if (e != nullptr) {
      __builtin_prefetch(e);
    }
#else
    (void)e;
#endif
  }
  // The in-degrees of a list's first entries, whose block prefetchList asked for earlier, and
  // the list's next block.
  void prefetchDegrees(const Node* e) const {
#if defined(__GNUC__)
    for (int i = 0; i < 4 && e != nullptr; ++i, e = e->next) {
      __builtin_prefetch(&inDegree[e->id]);
    }
    if (e != nullptr) {
      __builtin_prefetch(e);
    }
#else
    (void)e;
#endif
  }

  Graph* g;
  const SearchRecord& record;
  std::vector<int> inDegree;  // at the start, then as the steps remove entries
  std::vector<int> queue;     // every vertex that joined, in order; the front has left
  std::size_t started = 0;    // how many were in the queue at the start
  std::size_t tail = 0;       // how many have joined it: the end of the queue while it runs
  bool ran;

  // Ids in the dialogue's form: each followed by ", ".
  static void ids(TextOut& out, std::vector<int>::const_iterator begin,
                  std::vector<int>::const_iterator end) {
    for (; begin != end; ++begin) {
      char* p = out.room(maxLine);
      out.done(TextOut::copy(TextOut::number(p, *begin), ", "));
    }
  }
};

#endif  // TOPOSORT_KAHN_H
