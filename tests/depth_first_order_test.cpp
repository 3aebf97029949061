/*
 * Checks the order that DepthFirstOrder computes while it is constructed from a Graph. Small
 * hand-written graphs fix the rules, and random graphs are compared with a plain recursive search
 * kept here as the reference. In both, the order is the reverse of the order in which vertices
 * finish, read from the top of reversePostStack down. The remaining tests cover copying that
 * stack, calling dfs with ids or graphs that don't fit the flags, and a chain of ten million
 * vertices.
 */
#include "depth_first_order.h"

#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <utility>
#include <vector>

#include "graph.h"
#include "test_support.h"

namespace {

using DepthFirstOrderTest = CapturedOutput;

static_assert(!std::is_copy_constructible<DepthFirstOrder>::value &&
                  !std::is_copy_assignable<DepthFirstOrder>::value,
              "DepthFirstOrder must not be copied");

TEST_F(DepthFirstOrderTest, OrderRules) {
  struct Case {
    const char* why;
    int n;
    std::vector<std::pair<int, int>> edges;
    std::vector<int> order;
  };
  // In the case of a vertex reached twice, 0 goes to 1 and on to 3, so 3 and 1 finish first; 2
  // then finds 3 seen and finishes, and 0 is last. Finish order 3, 1, 2, 0 reversed gives 0, 2, 1,
  // 3.
  const Case cases[] = {
      {"a chain comes out in chain order", 4, {{0, 1}, {1, 2}, {2, 3}}, {0, 1, 2, 3}},
      {"roots are tried in ascending id", 3, {{2, 0}, {1, 0}}, {2, 1, 0}},
      {"entries are followed in list order", 3, {{0, 2}, {0, 1}, {1, 2}}, {0, 1, 2}},
      {"without edges the highest id comes first", 3, {}, {2, 1, 0}},
      {"a cycle still gives every vertex once", 2, {{0, 1}, {1, 0}}, {0, 1}},
      {"a self-loop is skipped", 2, {{0, 0}, {0, 1}}, {0, 1}},
      {"a vertex reached twice is entered once", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {0, 2, 1, 3}},
      {"no vertices give an empty order", 0, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orderOf(c.n, c.edges), c.order) << c.why;
  }
  EXPECT_EQ(take(), "");
}

// The search as the recursive description states it, to check the explicit-stack version.
void recursiveDfs(const Graph& g, int vid, std::vector<bool>& seen, std::vector<int>& finished) {
  // Marked before its list is followed, so a self-loop or a cycle such as 0 -> 1 -> 0 ends instead
  // of recursing forever.
  seen[vid] = true;
  for (const Node* tv = g.getAdjVertices(vid); tv != nullptr; tv = tv->next) {
    if (!seen[tv->id]) {
      recursiveDfs(g, tv->id, seen, finished);
    }
  }
  finished.push_back(vid);
}

TEST_F(DepthFirstOrderTest, MatchesTheRecursiveSearchOnRandomGraphs) {
  std::mt19937 random(20261220);
  for (int round = 0; round < 300; ++round) {
    int n = 1 + static_cast<int>(random() % 40);
    int pairs = static_cast<int>(random() % (3 * n));
    Graph g(n, true);
    for (int i = 0; i < pairs; ++i) {
      g.addEdge(static_cast<int>(random() % n), static_cast<int>(random() % n));
    }
    std::vector<bool> seen(n, false);
    std::vector<int> finished;
    // Starting from each unseen id in ascending order matters: another root order gives another,
    // equally valid finish order.
    for (int v = 0; v < n; ++v) {
      if (!seen[v]) {
        recursiveDfs(g, v, seen, finished);
      }
    }
    std::vector<int> expected(finished.rbegin(), finished.rend());
    DepthFirstOrder dfo(&g);
    ASSERT_EQ(orderOf(dfo), expected) << "round " << round;
    for (int v = 0; v < n; ++v) {
      EXPECT_TRUE(dfo.wasVisited[v]);
    }
  }
  take();  // duplicate messages of repeated random pairs
}

TEST_F(DepthFirstOrderTest, DrainingACopyLeavesTheStackAlone) {
  Graph g(3, true);
  g.addEdge(1, 2);
  DepthFirstOrder dfo(&g);
  std::stack<int> first(dfo.reversePostStack);
  while (!first.empty()) {
    first.pop();
  }
  EXPECT_EQ(dfo.reversePostStack.size(), 3u);
  EXPECT_EQ(orderOf(dfo), (std::vector<int>{1, 2, 0}));
}

TEST_F(DepthFirstOrderTest, DfsOutsideTheFlagArrayDoesNothing) {
  Graph g(2, true);
  g.addEdge(0, 1);
  DepthFirstOrder dfo(&g);
  Graph other(5, true);
  other.addEdge(0, 4);
  // The flags cover ids 0 and 1 only: -1 and 2 lie just outside, and the larger graph has an edge
  // to 4.
  dfo.dfs(&g, -1);
  dfo.dfs(&g, 2);
  dfo.dfs(&other, 0);
  EXPECT_EQ(orderOf(dfo), (std::vector<int>{0, 1}));
}

TEST_F(DepthFirstOrderTest, TenMillionChainDoesNotExhaustTheCallStack) {
  const int n = 10000000;
  Graph g(n, true);
  for (int v = 0; v + 1 < n; ++v) {
    g.addEdge(v, v + 1);
  }
  DepthFirstOrder dfo(&g);
  ASSERT_EQ(dfo.reversePostStack.size(), static_cast<size_t>(n));
  std::stack<int> copyStack(dfo.reversePostStack);
  // Vertex 0 finishes last, so it is on top and the ids come off ascending.
  for (int expected = 0; expected < n; ++expected) {
    ASSERT_EQ(copyStack.top(), expected);
    copyStack.pop();
  }
  EXPECT_EQ(take(), "");
}

}  // namespace
