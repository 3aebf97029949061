// What the learning mode costs on a large graph: the search with and without its record, and the
// explanation written to a file against the floor of writing the same bytes in 64 KiB blocks.
//
//   explain_bench [VERTICES EDGES [RUNS [FILE]]]    (defaults 1000000 5000000 7 a file in /tmp)
//
// Prints one line per figure: name, median seconds, and the ratios that docs/benchmarks.md
// records. Runs of each pair of measurements are interleaved, so a slow moment of the machine
// falls on both sides alike.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "shapes.h"
#include "text_out.h"
#include "timing.h"

using timing::median;
using timing::timed;

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  long long m = argc > 2 ? std::atoll(argv[2]) : 5000000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::string path = argc > 4 ? argv[4] : "/tmp/toposort-explain-bench.txt";

  shapes::Shape shape = shapes::randomCyclic(n, m, 3);
  Graph g(n, true);
  timing::buildQuietly(g, shape.pairs);
  shapes::Pairs().swap(shape.pairs);
  long long entries = timing::entries(g);

  std::vector<double> plain, recorded;
  SearchRecord record(n, g.edgeCount());
  for (int r = 0; r < runs; ++r) {
    plain.push_back(timed([&] { DepthFirstOrder dfo(&g); }));
    // The record's arrays are made inside the timing: they are part of what recording costs.
    recorded.push_back(timed([&] {
      SearchRecord fresh(n, g.edgeCount());
      DepthFirstOrder dfo(&g, &fresh);
      if (r == 0) {
        record = fresh;
      }
    }));
  }

  auto explain = [&record](TextOut& out) { Explain(record).write(out); };
  std::string bytes = timing::made(explain);
  std::vector<double> explained, floor;
  for (int r = 0; r < runs; ++r) {
    explained.push_back(timed([&] { timing::toFile(path.c_str(), explain); }));
    floor.push_back(timed([&] { timing::writeBlocks(path.c_str(), bytes); }));
  }
  std::remove(path.c_str());

  double searchPlain = median(plain), searchRecorded = median(recorded);
  double explainTime = median(explained), floorTime = median(floor);
  std::printf("graph %d vertices, %lld pairs (%lld entries stored), %d runs each\n", n, m, entries,
              runs);
  std::printf("search_plain %.4f s\nsearch_recorded %.4f s\nrecording_ratio %.3f\n", searchPlain,
              searchRecorded, searchRecorded / searchPlain);
  std::printf("explanation_bytes %zu\nexplanation %.4f s\nfloor_64k_blocks %.4f s\n", bytes.size(),
              explainTime, floorTime);
  std::printf("explanation_ratio %.3f\n", explainTime / floorTime);
  return 0;
}
