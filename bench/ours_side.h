#ifndef TOPOSORT_BENCH_OURS_SIDE_H
#define TOPOSORT_BENCH_OURS_SIDE_H

// Our graph doing the work that boost_side.h has Boost do: addEdge for every pair.
#include "graph.h"
#include "shapes.h"

namespace ours_side {

inline void build(Graph& g, const shapes::Pairs& pairs) {
  for (const auto& p : pairs) {
    g.addEdge(p.first, p.second);
  }
}

}  // namespace ours_side

#endif  // TOPOSORT_BENCH_OURS_SIDE_H
