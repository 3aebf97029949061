// Boost.Graph as an independent oracle: on seeded random graphs our order must equal the reverse
// of the finish order of boost::depth_first_search on the same pairs in the same order, and the
// walk that --explain tells must be the sequence of events that Boost's visitor reports, which
// --check-walk takes as right and, with one step changed, as wrong at exactly that step.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <chrono>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cycle_check.h"
#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "test_support.h"
#include "walk_check.h"

namespace {

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
using Pairs = std::vector<std::pair<int, int>>;

struct FinishRecorder : boost::default_dfs_visitor {
  std::vector<int>* finished;
  explicit FinishRecorder(std::vector<int>* f) : finished(f) {}
  void finish_vertex(BoostGraph::vertex_descriptor v, const BoostGraph&) const {
    finished->push_back(static_cast<int>(v));
  }
};

std::vector<int> boostOrder(int n, const Pairs& pairs) {
  BoostGraph bg(n);
  for (const auto& p : pairs) {
    boost::add_edge(p.first, p.second, bg);
  }
  std::vector<int> finished;
  boost::depth_first_search(bg, boost::visitor(FinishRecorder(&finished)));
  return std::vector<int>(finished.rbegin(), finished.rend());
}

using BoostOracleTest = CapturedOutput;

TEST_F(BoostOracleTest, SameOrderOnRandomGraphsWithCyclesLoopsAndRepeats) {
  std::mt19937 random(1234567);
  for (int round = 0; round < 3000; ++round) {
    int n = 1 + static_cast<int>(random() % 80);
    // From sparse (many vertices without edges) to dense with many repeated pairs.
    int count = static_cast<int>(random() % (4 * n + 1));
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
      int a = static_cast<int>(random() % n);
      int b = random() % 8 == 0 ? a : static_cast<int>(random() % n);
      pairs.emplace_back(a, b);
      if (random() % 10 == 0) {
        pairs.emplace_back(a, b);
      }
    }
    ASSERT_EQ(orderOf(n, pairs), boostOrder(n, pairs)) << "round " << round;
    take();
  }
}

TEST_F(BoostOracleTest, AcyclicGraphsGetATopologicalOrder) {
  std::mt19937 random(7654321);
  for (int round = 0; round < 2000; ++round) {
    int n = 1 + static_cast<int>(random() % 80);
    // A hidden ranking of the vertices; every pair runs from a lower to a higher rank.
    std::vector<int> rank(n);
    for (int v = 0; v < n; ++v) {
      rank[v] = v;
    }
    std::shuffle(rank.begin(), rank.end(), random);
    int count = static_cast<int>(random() % (3 * n + 1));
    Pairs pairs;
    for (int i = 0; i < count; ++i) {
      int a = static_cast<int>(random() % n);
      int b = static_cast<int>(random() % n);
      if (rank[a] == rank[b]) {
        continue;
      }
      if (rank[a] > rank[b]) {
        std::swap(a, b);
      }
      pairs.emplace_back(a, b);
    }
    std::vector<int> order = orderOf(n, pairs);
    ASSERT_EQ(order, boostOrder(n, pairs)) << "round " << round;
    std::vector<int> position(n, -1);
    for (int i = 0; i < static_cast<int>(order.size()); ++i) {
      position[order[i]] = i;
    }
    for (const auto& p : pairs) {
      ASSERT_LT(position[p.first], position[p.second]) << "round " << round;
    }
    take();
  }
}

// Boost's events as lines of the walk: discover and finish with the times of one clock that
// ticks at both, tree and back edges as Boost names them, forward and cross told apart by the
// discovery times (a forward edge's end was discovered after its start).
struct WalkRecorder : boost::default_dfs_visitor {
  std::vector<std::string>* lines;
  std::vector<int>* discovered;
  int* clock;
  WalkRecorder(std::vector<std::string>* l, std::vector<int>* d, int* c)
      : lines(l), discovered(d), clock(c) {}
  template <class Edge>
  void edge(Edge e, const BoostGraph& g, const char* kind) const {
    lines->push_back(std::to_string(boost::source(e, g)) + " -> " +
                     std::to_string(boost::target(e, g)) + " " + kind);
  }
  void discover_vertex(BoostGraph::vertex_descriptor v, const BoostGraph&) const {
    (*discovered)[v] = ++*clock;
    lines->push_back("enter " + std::to_string(v) + " d=" + std::to_string(*clock));
  }
  void finish_vertex(BoostGraph::vertex_descriptor v, const BoostGraph&) const {
    lines->push_back("finish " + std::to_string(v) + " f=" + std::to_string(++*clock));
  }
  void tree_edge(BoostGraph::edge_descriptor e, const BoostGraph& g) const { edge(e, g, "tree"); }
  void back_edge(BoostGraph::edge_descriptor e, const BoostGraph& g) const { edge(e, g, "back"); }
  void forward_or_cross_edge(BoostGraph::edge_descriptor e, const BoostGraph& g) const {
    bool forward = (*discovered)[boost::target(e, g)] > (*discovered)[boost::source(e, g)];
    edge(e, g, forward ? "forward" : "cross");
  }
};

