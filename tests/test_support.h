#ifndef TOPOSORT_TEST_SUPPORT_H
#define TOPOSORT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "depth_first_order.h"
#include "graph.h"

// Collects everything written to std::cout while a test runs.
class CapturedOutput : public ::testing::Test {
 protected:
  void SetUp() override { saved = std::cout.rdbuf(captured.rdbuf()); }
  void TearDown() override { std::cout.rdbuf(saved); }

  // What was written since the last call.
  std::string take() {
    std::string text = captured.str();
    captured.str("");
    return text;
  }

 private:
  std::ostringstream captured;
  std::streambuf* saved = nullptr;
};

// The order from the top of the stack down, drained from a copy as the dialogue does.
inline std::vector<int> orderOf(const DepthFirstOrder& dfo) {
  std::stack<int> copyStack(dfo.reversePostStack);
  std::vector<int> order;
  for (; !copyStack.empty(); copyStack.pop()) {
    order.push_back(copyStack.top());
  }
  return order;
}

// The order of a directed graph of n vertices built from these pairs, in this order.
inline std::vector<int> orderOf(int n, const std::vector<std::pair<int, int>>& pairs) {
  Graph g(n, true);
  for (const auto& p : pairs) {
    g.addEdge(p.first, p.second);
  }
  DepthFirstOrder dfo(&g);
  return orderOf(dfo);
}

#endif  // TOPOSORT_TEST_SUPPORT_H
