// What --kahn costs on a large graph: its block written to a file, from the in-degrees counted
// to the last line, against the floor of writing the same bytes in 64 KiB blocks. The search's
// record, which the learning mode has made before, is made beforehand here too. Two graphs:
// a random DAG, where every vertex is taken and the steps are most of the block, and random
// pairs, whose cycles leave most vertices over, so that the in-degrees, the vertices left over
// and the walk back to a cycle are.
//
//   kahn_bench [VERTICES PAIRS [RUNS [FILE]]]    (defaults 1000000 5000000 7 a file in /tmp)
//
// Prints one block per graph: its size, the median seconds of the block, of the floor and of the
// algorithm alone (in-degrees, queue and cycle, writing nothing), the block's ratio to the floor
// and that of the block less the algorithm, which docs/benchmarks.md records. The runs of the
// three are interleaved, so a slow moment of the machine falls on all alike.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "graph.h"
#include "kahn.h"
#include "ours_side.h"
#include "shapes.h"
#include "text_out.h"

namespace {

template <class F>
double timed(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The block as the program writes it: into a stream buffer on the file.
void kahnTo(const char* path, Graph& g, const SearchRecord& record) {
  std::filebuf file;
  if (file.open(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary) ==
      nullptr) {
    std::perror(path);
    std::exit(1);
  }
  TextOut out(&file);
  KahnOrder(&g, record).write(out);
  if (!out.flush() || file.close() == nullptr) {
    std::perror(path);
    std::exit(1);
  }
}

// The floor: the same bytes, already made, written in 64 KiB blocks with write(2).
void writeBlocks(const char* path, const std::string& bytes) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path);
    std::exit(1);
  }
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t n = std::min<std::size_t>(1 << 16, bytes.size() - at);
    ssize_t written = ::write(fd, bytes.data() + at, n);
    if (written <= 0) {
      std::perror(path);
      std::exit(1);
    }
    at += static_cast<std::size_t>(written);
  }
  ::close(fd);
}

void measure(shapes::Shape shape, int runs, const std::string& path) {
  int n = shape.vertices;
  Graph g(n, true);
  {
    // The duplicate messages of repeated pairs are not what is measured here.
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    ours_side::build(g, shape.pairs);
    std::cout.rdbuf(saved);
  }
  std::size_t pairs = shape.pairs.size();
  shapes::Pairs().swap(shape.pairs);
  long long entries = 0;
  for (int v = 0; v < n; ++v) {
    for (const Node* e = g.getAdjVertices(v); e != nullptr; e = e->next) {
      ++entries;
    }
  }
  SearchRecord record(n, g.edgeCount());
  DepthFirstOrder search(&g, &record);
  std::string bytes;
  std::size_t taken = 0;
  {
    std::stringbuf made;
    TextOut out(&made);
    KahnOrder kahn(&g, record);
    kahn.write(out);
    taken = kahn.order().size();
    out.flush();
    bytes = made.str();
  }
  std::vector<double> written, floor, silent;
  for (int r = 0; r < runs; ++r) {
    written.push_back(timed([&] { kahnTo(path.c_str(), g, record); }));
    floor.push_back(timed([&] { writeBlocks(path.c_str(), bytes); }));
    // The algorithm alone, as --check runs it, and the cycle the block names.
    silent.push_back(timed([&] {
      KahnOrder kahn(&g, record);
      if (kahn.order().size() < static_cast<std::size_t>(n) && kahn.cycle().empty()) {
        std::exit(1);
      }
    }));
  }
  std::remove(path.c_str());
  double kahnTime = median(written), floorTime = median(floor), silentTime = median(silent);
  std::printf("graph %s: %d vertices, %zu pairs (%lld entries stored), %zu taken, %d runs each\n",
              shape.name.c_str(), n, pairs, entries, taken, runs);
  std::printf(
      "kahn_bytes %zu\nkahn_block %.4f s\nfloor_64k_blocks %.4f s\nalgorithm_alone %.4f s\n",
      bytes.size(), kahnTime, floorTime, silentTime);
  std::printf("%s_kahn_ratio %.3f\n", shape.name.c_str(), kahnTime / floorTime);
  std::printf("%s_writing_ratio %.3f\n", shape.name.c_str(), (kahnTime - silentTime) / floorTime);
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  long long m = argc > 2 ? std::atoll(argv[2]) : 5000000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::string path = argc > 4 ? argv[4] : "/tmp/toposort-kahn-bench.txt";
  measure(shapes::randomDag(n, m, 1), runs, path);
  measure(shapes::randomCyclic(n, m, 3), runs, path);
  return 0;
}
