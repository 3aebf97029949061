// What --kahn costs on a large graph: its block written to a file, from the in-degrees counted
// to the last line, against the floor of writing the same bytes in 64 KiB blocks and against the
// plain search of the same graph, at a quarter, half and the whole of the size asked for, to
// see how the cost grows. Two graphs: a random DAG, where every vertex is taken and the steps are
// most of the block, and random pairs, whose cycles leave most vertices over, so that the
// in-degrees, the vertices left over and the walk back to a cycle are.
//
//   kahn_bench [VERTICES PAIRS [RUNS [FILE]]]    (defaults 1000000 5000000 7 a file in /tmp)
//
// Prints one block per graph: its size, the median seconds of the block, of the floor, of the
// algorithm alone (in-degrees, queue and cycle, writing nothing) and of the plain search; then
// for each kind of graph the ratios that docs/benchmarks.md records, at the whole size: the
// block's to the floor, the block less the algorithm to the floor, the block's to the plain
// search, and the growth of the block and of the search from a quarter of the size to the whole
// (4 is linear). The runs of the four are interleaved, so a slow moment of the machine falls on
// all alike.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "graph.h"
#include "kahn.h"
#include "shapes.h"
#include "text_out.h"
#include "timing.h"

namespace {

using timing::median;
using timing::timed;

struct Figures {
  double block, floor, alone, search;
};

Figures measure(shapes::Shape shape, int runs, const std::string& path) {
  int n = shape.vertices;
  Graph g(n, true);
  timing::buildQuietly(g, shape.pairs);
  std::size_t pairs = shape.pairs.size();
  shapes::Pairs().swap(shape.pairs);
  auto kahnBlock = [&](TextOut& out) { Kahn(&g).write(out); };
  std::string bytes = timing::made(kahnBlock);
  std::size_t taken = Kahn(&g).order().size();
  std::vector<double> written, floor, silent, plain;
  for (int r = 0; r < runs; ++r) {
    written.push_back(timed([&] { timing::toFile(path.c_str(), kahnBlock); }));
    floor.push_back(timed([&] { timing::writeBlocks(path.c_str(), bytes); }));
    // The algorithm alone, as --check runs it, and the cycle the block names.
    silent.push_back(timed([&] {
      Kahn kahn(&g);
      if (kahn.order().size() < static_cast<std::size_t>(n) && kahn.cycle().empty()) {
        std::exit(1);
      }
    }));
    plain.push_back(timed([&] { DepthFirstOrder dfo(&g); }));
  }
  std::remove(path.c_str());
  Figures f{median(written), median(floor), median(silent), median(plain)};
  std::printf("graph %s: %d vertices, %zu pairs (%lld entries stored), %zu taken, %d runs each\n",
              shape.name.c_str(), n, pairs, timing::entries(g), taken, runs);
  std::printf(
      "kahn_bytes %zu\nkahn_block %.4f s\nfloor_64k_blocks %.4f s\nalgorithm_alone %.4f s\n"
      "search_plain %.4f s\n",
      bytes.size(), f.block, f.floor, f.alone, f.search);
  return f;
}

// The graph of one kind at a quarter, half and the whole of its size, and its ratios.
template <class Make>
void grow(const char* name, Make&& make, int n, long long m, int runs, const std::string& path) {
  Figures quarter = measure(make(n / 4, m / 4), runs, path);
  measure(make(n / 2, m / 2), runs, path);
  Figures whole = measure(make(n, m), runs, path);
  std::printf("%s_kahn_ratio %.3f\n", name, whole.block / whole.floor);
  std::printf("%s_writing_ratio %.3f\n", name, (whole.block - whole.alone) / whole.floor);
  std::printf("%s_search_ratio %.3f\n", name, whole.block / whole.search);
  std::printf("%s_growth_ratio %.3f\n", name, whole.block / quarter.block);
  std::printf("%s_search_growth_ratio %.3f\n", name, whole.search / quarter.search);
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  long long m = argc > 2 ? std::atoll(argv[2]) : 5000000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::string path = argc > 4 ? argv[4] : "/tmp/toposort-kahn-bench.txt";
  grow(
      "random_dag", [](int v, long long p) { return shapes::randomDag(v, p, 1); }, n, m, runs,
      path);
  grow(
      "random_cyclic", [](int v, long long p) { return shapes::randomCyclic(v, p, 3); }, n, m, runs,
      path);
  return 0;
}
