#ifndef TOPOSORT_GRAPH_H
#define TOPOSORT_GRAPH_H

#include <algorithm>
#include <charconv>
#include <climits>
#include <iostream>

// One entry of an adjacency list: the vertex it points to and the entry after it.
class Node {
 public:
  int id;
  Node* next;

  explicit Node(int _id) : id(_id), next(nullptr) {}
};

// A graph of a fixed number of vertices, one singly linked list per vertex. Lists keep their
// entries in the order they were added and never hold the same id twice.
class Graph {
 private:
  Node** adj;
  int p_edgeCount;
  int p_vertexCount;
  bool isDirected;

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

  ~Graph() {
    for (int i = 0; i < p_vertexCount; ++i) {
      Node* entry = adj[i];
      while (entry != nullptr) {
        Node* following = entry->next;
        delete entry;
        entry = following;
      }
    }
    delete[] adj;
  }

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
      adj[va] = new Node(vb);
      return;
    }
    // The duplicate check walks to the last entry anyway, which is where a new one goes.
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
    }
    entry->next = new Node(vb);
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
