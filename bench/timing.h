#ifndef TOPOSORT_BENCH_TIMING_H
#define TOPOSORT_BENCH_TIMING_H

// What the benchmarks of the learning mode's blocks share: a timer, the median of runs, a block
// written to a file as the program writes it, the floor of writing the same bytes, and the
// graph of a shape built without its messages.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "graph.h"
#include "ours_side.h"
#include "shapes.h"
#include "text_out.h"

namespace timing {

template <class F>
double timed(F&& f) {
  auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A block as the program writes it: write(out) into a stream buffer on the file at `path`.
template <class Write>
void toFile(const char* path, Write&& write) {
  std::filebuf file;
  if (file.open(path, std::ios_base::out | std::ios_base::trunc | std::ios_base::binary) ==
      nullptr) {
    std::perror(path);
    std::exit(1);
  }
  {
    TextOut out(&file);
    write(out);
    if (!out.flush()) {
      std::perror(path);
      std::exit(1);
    }
  }
  if (file.close() == nullptr) {
    std::perror(path);
    std::exit(1);
  }
}

// The bytes of a block, made in memory: what the floor writes.
template <class Write>
std::string made(Write&& write) {
  std::stringbuf bytes;
  {
    TextOut out(&bytes);
    write(out);
    out.flush();
  }
  return bytes.str();
}

// The floor: the same bytes, already made, written in 64 KiB blocks with write(2).
inline void writeBlocks(const char* path, const std::string& bytes) {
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

// The pairs added to `g`; the duplicate messages of repeated pairs are not what is measured.
inline void buildQuietly(Graph& g, const shapes::Pairs& pairs) {
  std::ostringstream sink;
  std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
  ours_side::build(g, pairs);
  std::cout.rdbuf(saved);
}

// How many entries the lists hold: the pairs less the repeated ones.
inline long long entries(const Graph& g) {
  long long count = 0;
  for (int v = 0; v < g.vertexCount(); ++v) {
    for (const Node* e = g.getAdjVertices(v); e != nullptr; e = e->next) {
      ++count;
    }
  }
  return count;
}

}  // namespace timing

#endif  // TOPOSORT_BENCH_TIMING_H
