#ifndef TOPOSORT_GRAPH_H
#define TOPOSORT_GRAPH_H

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iostream>
#include <new>

// One entry of an adjacency list: the vertex it points to and the entry after it.
class Node {
 public:
  int id;
  Node* next;

  explicit Node(int _id) : id(_id), next(nullptr) {}
};

// Where the nodes of the adjacency lists live. A node allocated on its own lands wherever the
// allocator had room when its pair was typed, so with pairs in random order every step along a
// list is a cache miss. Here each list grows inside blocks of its own, and its next entry goes
// in the slot right after its last one while that block has room. A list's first block holds 4
// nodes (one 64-byte cache line), each further one twice as many as the one before, up to 64,
// so a short list takes one line and a long one a few runs of adjacent lines. Where the blocks
// start follows from the position in the list alone (0, 4, 12, 28, 60, then every 64), so a
// node needs nothing beyond its id and next. The blocks are carved out of chunks that start at
// 2 KiB and double up to 1 MiB: a small graph takes little, a large one few allocations, and
// they are released chunk by chunk.
class NodeBlocks {
 public:
  NodeBlocks() : newest(nullptr), nextFree(nullptr), end(nullptr), chunkLines(firstChunk) {}

  ~NodeBlocks() {
    while (newest != nullptr) {
      Line* previous = linkOf(newest);
      delete[] newest;
      newest = previous;
    }
  }

  NodeBlocks(const NodeBlocks&) = delete;
  NodeBlocks& operator=(const NodeBlocks&) = delete;

  // A new node for the entry at `position` of a list (0 for its head) whose last entry so far
  // is `last` (null for an empty list). Throws std::bad_alloc, changing nothing, when a new
  // block is needed and no memory is left.
  Node* place(Node* last, int position, int id) {
    if (last != nullptr && !startsBlock(position)) {
      return new (last + 1) Node(id);  // the slot after `last`, in last's own block
    }
    std::size_t lines = (blockNodes(position) * sizeof(Node) + sizeof(Line) - 1) / sizeof(Line);
    if (static_cast<std::size_t>(end - nextFree) < lines) {
      grow();
    }
    Node* first = new (nextFree->bytes) Node(id);
    nextFree += lines;
    return first;
  }

  // Whether the entry at `position` of a list opens a block of its own.
  static bool startsBlock(int position) {
    if (position < largestBlockStart) {
      int following = position + 4;  // 4, 8, 16, 32: a power of two where a block starts
      return (following & (following - 1)) == 0;
    }
    return (position - largestBlockStart) % largestBlock == 0;
  }

  // The number of nodes of the block that the entry at `position` opens.
  static std::size_t blockNodes(int position) {
    return position < largestBlockStart ? static_cast<std::size_t>(position) + 4 : largestBlock;
  }

 private:
  struct alignas(64) Line {
    unsigned char bytes[64];
  };
  static constexpr int largestBlock = 64;                                // nodes
  static constexpr int largestBlockStart = 60;                           // 4 + 8 + 16 + 32
  static constexpr std::size_t firstChunk = 2048 / sizeof(Line);         // lines
  static constexpr std::size_t largestChunk = (1 << 20) / sizeof(Line);  // lines
  static_assert(sizeof(Line) % sizeof(Node) == 0, "a line holds whole nodes");
  static_assert(largestBlock * sizeof(Node) < firstChunk * sizeof(Line),
                "the largest block fits a chunk beside its link");

  Line* newest;  // the newest chunk; its first line holds the address of the one before
  Line* nextFree;
  Line* end;
  std::size_t chunkLines;

  static Line* linkOf(Line* chunk) {
    Line* previous;
    std::memcpy(&previous, chunk->bytes, sizeof previous);
    return previous;
  }

  void grow() {
    Line* chunk = new Line[chunkLines];
    std::memcpy(chunk->bytes, &newest, sizeof newest);
    newest = chunk;
    nextFree = chunk + 1;
    end = chunk + chunkLines;
    if (chunkLines < largestChunk) {
      chunkLines *= 2;
    }
  }
};

