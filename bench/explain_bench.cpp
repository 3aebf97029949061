// What the learning mode costs on a large graph: the search with and without its record, and the
// explanation written to a file against the floor of writing the same bytes in 64 KiB blocks.
//
//   explain_bench [VERTICES EDGES [RUNS [FILE]]]    (defaults 1000000 5000000 7 a file in /tmp)
//
// Prints one line per figure: name, median seconds, and the ratios that docs/benchmarks.md
// records. Runs of each pair of measurements are interleaved, so a slow moment of the machine
// falls on both sides alike.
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
#include "explain.h"
#include "graph.h"
#include "ours_side.h"
#include "shapes.h"
#include "text_out.h"

namespace {

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

template <class F>
double timed(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return seconds(std::chrono::steady_clock::now() - start);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The explanation as the program writes it: into a stream buffer on the file.
void explainTo(const char* path, const SearchRecord& record) {
  std::filebuf file;
  if (file.open(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary) ==
      nullptr) {
    std::perror(path);
    std::exit(1);
  }
  TextOut out(&file);
  SearchStory(record).write(out);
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

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  long long m = argc > 2 ? std::atoll(argv[2]) : 5000000;
  int runs = argc > 3 ? std::atoi(argv[3]) : 7;
  std::string path = argc > 4 ? argv[4] : "/tmp/toposort-explain-bench.txt";

  shapes::Shape shape = shapes::randomCyclic(n, m, 3);
  Graph g(n, true);
  {
    // The duplicate messages of repeated pairs are not what is measured here.
    std::ostringstream sink;
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    ours_side::build(g, shape.pairs);
    std::cout.rdbuf(saved);
  }
  shapes::Pairs().swap(shape.pairs);
  long long entries = 0;
  for (int v = 0; v < n; ++v) {
    for (const Node* e = g.getAdjVertices(v); e != nullptr; e = e->next) {
      ++entries;
    }
  }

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

  std::string bytes;
  {
    std::stringbuf made;
    TextOut out(&made);
    SearchStory(record).write(out);
    out.flush();
    bytes = made.str();
  }
  std::vector<double> explained, floor;
  for (int r = 0; r < runs; ++r) {
    explained.push_back(timed([&] { explainTo(path.c_str(), record); }));
    floor.push_back(timed([&] { writeBlocks(path.c_str(), bytes); }));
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
