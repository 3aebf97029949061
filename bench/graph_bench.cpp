// Building the graph and computing its depth-first order, ours against Boost.Graph, on the same
// pairs in the same order. Time is reported per list entry (per pair).
//   graph_bench [--scale=X] [Google Benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <streambuf>
#include <string>

#include "boost_side.h"
#include "depth_first_order.h"
#include "graph.h"
#include "ours_side.h"
#include "shapes.h"

namespace {

// Swallows the graph's duplicate messages, which repeated random pairs bring, while it lives.
class NullBuffer : public std::streambuf {
 public:
  NullBuffer() : saved(std::cout.rdbuf(this)) {}
  ~NullBuffer() override { std::cout.rdbuf(saved); }

 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }

 private:
  std::streambuf* saved;
};

const shapes::Shape& shapeOf(const std::string& name, double scale) {
  static std::map<std::pair<std::string, double>, std::unique_ptr<shapes::Shape>> made;
  auto& s = made[{name, scale}];
  if (!s) {
    s = std::make_unique<shapes::Shape>(shapes::byName(name, scale));
  }
  return *s;
}

void perEntry(benchmark::State& state, const shapes::Shape& s) {
  state.counters["entries"] = static_cast<double>(s.pairs.size());
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(s.pairs.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void buildOurs(benchmark::State& state, const shapes::Shape& s) {
  NullBuffer quiet;
  for (auto _ : state) {
    auto g = std::make_unique<Graph>(s.vertices, true);
    ours_side::build(*g, s.pairs);
    benchmark::DoNotOptimize(g->getAdjVertices(0));
    state.PauseTiming();  // releasing the graph isn't building it
    g.reset();
    state.ResumeTiming();
  }
  perEntry(state, s);
}

void buildBoost(benchmark::State& state, const shapes::Shape& s) {
  for (auto _ : state) {
    auto bg = std::make_unique<boost_side::BoostGraph>(s.vertices);
    boost_side::build(*bg, s.pairs);
    benchmark::DoNotOptimize(bg.get());
    state.PauseTiming();
    bg.reset();
    state.ResumeTiming();
  }
  perEntry(state, s);
}

// Releasing a built graph: ours frees its head array and its chunks of nodes, Boost its vectors.
void teardownOurs(benchmark::State& state, const shapes::Shape& s) {
  NullBuffer quiet;
  for (auto _ : state) {
    state.PauseTiming();
    auto g = std::make_unique<Graph>(s.vertices, true);
    ours_side::build(*g, s.pairs);
    state.ResumeTiming();
    g.reset();
  }
  perEntry(state, s);
}

void teardownBoost(benchmark::State& state, const shapes::Shape& s) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bg = std::make_unique<boost_side::BoostGraph>(s.vertices);
    boost_side::build(*bg, s.pairs);
    state.ResumeTiming();
    bg.reset();
  }
  perEntry(state, s);
}

void orderOurs(benchmark::State& state, const shapes::Shape& s) {
  NullBuffer quiet;
  Graph g(s.vertices, true);
  ours_side::build(g, s.pairs);
  for (auto _ : state) {
    DepthFirstOrder dfo(&g);
    benchmark::DoNotOptimize(dfo.reversePostStack.top());
  }
  perEntry(state, s);
}

void orderBoost(benchmark::State& state, const shapes::Shape& s) {
  boost_side::BoostGraph bg(s.vertices);
  boost_side::build(bg, s.pairs);
  for (auto _ : state) {
    std::stack<int> finished = boost_side::order(bg);
    benchmark::DoNotOptimize(finished.top());
  }
  perEntry(state, s);
}

}  // namespace

int main(int argc, char** argv) {
  double scale = 1.0;
  bool sizes = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0) {
      scale = std::atof(argv[i] + 8);
    } else if (std::strcmp(argv[i], "--sizes") == 0) {
      sizes = true;  // the random DAG at growing sizes, for the plot
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;

  using Fn = void (*)(benchmark::State&, const shapes::Shape&);
  struct Kind {
    const char* name;
    Fn fn;
    bool teardown;
  };
  const Kind kinds[] = {
      {"build/ours", buildOurs, false},      {"build/boost", buildBoost, false},
      {"order/ours", orderOurs, false},      {"order/boost", orderBoost, false},
      {"teardown/ours", teardownOurs, true}, {"teardown/boost", teardownBoost, true}};
  std::vector<std::pair<std::string, double>> runs;
  if (sizes) {
    for (double s : {0.001, 0.003, 0.01, 0.03, 0.1, 0.3, 1.0}) {
      runs.emplace_back("random_dag", s * scale);
    }
  } else {
    for (const char* name : shapes::names) {
      runs.emplace_back(name, scale);
    }
  }
  for (const auto& run : runs) {
    for (const Kind& kind : kinds) {
      if (sizes && kind.teardown) {
        continue;  // the plot shows building and ordering
      }
      std::string label = std::string(kind.name) + "/" + run.first;
      if (sizes) {
        label += "/" + std::to_string(shapeOf(run.first, run.second).vertices);
      }
      Fn fn = kind.fn;
      std::string name = run.first;
      double sc = run.second;
      auto* bench = benchmark::RegisterBenchmark(
          label.c_str(), [fn, name, sc](benchmark::State& state) { fn(state, shapeOf(name, sc)); });
      bench->Unit(benchmark::kMillisecond)->UseRealTime();
      if (kind.teardown) {
        // Each run of a teardown builds its graph first, untimed; a fixed count keeps the
        // untimed part from growing with how fast the timed part is.
        bench->Iterations(3);
      }
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