TEST_F(BoostOracleTest, WalkIsTheEventsOfBoostsSearch) {
  std::mt19937 random(24680);
  // Many small graphs, then a large one, whose ids and times run to six and seven digits.
  for (int round = 0; round < 2001; ++round) {
    int n = round < 2000 ? 1 + static_cast<int>(random() % 40) : 600000;
    int count = round < 2000 ? static_cast<int>(random() % (3 * n + 1)) : 2 * n;
    Graph g(n, true);
    for (int i = 0; i < count; ++i) {
      int a = static_cast<int>(random() % n);
      g.addEdge(a, random() % 8 == 0 ? a : static_cast<int>(random() % n));
    }
    // Boost gets the lists as stored, duplicates already left out.
    BoostGraph bg(n);
    for (int u = 0; u < n; ++u) {
      for (const Node* e = g.getAdjVertices(u); e != nullptr; e = e->next) {
        boost::add_edge(u, e->id, bg);
      }
    }
    std::vector<std::string> expected;
    std::vector<int> discovered(n, 0);
    int clock = 0;
    boost::depth_first_search(bg, boost::visitor(WalkRecorder(&expected, &discovered, &clock)));

    SearchRecord record(n, g.edgeCount());
    DepthFirstOrder recorded(&g, &record);
    DepthFirstOrder plain(&g);
    ASSERT_EQ(orderOf(recorded), orderOf(plain)) << "recording changed the order, round " << round;

    // The walk as written, each line without its indent and its words after the class; the
    // heading, the blank lines between roots and the summary are not steps.
    std::stringbuf written;
    {
      TextOut out(&written);
      Explain(record).write(out);
    }
    std::istringstream text(written.str());
    std::vector<std::string> steps;
    for (std::string line; std::getline(text, line) && line.rfind("Edges: ", 0) != 0;) {
      std::size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos || line.rfind("The search", 0) == 0) {
        continue;
      }
      steps.push_back(line.substr(start, line.find(':') - start));
    }
    ASSERT_EQ(steps, expected) << "round " << round;
  }
}

