#ifndef TOPOSORT_GRAPH_H
#define TOPOSORT_GRAPH_H

#include <charconv>
#include <climits>
#include <iostream>
#include <string>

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
    // Every line is flushed anyway, so each is put together first and handed over in one
    // write: the listing is most of what a session prints.
    std::string line;
    for (int i = 0; i < p_vertexCount; ++i) {
      line.clear();
      appendId(line, i);
      line += "-> ";
      for (const Node* entry = adj[i]; entry != nullptr; entry = entry->next) {
        appendId(line, entry->id);
        line += ", ";
      }
      line += '\n';
      std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
      std::cout.flush();
    }
  }

  static void appendId(std::string& line, int id) {
    char digits[12];
    char* end = std::to_chars(digits, digits + sizeof digits, id).ptr;
    line.append(digits, end);
  }
};

#endif  // TOPOSORT_GRAPH_H
