// Boost.Graph as an independent oracle: on seeded random graphs our order must equal the reverse
// of the finish order of boost::depth_first_search on the same pairs in the same order.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <random>
#include <utility>
#include <vector>

#include "depth_first_order.h"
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

}  // namespace