// The lists of `g` as Boost's graph, duplicates already left out, and the walk of Boost's search
// of it as lines of --explain.
std::vector<std::string> boostWalk(Graph& g) {
  int n = g.vertexCount();
  BoostGraph bg(n);
  for (int u = 0; u < n; ++u) {
    for (const Node* e = g.getAdjVertices(u); e != nullptr; e = e->next) {
      boost::add_edge(u, e->id, bg);
    }
  }
  std::vector<std::string> lines;
  std::vector<int> discovered(n, 0);
  int clock = 0;
  boost::depth_first_search(bg, boost::visitor(WalkRecorder(&lines, &discovered, &clock)));
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// The verdict of --check-walk on `text` and its status.
std::pair<std::string, int> walkVerdict(Graph& g, const SearchRecord& record,
                                        const std::string& text) {
  LearnerWalk walk;
  if (!walk.parse(text, "walk")) {
    return {"refused: " + walk.error, -1};
  }
  Explain story(record);
  std::stringbuf written;
  int status;
  {
    TextOut out(&written);
    status = WalkCheck(&g, story, record, walk).write(out);
  }
  return {written.str(), status};
}

// One step of a walk changed so that it is no longer the search's: another vertex, another
// time or class, the step left out, or a step added after the end. Returns the step,
// counted from 1, where the walk now first differs.
// `kind` tells which: 0 to 3 in the order above.
std::size_t changeOneStep(std::vector<std::string>& lines, int n, std::mt19937& random, int& kind) {
  std::size_t i = random() % lines.size();
  std::istringstream words(lines[i]);
  std::string first, second, third, fourth;
  words >> first >> second >> third >> fourth;
  kind = static_cast<int>(random() % 4);
  switch (kind) {
    case 0:
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
      return i + 1;
    case 1:
      lines.push_back("finish " + std::to_string(random() % (n + 1)) +
                      " f=" + std::to_string(2 * n + 1));
      return lines.size();
    case 2:
      if (first == "enter" || first == "finish") {
        // The time one off, either way.
        long time = std::stol(third.substr(2)) + (random() % 2 == 0 ? 1 : -1);
        lines[i] = first + " " + second + " " + third.substr(0, 2) + std::to_string(time);
      } else {
        static const char* const classes[] = {"tree", "back", "forward", "cross"};
        std::string other = fourth;
        while (other == fourth) {
          other = classes[random() % 4];
        }
        lines[i] = first + " -> " + third + " " + other;
      }
      return i + 1;
    default: {
      // Another vertex where the step has one: entered, finished, or either end of an edge.
      bool timed = first == "enter" || first == "finish";
      bool start = !timed && random() % 2 == 0;
      int v = std::stoi(timed ? second : start ? first : third);
      int w = static_cast<int>(random() % (n + 1));
      if (w == v) {
        w = (w + 1) % (n + 1);
      }
      if (timed) {
        lines[i] = first + " " + std::to_string(w) + " " + third;
      } else if (start) {
        lines[i] = std::to_string(w) + " -> " + third + " " + fourth;
      } else {
        lines[i] = first + " -> " + std::to_string(w) + " " + fourth;
      }
      return i + 1;
    }
  }
}

TEST_F(BoostOracleTest, CheckWalkExplainAndBoostWalksPassAndOneChangedStepFailsThere) {
  std::mt19937 random(97531);
  long long steps = 0, changes[4] = {0, 0, 0, 0};
  auto start = std::chrono::steady_clock::now();
  const int rounds = 3000;
  for (int round = 0; round < rounds; ++round) {
    int n = 1 + static_cast<int>(random() % 30);
    int count = static_cast<int>(random() % (3 * n + 1));
    Graph g(n, true);
    for (int i = 0; i < count; ++i) {
      int a = static_cast<int>(random() % n);
      g.addEdge(a, random() % 8 == 0 ? a : static_cast<int>(random() % n));
    }
    std::vector<std::string> boost = boostWalk(g);
    SearchRecord record(n, g.edgeCount());
    DepthFirstOrder dfo(&g, &record);
    std::stringbuf explained;
    {
      TextOut out(&explained);
      Explain(record).write(out);
    }
    auto hasEdges = [](const std::vector<std::string>& lines) {
      return std::any_of(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find(" -> ") != std::string::npos; });
    };
    // Without edges a walk is its enters and finishes, and is called so.
    std::string right = "Walk check: right: all " + std::to_string(boost.size()) +
                        (hasEdges(boost) ? " steps" : " enters and finishes");
    std::pair<std::string, int> verdict = walkVerdict(g, record, explained.str());
    ASSERT_EQ(verdict.second, 0) << "round " << round << ", --explain's own walk:\n"
                                 << verdict.first;
    ASSERT_EQ(verdict.first.rfind(right, 0), 0u) << verdict.first;
    verdict = walkVerdict(g, record, joined(boost));
    ASSERT_EQ(verdict.second, 0) << "round " << round << ", Boost's walk:\n" << verdict.first;

    std::vector<std::string> changed = boost;
    int kind;
    std::size_t at = changeOneStep(changed, n, random, kind);
    steps += static_cast<long long>(boost.size());
    ++changes[kind];
    verdict = walkVerdict(g, record, joined(changed));
    if (hasEdges(boost) && !hasEdges(changed)) {
      // The one edge left out: what is left is a walk of enters and finishes, all right.
      ASSERT_EQ(verdict.second, 0) << "round " << round << ":\n" << verdict.first;
      continue;
    }
    std::string wrong = "Walk check: wrong at step " + std::to_string(at);
    ASSERT_EQ(verdict.second, WalkCheck::wrongStatus)
        << "round " << round << ", step " << at << " changed, was "
        << (at <= boost.size() ? boost[at - 1] : "") << ":\n"
        << joined(changed) << verdict.first;
    ASSERT_EQ(verdict.first.rfind(wrong, 0), 0u)
        << "round " << round << ", expected step " << at << ":\n"
        << joined(changed) << verdict.first;
    ASSERT_TRUE(verdict.first[wrong.size()] == '.' || verdict.first[wrong.size()] == ';');
  }
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cerr << rounds << " graphs, " << steps << " steps: each walk right as --explain wrote it "
            << "and as Boost's visitor gave it; changed ones wrong at the changed step (vertex "
            << changes[3] << ", time or class " << changes[2] << ", left out " << changes[0]
            << ", added " << changes[1] << "), in " << took.count() << " s\n";
}

