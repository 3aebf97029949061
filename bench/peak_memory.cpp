// Peak memory of one structure on one shape, in a process of its own: builds the graph, computes
// the order, and prints the growth of the peak resident size per list entry.
//   peak_memory ours|boost SHAPE [SCALE]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>

#include "boost_side.h"
#include "depth_first_order.h"
#include "graph.h"
#include "ours_side.h"
#include "shapes.h"

namespace {
long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ours|boost SHAPE [SCALE]\n", argv[0]);
    return 2;
  }
  bool ours = std::strcmp(argv[1], "ours") == 0;
  shapes::Shape s = shapes::byName(argv[2], argc > 3 ? std::atof(argv[3]) : 1.0);
  std::ostringstream discarded;  // duplicate messages of repeated pairs
  std::streambuf* console = std::cout.rdbuf(discarded.rdbuf());
  long before = peakKilobytes();
  std::size_t orderSize = 0;
  if (ours) {
    Graph g(s.vertices, true);
    ours_side::build(g, s.pairs);
    DepthFirstOrder dfo(&g);
    orderSize = dfo.reversePostStack.size();
  } else {
    boost_side::BoostGraph bg(s.vertices);
    boost_side::build(bg, s.pairs);
    orderSize = boost_side::order(bg).size();
  }
  long grown = peakKilobytes() - before;
  std::cout.rdbuf(console);  // the buffer goes before std::cout's last flush
  std::printf("%s %s vertices=%d entries=%zu order=%zu peak_growth_kb=%ld bytes_per_entry=%.1f\n",
              argv[1], s.name.c_str(), s.vertices, s.pairs.size(), orderSize, grown,
              grown * 1024.0 / static_cast<double>(s.pairs.size()));
  return 0;
}
