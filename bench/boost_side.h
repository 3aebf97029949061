#ifndef TOPOSORT_BENCH_BOOST_SIDE_H
#define TOPOSORT_BENCH_BOOST_SIDE_H

// Boost.Graph doing the same work: add_edge for every pair, then depth_first_search with the
// finish order pushed onto a stack.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/depth_first_search.hpp>
#include <stack>

#include "shapes.h"

namespace boost_side {

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

struct FinishToStack : boost::default_dfs_visitor {
  std::stack<int>* finished;
  explicit FinishToStack(std::stack<int>* f) : finished(f) {}
  void finish_vertex(BoostGraph::vertex_descriptor v, const BoostGraph&) const {
    finished->push(static_cast<int>(v));
  }
};

inline void build(BoostGraph& bg, const shapes::Pairs& pairs) {
  for (const auto& p : pairs) {
    boost::add_edge(p.first, p.second, bg);
  }
}

inline std::stack<int> order(const BoostGraph& bg) {
  std::stack<int> finished;
  boost::depth_first_search(bg, boost::visitor(FinishToStack(&finished)));
  return finished;
}

}  // namespace boost_side

#endif  // TOPOSORT_BENCH_BOOST_SIDE_H