// The verdict of --check-cycle on the ids `cycle` and its status.
std::pair<std::string, int> cycleVerdict(Graph& g, const std::vector<int>& cycle) {
  std::vector<Options::AnswerId> ids;
  for (int v : cycle) {
    ids.push_back(Options::AnswerId{std::to_string(v), v});
  }
  std::stringbuf written;
  int status;
  {
    TextOut out(&written);
    status = CycleCheck(&g, false).write(out, ids);
  }
  return {written.str(), status};
}

TEST_F(BoostOracleTest, CheckCycleARandomCyclePassesAndWithOneVertexChangedFails) {
  std::mt19937 random(86420);
  int cycles = 0, stillCycles = 0;
  auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 3000; ++round) {
    int n = 2 + static_cast<int>(random() % 30);
    int count = n + static_cast<int>(random() % (3 * n));
    Graph g(n, true);
    BoostGraph bg(n);
    for (int i = 0; i < count; ++i) {
      int a = static_cast<int>(random() % n);
      int b = static_cast<int>(random() % n);
      g.addEdge(a, b);
      boost::add_edge(a, b, bg);
    }
    // A random walk along Boost's edges until it comes back to a vertex: from there on it is a
    // cycle.
    std::vector<int> walk{static_cast<int>(random() % n)};
    std::vector<int> seenAt(n, -1);
    seenAt[walk[0]] = 0;
    std::vector<int> cycle;
    while (cycle.empty()) {
      auto out = boost::out_edges(walk.back(), bg);
      if (out.first == out.second) {
        break;  // a dead end: no cycle this round
      }
      auto e = out.first;
      std::advance(e, random() % std::distance(out.first, out.second));
      int next = static_cast<int>(boost::target(*e, bg));
      if (seenAt[next] >= 0) {
        cycle.assign(walk.begin() + seenAt[next], walk.end());
      } else {
        seenAt[next] = static_cast<int>(walk.size());
        walk.push_back(next);
      }
    }
    if (cycle.empty()) {
      continue;
    }
    ++cycles;
    std::pair<std::string, int> verdict = cycleVerdict(g, cycle);
    ASSERT_EQ(verdict.second, 0) << "round " << round << ": " << verdict.first;
    // Closed by repeating the first vertex, the same.
    std::vector<int> closed = cycle;
    closed.push_back(cycle[0]);
    ASSERT_EQ(cycleVerdict(g, closed), verdict) << "round " << round;

    // One vertex changed: the first step that Boost has no edge for, or the vertex that comes
    // twice, whichever comes first, is the reason.
    std::vector<int> changed = cycle;
    std::size_t at = random() % cycle.size();
    changed[at] = static_cast<int>((changed[at] + 1 + random() % (n - 1)) % n);
    if (changed.size() > 1 && changed.front() == changed.back()) {
      changed.pop_back();  // now closed by repeating its first vertex, which is no repeat
    }
    std::string expected;
    std::vector<char> seen(n, 0);
    for (std::size_t i = 0; i < changed.size() && expected.empty(); ++i) {
      int u = changed[i];
      int v = changed[(i + 1) % changed.size()];
      if (seen[u]) {
        expected = std::to_string(u) + " comes twice";
      } else if (!boost::edge(u, v, bg).second) {
        expected = "step " + std::to_string(i + 1) + ", " + std::to_string(u) + " -> " +
                   std::to_string(v) + ", is not an edge";
      }
      seen[u] = 1;
    }
    verdict = cycleVerdict(g, changed);
    if (expected.empty()) {
      ++stillCycles;
      ASSERT_EQ(verdict.second, 0) << "round " << round << ": " << verdict.first;
    } else {
      ASSERT_EQ(verdict.second, CycleCheck::wrongStatus) << "round " << round;
      ASSERT_EQ(verdict.first.rfind("Cycle check: wrong: " + expected, 0), 0u)
          << "round " << round << ": " << verdict.first;
    }
  }
  EXPECT_GT(cycles, 1000);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::cerr << "3000 graphs, " << cycles << " random cycles right, closed or not; with one vertex "
            << "changed " << cycles - stillCycles << " wrong at the expected step and "
            << stillCycles << " still a cycle, as Boost's edges say, in " << took.count() << " s\n";
}

}  // namespace
