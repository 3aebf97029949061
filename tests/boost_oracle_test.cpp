// Boost.Graph as an independent oracle: on seeded random graphs our order must equal the reverse
// of the finish order of boost::depth_first_search on the same pairs in the same order, and the
// walk that --explain tells must be the sequence of events that Boost's visitor reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "test_support.h"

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
      SearchStory(record).write(out);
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

}  // namespace
