/*
 * Compares what a learner wrote about a depth-first search with the recorded run of that search,
 * and words the result with its reason. write() takes one of two paths. A walk is matched step by
 * step against the events that Explain replays, and its verdict is about the first difference
 * alone. A table may list its entries in any order: each line is looked up by itself in the
 * recorded times and classes, and then the graph's lists are gone through for what was not
 * mentioned. Vertex ids index the record directly, so the graph, the story and the record must
 * belong to the same search.
 */
#ifndef TOPOSORT_WALK_CHECK_H
#define TOPOSORT_WALK_CHECK_H

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "learner_walk.h"
#include "quoted.h"
#include "text_out.h"

// The verdict on a learner's walk or table, against the search the program ran, in textbook
// terms: for a walk the first step that differs, what the search does there and why, from the
// times and the lists; for a table every entry that differs, and what was not given.
class WalkCheck {
 public:
  static constexpr int wrongStatus = 3;

  // Keeps only the pointer and the references, so all four arguments must outlive this object.
  WalkCheck(Graph* _g, const Explain& _story, const SearchRecord& _record, const LearnerWalk& _walk)
      : g(_g), story(_story), record(_record), walk(_walk) {}

  // Writes the verdict; returns 0 when all given is right, wrongStatus otherwise.
  int write(TextOut& out) const { return walk.isWalk ? writeWalk(out) : writeTable(out); }

 private:
  using Event = Explain::Event;
  using Line = LearnerWalk::Line;
  // Wrong table entries and not-given vertices or edges named before "and N more".
  static constexpr long long shown = 10;

  Graph* g;
  const Explain& story;
  const SearchRecord& record;
  const LearnerWalk& walk;

  static std::string str(long long v) { return std::to_string(v); }

  // `one` for a count of 1, `many` otherwise.
  static const char* plural(long long count, const char* one, const char* many) {
    return count == 1 ? one : many;
  }

  // A step of the search as a walk writes it: "enter 3 d=6", "finish 3 f=7".
  static std::string tick(const Event& e) {
    // Meant for enters and finishes only: an edge event would be worded as a finish. writeWalk()
    // keeps to this by storing no edge event in lastTick.
    return e.kind == Event::enter ? "enter " + str(e.from) + " d=" + str(e.time)
                                  : "finish " + str(e.from) + " f=" + str(e.time);
  }

  // After "wrong at step N": which steps before it are right.
  static std::string rightBefore(long long k) {
    // `k` counts the right steps, so the step that is wrong is k + 1: with k = 2 the heading reads
    // "wrong at step 3; steps 1 and 2 are right." Each case also ends the line.
    if (k == 0) {
      return ".\n";
    }
    if (k == 1) {
      return "; step 1 is right.\n";
    }
    if (k == 2) {
      return "; steps 1 and 2 are right.\n";
    }
    return "; steps 1 to " + str(k) + " are right.\n";
  }

  // Takes the id as wide as the learner's line holds it, so that an id too large for an int is
  // turned down here, before the callers narrow it.
  bool isVertex(long long v) const { return v >= 0 && v < g->vertexCount(); }

  // The start is checked first because it is narrowed and used to fetch a list. The end needs no
  // check: it is compared at full width, so an id out of range matches no entry. The list is
  // scanned from its head, which is fine for the one line a walk's verdict is about; writeTable()
  // has a sorted lookup instead.
  bool isEdge(long long u, long long v) const {
    if (!isVertex(u)) {
      return false;
    }
    for (const Node* e = g->getAdjVertices(static_cast<int>(u)); e != nullptr; e = e->next) {
      if (e->id == v) {
        return true;
      }
    }
    return false;
  }

  // The last line of every verdict. It states the order the search follows, because another order
  // of roots or lists can give a different walk that is also a depth-first search.
  std::string compared() const {
    return std::string("Compared with the search the program ran") +
           (walk.isWalk && !walk.edgesGiven
                ? " (its enters and finishes only: your walk gives no edges)"
                : "") +
           ": roots in ascending id order, each list in the order its pairs were typed.\n";
  }

