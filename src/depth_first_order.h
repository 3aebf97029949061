#ifndef TOPOSORT_DEPTH_FIRST_ORDER_H
#define TOPOSORT_DEPTH_FIRST_ORDER_H

#include <stack>
#include <vector>

#include "graph.h"

// What a search did, for explaining it afterwards: when each vertex was entered and finished on
// one clock that ticks at every enter and every finish (1 to 2n, as in the textbooks), the
// vertex it was entered from (-1 for a root), and the steps in the order they were taken. Filled
// only when a search is asked to record.
class SearchRecord {
 public:
  // Side by side, so that the class of an entry, which needs both, costs one cache line.
  struct Vertex {
    int entered;
    int finished;
  };
  std::vector<Vertex> vertex;
  std::vector<int> parent;
  // Every step in order: the id of an entry looked at and passed by; treeStep(id) for an entry
  // the search went down; finishStep where the vertex on top finished. With it the story is
  // read off in one pass; walking the lists again in the search's order would cost as much as
  // the search did, a cache miss at every step.
  std::vector<int> steps;
  static constexpr int finishStep = -1;
  static int treeStep(int id) { return -2 - id; }
  int clock = 0;

  // `entries`, the graph's count of edges, is room enough for the steps: no list holds more
  // entries than pairs were added to it.
  SearchRecord(int n, int entries)
      : vertex(n > 0 ? n : 0, Vertex{0, 0}), parent(vertex.size(), -1) {
    steps.reserve(static_cast<std::size_t>(vertex.size()) + (entries > 0 ? entries : 0));
  }
};

// Reverse postorder of a depth-first search over the whole graph, computed by the constructor.
// Read from the top, reversePostStack is a topological order when the graph has no cycle.
class DepthFirstOrder {
 public:
  // One pending call of the recursive search: its vertex and the next list entry to look at.
  struct Frame {
    int vid;
    Node* next;
  };

  bool* wasVisited;
  std::stack<int> reversePostStack;
  // Length of wasVisited, so that a call of dfs outside it can be refused.
  int visitedCount;
  // Scratch space of dfs, kept between roots so that each root doesn't allocate anew.
  std::vector<Frame> frames;
  // Where the search notes its times and parents; null, the usual case, records nothing.
  SearchRecord* record;

  // `_record`, when given, must have room for every vertex of `g`.
  explicit DepthFirstOrder(Graph* g, SearchRecord* _record = nullptr)
      : wasVisited(nullptr), visitedCount(0), record(_record) {
    int n = g->vertexCount();
    wasVisited = new bool[n]();
    visitedCount = n;
    try {
      for (int vid = 0; vid < n; ++vid) {
        if (!wasVisited[vid]) {
          dfs(g, vid);
        }
      }
    } catch (...) {
      // The destructor doesn't run for an object whose constructor throws.
      delete[] wasVisited;
      throw;
    }
    std::vector<Frame>().swap(frames);
  }

  ~DepthFirstOrder() { delete[] wasVisited; }

  DepthFirstOrder(const DepthFirstOrder&) = delete;
  DepthFirstOrder& operator=(const DepthFirstOrder&) = delete;

  // The recursive search, with an explicit stack so that a long path can't exhaust the call
  // stack. Pushing a frame stands for a call, popping it for that call's return; vertices are
  // entered, tested and finished in the same order as in the recursive form.
  void dfs(Graph* g, int vid) {
    // A vertex outside the flag array, or a graph of another size, can't be searched.
    if (vid < 0 || vid >= visitedCount || g->vertexCount() != visitedCount) {
      return;
    }
    if (record != nullptr) {
      search<true>(g, vid);
    } else {
      search<false>(g, vid);
    }
  }

 private:
  // The search compiled twice: without a record it is the plain loop, with not a test more.
  template <bool recording>
  void search(Graph* g, int vid) {
    wasVisited[vid] = true;
    if constexpr (recording) {
      record->vertex[vid].entered = ++record->clock;
    }
    frames.push_back(Frame{vid, g->getAdjVertices(vid)});
    while (!frames.empty()) {
      Frame& top = frames.back();
      Node* entry = top.next;
      // Each flag is tested when its entry is reached, as the recursive loop does.
      while (entry != nullptr && wasVisited[entry->id]) {
        if constexpr (recording) {
          record->steps.push_back(entry->id);
        }
        entry = entry->next;
      }
      if (entry == nullptr) {
        // Every entry is done: the call returns and its vertex is finished.
        if constexpr (recording) {
          record->vertex[top.vid].finished = ++record->clock;
          record->steps.push_back(SearchRecord::finishStep);
        }
        reversePostStack.push(top.vid);
        frames.pop_back();
      } else {
        // Move past the entry before descending, so that the caller resumes after it.
        top.next = entry->next;
        int tv = entry->id;
        wasVisited[tv] = true;
        if constexpr (recording) {
          record->vertex[tv].entered = ++record->clock;
          record->parent[tv] = top.vid;
          record->steps.push_back(SearchRecord::treeStep(tv));
        }
        frames.push_back(Frame{tv, g->getAdjVertices(tv)});
      }
    }
  }
};

#endif  // TOPOSORT_DEPTH_FIRST_ORDER_H
