#ifndef TOPOSORT_BENCH_SHAPES_H
#define TOPOSORT_BENCH_SHAPES_H

// The graph shapes of the benchmarks, as pairs in the order they are added.
#include <algorithm>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace shapes {

using Pairs = std::vector<std::pair<int, int>>;

struct Shape {
  std::string name;
  int vertices;
  Pairs pairs;
};

inline Shape chain(int n) {
  Shape s{"chain", n, {}};
  s.pairs.reserve(n > 0 ? n - 1 : 0);
  for (int v = 0; v + 1 < n; ++v) {
    s.pairs.emplace_back(v, v + 1);
  }
  return s;
}

// Random acyclic: every pair runs from a lower to a higher place of a hidden random ranking.
inline Shape randomDag(int n, std::int64_t m, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<int> byRank(n);
  for (int v = 0; v < n; ++v) {
    byRank[v] = v;
  }
  std::shuffle(byRank.begin(), byRank.end(), random);
  Shape s{"random_dag", n, {}};
  s.pairs.reserve(m);
  std::uniform_int_distribution<int> pick(0, n - 1);
  while (static_cast<std::int64_t>(s.pairs.size()) < m) {
    int a = pick(random), b = pick(random);
    if (a == b) {
      continue;
    }
    if (a > b) {
      std::swap(a, b);
    }
    s.pairs.emplace_back(byRank[a], byRank[b]);
  }
  return s;
}

// The same pairs grouped by source, each source's pairs in their original order.
inline Shape grouped(Shape s) {
  std::stable_sort(s.pairs.begin(), s.pairs.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  s.name += "_grouped";
  return s;
}

// Uniformly random pairs: cycles, self-loops and repeats.
inline Shape randomCyclic(int n, std::int64_t m, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pick(0, n - 1);
  Shape s{"random_cyclic", n, {}};
  s.pairs.reserve(m);
  for (std::int64_t i = 0; i < m; ++i) {
    int a = pick(random);
    s.pairs.emplace_back(a, pick(random));
  }
  return s;
}

// The four shapes of the report, scaled down by `scale` (1 gives the full sizes).
inline Shape byName(const std::string& name, double scale) {
  auto sized = [scale](double full) { return std::max(2, static_cast<int>(full * scale)); };
  if (name == "chain") return chain(sized(10e6));
  if (name == "random_dag") return randomDag(sized(1e6), sized(5e6), 1);
  if (name == "random_dag_grouped") return grouped(randomDag(sized(1e6), sized(5e6), 1));
  if (name == "random_cyclic") return randomCyclic(sized(1e5), sized(1e6), 2);
  throw std::invalid_argument("unknown shape " + name);
}

inline const char* const names[] = {"chain", "random_dag", "random_dag_grouped", "random_cyclic"};

}  // namespace shapes

#endif  // TOPOSORT_BENCH_SHAPES_H