// A graph of a fixed number of vertices, one singly linked list per vertex. Lists keep their
// entries in the order they were added and never hold the same id twice.
class Graph {
 private:
  Node** adj;
  int p_edgeCount;
  int p_vertexCount;
  bool isDirected;
  NodeBlocks nodes;  // owns every Node of the lists

  bool inBounds(int va, int vb) const {
    return va >= 0 && vb >= 0 && va < p_vertexCount && vb < p_vertexCount;
  }

 public:
  // A negative count gives a graph without vertices rather than a bad allocation size.
  Graph(int N, bool _isDirected)
      : adj(new Node*[N > 0 ? N : 0]()),
        p_edgeCount(0),
        p_vertexCount(N > 0 ? N : 0),
        isDirected(_isDirected) {}

  // The nodes go with their blocks, when `nodes` is destroyed right after this.
  ~Graph() { delete[] adj; }

  // The graph owns raw memory; a copy would release it twice.
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  void addEdge(int va, int vb) {
    if (!inBounds(va, vb)) {
      // "is" directly after vb, without a blank: the message text is fixed.
      std::cout << "AddEdge: edge " << va << ", " << vb << "is out of bounds 0, "
                << p_vertexCount - 1 << ". Abort." << std::endl;
      return;
    }
    addAdj(va, vb);
    if (!isDirected) {
      addAdj(vb, va);
    }
    // Counts every accepted call, duplicates included; held at the top instead of overflowing.
    if (p_edgeCount < INT_MAX) {
      ++p_edgeCount;
    }
  }

  void addAdj(int va, int vb) {
    if (!inBounds(va, vb)) {
      std::cout << "addAdj: edge " << va << ", " << vb << " is out of bounds 0, "
                << p_vertexCount - 1 << ". Abort." << std::endl;
      return;
    }
    Node* entry = adj[va];
    if (entry == nullptr) {
      adj[va] = nodes.place(nullptr, 0, vb);
      return;
    }
    // The duplicate check walks to the last entry anyway, which is where a new one goes; the
    // length it counts on the way tells the blocks where that is.
    int length = 1;
    for (;;) {
      if (entry->id == vb) {
        std::cout << "addAdj(): duplicate adjacency " << vb << " already exists for " << va
                  << ". Ignorning add for " << vb << std::endl;
        return;
      }
      if (entry->next == nullptr) {
        break;
      }
      entry = entry->next;
      ++length;
    }
    entry->next = nodes.place(entry, length, vb);
  }

  Node* getAdjVertices(int vid) const {
    if (vid < 0 || vid >= p_vertexCount) {
      return nullptr;
    }
    return adj[vid];
  }

  int vertexCount() const { return p_vertexCount; }

  int edgeCount() const { return p_edgeCount; }

  void printAdj() const {
    std::cout << "\nAdjacencies: All Vertices and their respective adj lists:" << std::endl;
    // The listing is most of what a session prints, and every line of it is flushed. So each
    // line is put together here and handed to the stream's buffer in one piece, then flushed:
    // one write per line, and none of the per-piece work of formatted output.
    std::streambuf* out = std::cout.rdbuf();
    char line[4096];
    char* const room = line + sizeof line - 16;  // enough for an id and its ", "
    for (int i = 0; i < p_vertexCount && std::cout; ++i) {
      char* p = std::to_chars(line, room, i).ptr;
      p = std::copy_n("-> ", 3, p);
      for (const Node* entry = adj[i]; entry != nullptr; entry = entry->next) {
        if (p >= room) {  // a very long list goes out in pieces; still one flush
          put(out, line, p);
          p = line;
        }
        p = std::copy_n(", ", 2, std::to_chars(p, line + sizeof line, entry->id).ptr);
      }
      *p++ = '\n';
      put(out, line, p);
      if (std::cout && out->pubsync() != 0) {
        std::cout.setstate(std::ios_base::badbit);
      }
    }
  }

 private:
  // A failed write marks the stream, as formatted output would.
  static void put(std::streambuf* out, const char* begin, const char* end) {
    std::streamsize length = end - begin;
    if (std::cout && out->sputn(begin, length) != length) {
      std::cout.setstate(std::ios_base::badbit);
    }
  }
};

#endif  // TOPOSORT_GRAPH_H