  // "(which holds 2, 3, 5)", the first few entries of the list of `v`.
  std::string listOf(int v) const {
    // The whole list is walked to get its length, but only the first `shown` ids are kept: a list
    // of 12 gives ten ids and " and 2 more)".
    std::vector<int> ids;
    long long count = 0;
    for (const Node* e = g->getAdjVertices(v); e != nullptr; e = e->next, ++count) {
      if (count < shown) {
        ids.push_back(e->id);
      }
    }
    std::string text = "(which holds ";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      text += (i == 0 ? "" : ", ") + str(ids[i]);
    }
    return (count > shown ? text + " and " + str(count - shown) + " more" : text) + ")";
  }

  // The learner's line, as written.
  std::string yours(const Line& l) const { return Quoted::text(walk.textOf(l), 60); }

  // What is plainly wrong with a learner's line whatever the search does, or nothing: its ids
  // named as written. `edge`: whether the graph has the edge of an edge line.
  std::string aside(const Line& l, bool edge) const {
    // The start is tested before the edge, so a line with an unknown start is reported for that
    // and not for a missing edge. An unknown end falls under the missing edge. writeTable() cuts
    // off the leading " (" and the closing ")", so both texts must keep that shape.
    if (!isVertex(l.from)) {
      return " (" + Quoted::text(walk.fromText(l), 60) + " is not a vertex of this graph)";
    }
    if (l.kind == Line::edge && !edge) {
      return " (this graph has no edge " + Quoted::text(walk.fromText(l), 60) + " -> " +
             Quoted::text(walk.toText(l), 60) + ")";
    }
    return "";
  }

  // Reads as a clause, without a capital or a full stop, because writeWalk() puts it in the middle
  // of a sentence and follows it with why().
  static std::string does(const Event& e) {
    if (e.kind == Event::enter) {
      return "the search enters " + str(e.from) + " (d=" + str(e.time) + ")";
    }
    if (e.kind == Event::finish) {
      return "the search finishes " + str(e.from) + " (f=" + str(e.time) + ")";
    }
    return "the search finds " + str(e.from) + " -> " + str(e.to) + " " +
           Explain::name(e.edgeClass);
  }

  // Why the entry `to` of the list of `from` has its class, from the times.
  std::string classReason(int from, int to, Explain::EdgeClass c) const {
    // The times are those of the completed search, so the text for a back edge must not quote the
    // finish of `to`, which comes later than the moment described. For a start entered at d=2, an
    // end with d=3 and f=4 lies below it and is forward; for a start entered at d=5, the same end
    // was finished before and is cross, the default case.
    const SearchRecord::Vertex& u = record.vertex[from];
    const SearchRecord::Vertex& v = record.vertex[to];
    switch (c) {
      case Explain::tree:
        return str(to) + " is not entered yet, so the search goes down to it";
      case Explain::back:
        if (from == to) {
          return "it is a loop, and " + str(to) + " is on the path, entered and not finished";
        }
        return str(to) + " was entered (d=" + str(v.entered) +
               ") and is not finished: it is on the path, so the edge leads back up to it";
      case Explain::forward:
        return str(to) + " was entered (d=" + str(v.entered) + ") after " + str(from) +
               " (d=" + str(u.entered) + ") and is finished (f=" + str(v.finished) +
               "): it lies below " + str(from) + ", reached along another path";
      default:
        return str(to) + " was finished (f=" + str(v.finished) + ") before " + str(from) +
               " was entered (d=" + str(u.entered) + "), so it is neither on the path nor below " +
               str(from);
    }
  }

  // Why the search takes the step `e` where the learner has `mine` (null: nothing).
  std::string why(const Event& e, const Line* mine) const {
    // The cases go from special to general and each relies on those above it having returned. For
    // an edge event `v` is the vertex whose list is being read; a negative parent marks a root.
    int v = e.from;
    int p = record.parent[v];
    if (e.kind == Event::enter && p < 0 && e.time == 1) {
      return "it starts from " + str(v) + ", the lowest id";
    }
    if (e.kind == Event::enter && p < 0) {
      return "every vertex entered so far is finished, and " + str(v) +
             " is the lowest id not entered yet, so the search starts again from it";
    }
    // With edges in the walk, the tree edge is the step just before this enter, so it is reason
    // enough. Without them the learner never wrote that edge, and the next case argues from the
    // parent's list instead.
    if (e.kind == Event::enter && walk.edgesGiven) {
      return "it has just gone down the tree edge " + str(p) + " -> " + str(v);
    }
    if (e.kind == Event::enter) {
      return "the search is at " + str(p) + ", and " + str(v) + " is the first entry of " + str(p) +
             "'s list not entered yet";
    }
    if (e.kind == Event::finish && g->getAdjVertices(v) == nullptr) {
      return str(v) + "'s list is empty";
    }
    // Without edges in the walk the reason speaks of entries already entered, as the learner has
    // no steps that look at them.
    if (e.kind == Event::finish) {
      return "every entry of " + str(v) + "'s list " + listOf(v) +
             (walk.edgesGiven ? " has been looked at" : " is entered already");
    }
    // The learner has the right edge here, so only its class can be wrong, and the place of the
    // entry in the list needs no explaining.
    if (mine != nullptr && mine->kind == Line::edge && mine->from == e.from && mine->to == e.to) {
      return classReason(e.from, e.to, e.edgeClass);
    }
    std::string next = str(e.to) + " is the next entry of " + str(e.from) + "'s list " +
                       listOf(e.from) + ", and " + classReason(e.from, e.to, e.edgeClass);
    // A line that starts from another vertex means the learner lost track of where the search
    // stands, so that is said before the next entry is named.
    if (mine != nullptr && mine->from != e.from) {
      return "the search is at " + str(e.from) + ", the last vertex entered and not finished; " +
             next;
    }
    return next;
  }

  // The kind is compared before the fields, since each kind of line uses its own: a time for an
  // enter or a finish, the end and the class for an edge.
  static bool same(const Line& l, const Event& e) {
    switch (e.kind) {
      case Event::enter:
        return l.kind == Line::enter && l.from == e.from && l.entered == e.time;
      case Event::finish:
        return l.kind == Line::finish && l.from == e.from && l.finished == e.time;
      default:
        return l.kind == Line::edge && l.from == e.from && l.to == e.to &&
               l.edgeClass == e.edgeClass;
    }
  }

  int writeWalk(TextOut& out) const {
    const std::vector<Line>& mine = walk.lines;
    std::size_t k = 0;  // the learner's steps that are the search's
    long long total = 0;
    bool differs = false;
    Event at{};
    Event lastTick{};  // the enter or finish before the step that differs
    long long lastTickStep = 0;
    // The replay runs to its end even after a difference, because the messages need the full
    // number of steps. Edge events are left out before counting when the walk has none, so step
    // numbers match the learner's own lines.
    story.replay([&](const Event& e) {
      if (e.kind == Event::edge && !walk.edgesGiven) {
        return;
      }
      ++total;
      if (differs) {
        return;
      }
      if (k < mine.size() && same(mine[k], e)) {
        ++k;
        // Only enters and finishes move the clock. `k` has already been raised, so the step stored
        // counts from 1, and 0 is left to mean that no tick came before.
        if (e.kind != Event::edge) {
          lastTick = e;
          lastTickStep = static_cast<long long>(k);
        }
        return;
      }
      differs = true;
      at = e;
    });
    long long step = static_cast<long long>(k) + 1;
    // No event differed and no line is left over. Without the second test a walk with extra lines
    // after the search's end would pass.
    if (!differs && k == mine.size()) {
      out << "Walk check: right: all " << total
          << (walk.edgesGiven ? " steps" : " enters and finishes") << " are those of the search.\n"
          << compared();
      return 0;
    }
    out << "Walk check: wrong at step " << step << rightBefore(static_cast<long long>(k));
    // Every event was matched, so `k` is the first line beyond the end of the search and `at` was
    // never set; it must not be used in this branch.
    if (!differs) {
      const Line& l = mine[k];
      out << "Step " << step << " (line " << l.number << "): you have \"" << yours(l) << '"'
          << aside(l, isEdge(l.from, l.to)) << ", but the search has ended after " << total
          << " steps, every vertex entered and finished.\n";
    } else if (k == mine.size()) {
      // With 9 right steps of 12 the walk is 3 steps short. `at` is the first event that found no
      // line.
      long long left = total - static_cast<long long>(k);
      out << "Step " << step << ": your walk ends here, " << left << plural(left, " step", " steps")
          << " short of the search's " << total << "; " << does(at) << ": " << why(at, nullptr)
          << ".\n";
    } else {
      const Line& l = mine[k];
      out << "Step " << step << " (line " << l.number << "): you have \"" << yours(l) << '"'
          << aside(l, isEdge(l.from, l.to)) << "; ";
      // same() has already failed for this pair, so when kind and vertex agree the time is the
      // only thing left that can differ.
      bool sameVertex = (at.kind == Event::enter && l.kind == Line::enter && l.from == at.from) ||
                        (at.kind == Event::finish && l.kind == Line::finish && l.from == at.from);
      if (sameVertex) {
        // The right vertex at the wrong time: the clock is what the learner got wrong.
        std::string last = lastTickStep == 0
                               ? "this is its first tick"
                               : "its last tick, " + str(lastTick.time) + ", was step " +
                                     str(lastTickStep) + ", \"" + tick(lastTick) + "\"";
        out << (at.kind == Event::enter ? "the search enters " : "the search finishes ") << at.from
            << (at.kind == Event::enter ? " at d=" : " at f=") << at.time
            << ": the clock ticks once at every enter and every finish, and " << last << ".\n";
      } else {
        out << does(at) << ": " << why(at, &l) << ".\n";
      }
    }
    out << compared();
    return wrongStatus;
  }

  // "4, 5 and 6"; "23 vertices: 0, 1, ... and 13 more" when there are more than a few.
  static std::string named(const std::vector<std::string>& items, long long count,
                           const char* what) {
    // `items` holds at most the first `shown` texts while `count` is the full number. The final "
    // and " joins the last item only when the list is complete; otherwise the comma stays and "
    // and N more" closes it.
    std::string text = count > shown ? str(count) + " " + what + ": " : "";
    for (std::size_t i = 0; i < items.size(); ++i) {
      text += (i == 0 ? "" : i + 1 == items.size() && count <= shown ? " and " : ", ") + items[i];
    }
    return count > shown ? text + " and " + str(count - shown) + " more" : text;
  }

  // Goes over the learner's lines first and the graph second. `timed` and `classed` carry from one
  // to the other which entries were given, right or wrong, so that a wrong entry is not also
  // reported as not given.
  int writeTable(TextOut& out) const {
    int n = g->vertexCount();
    std::vector<char> timed(static_cast<std::size_t>(n), 0);
    std::vector<std::vector<int>> classed(static_cast<std::size_t>(n));
    std::vector<std::string> wrong;
    long long wrongCount = 0;
    // The ids of a vertex's list, sorted the first time a line names one of its edges: a table
    // may name the edges of a vertex of thousands of them hundreds of thousands of times.
    std::vector<std::vector<int>> sortedList(static_cast<std::size_t>(n));
    std::vector<char> sorted(static_cast<std::size_t>(n), 0);
    // `sorted` is a flag apart from the list, so a vertex with an empty list is not gone through
    // again. The range test comes before the cast, as a wide id such as 4294967299 could otherwise
    // narrow to 3 and match a real entry. `u` must already be known to be a vertex.
    auto hasEdge = [&](int u, long long v) {
      std::vector<int>& ids = sortedList[u];
      if (!sorted[u]) {
        sorted[u] = 1;
        for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
          ids.push_back(e->id);
        }
        std::sort(ids.begin(), ids.end());
      }
      return v >= 0 && v <= std::numeric_limits<int>::max() &&
             std::binary_search(ids.begin(), ids.end(), static_cast<int>(v));
    };
    for (const Line& l : walk.lines) {
      std::string verdict;
      // The order of the tests matters: hasEdge() indexes by the start, so isVertex() has to pass
      // first.
      bool edge = l.kind == Line::edge && isVertex(l.from) && hasEdge(l.from, l.to);
      // aside() has a text for exactly these two cases, so there is always a bracket to strip: the
      // first two characters and the last go, and the rest serves as the verdict.
      if (!isVertex(l.from) || (l.kind == Line::edge && !edge)) {
        verdict = aside(l, edge).substr(2);
        verdict.pop_back();
      } else if (l.kind == Line::times) {
        int v = static_cast<int>(l.from);
        timed[v] = 1;
        const SearchRecord::Vertex& t = record.vertex[v];
        if (l.entered != t.entered || l.finished != t.finished) {
          int p = record.parent[v];
          std::string entered = p < 0 ? "starts from " + str(v) + " at d=" + str(t.entered)
                                      : "enters " + str(v) + " at d=" + str(t.entered) +
                                            ", down the tree edge " + str(p) + " -> " + str(v);
          verdict = "the search " + entered + ", and finishes it at f=" + str(t.finished);
        }
      } else {
        int u = static_cast<int>(l.from);
        int v = static_cast<int>(l.to);
        // An edge named twice is stored twice, which does no harm to the binary search below.
        classed[u].push_back(v);
        Explain::EdgeClass c = story.classOf(u, v);
        if (l.edgeClass != c) {
          verdict = "the search finds " + str(u) + " -> " + str(v) + " " + Explain::name(c) + ": " +
                    classReason(u, v, c);
        }
      }
      // An empty verdict means the entry is right and stops the test before the count is raised.
      // Past `shown` the count still grows but no text is kept: 14 wrong entries give ten lines
      // and "And 4 more entries are wrong."
      if (!verdict.empty() && wrongCount++ < shown) {
        wrong.push_back("Line " + str(l.number) + ": you have \"" + yours(l) + "\"; " + verdict +
                        ".\n");
      }
    }
    long long given = static_cast<long long>(walk.lines.size());
    if (wrongCount == 0 && given == 1) {
      out << "Table check: right: the one entry given is the search's.\n";
    } else if (wrongCount == 0) {
      out << "Table check: right: all " << given << " entries given are the search's.\n";
    } else {
      out << "Table check: wrong: " << wrongCount << " of the " << given
          << plural(given, " entry", " entries") << " given " << plural(wrongCount, "is", "are")
          << " not the search's.\n";
      for (const std::string& line : wrong) {
        out << line;
      }
      long long more = wrongCount - shown;
      if (more > 0) {
        out << "And " << more
            << plural(more, " more entry is wrong.\n", " more entries are wrong.\n");
      }
    }
    std::vector<std::string> untimed, unclassed;
    long long untimedCount = 0, unclassedCount = 0;
    for (int u = 0; u < n; ++u) {
      if (!timed[u] && untimedCount++ < shown) {
        untimed.push_back(str(u));
      }
      // Sorted once per vertex, so each entry of the graph's list costs a binary search and not a
      // scan of everything the learner gave.
      std::vector<int>& mine = classed[u];
      std::sort(mine.begin(), mine.end());
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        if (!std::binary_search(mine.begin(), mine.end(), e->id) && unclassedCount++ < shown) {
          unclassed.push_back(str(u) + " -> " + str(e->id));
        }
      }
    }
    if (untimedCount + unclassedCount > 0) {
      out << "Not given: ";
      if (untimedCount > 0) {
        out << "the times of " << named(untimed, untimedCount, "vertices");
      }
      if (untimedCount > 0 && unclassedCount > 0) {
        out << "; ";
      }
      // With a count of 1 named() returns the bare edge, so the singular wording is chosen here.
      if (unclassedCount == 1) {
        out << "the class of " << named(unclassed, unclassedCount, "edges");
      } else if (unclassedCount > 1) {
        // A few edges are counted here; more than a few, by named() itself.
        out << "the classes of "
            << (unclassedCount <= shown ? str(unclassedCount) + " edges, " : std::string())
            << named(unclassed, unclassedCount, "edges");
      }
      out << ".\n";
    }
    out << compared();
    // What was not given does not count as wrong: an incomplete table whose entries are all right
    // still returns 0.
    return wrongCount == 0 ? 0 : wrongStatus;
  }
};

#endif  // TOPOSORT_WALK_CHECK_H
