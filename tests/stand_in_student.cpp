// A student's program for the grading kit's tests: the dialogue as a student would write it,
// vectors and a search with a stack of its own, with at most one known fault chosen when it is
// compiled (-DFAULT=...). Without one it must earn full marks: a correct program that isn't the
// reference, so a grader that only recognises the reference's own bytes fails the tests.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#define NONE 0
#define MISSING_BLANK 1         // the greeting's line without its last blank
#define CRLF 2                  // every line ended by a carriage return and a newline
#define EXTRA_NEWLINE 3         // a newline after the order
#define DESCENDING_ROOTS 4      // search roots tried from the highest id down
#define NO_DUPLICATE_MESSAGE 5  // an edge typed twice is ignored without a word
#define HANG_AT_END 6           // at the end of input it waits for more, for ever
#define CRASH_ON_ZERO 7         // a count of 0 fails an assertion (abort, SIGABRT)
#define ENDLESS_OUTPUT 8        // at the end of input the retry message repeats without end
#define SPIN_AT_END 9           // at the end of input it tries to read again and again, silently
#define PROMPT_NEWLINE 10       // the pair prompt ends its line
#define JOINED_LIST 11          // no blank after the commas of the adjacency lists
#define ALWAYS_ZERO 12          // a count it refuses still ends with status 0
#define RECURSIVE_SEARCH 13     // the search calls itself once per vertex (a deep graph overflows)
#define LEAN_RECURSION 14       // the same with the leanest frame there is: global state, 16 bytes

#ifndef FAULT
#define FAULT NONE
#endif

namespace {
const char* const eol = FAULT == CRLF ? "\r\n" : "\n";

std::vector<std::vector<int>> adj;
std::vector<bool> visited;
std::vector<int> finished;

int readId() {
  int num = 0;
  std::cin >> num;
  while (std::cin.fail()) {
    if (std::cin.eof()) {
      if (FAULT == HANG_AT_END) {
        // As if more could still be typed: look again now and then.
        for (;;) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          std::cin.clear();
          std::clearerr(stdin);
          if (std::cin >> num) {
            return num;
          }
        }
      }
      if (FAULT == SPIN_AT_END) {
        for (;;) {
          std::cin.clear();
          if (std::cin >> num) {
            return num;
          }
        }
      }
      if (FAULT != ENDLESS_OUTPUT) {
        return -1;
      }
    }
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::cout << "That's not an integer - please try again: ";
    std::cin >> num;
  }
  return num;
}

void dfs(int v) {
  visited[v] = true;
  for (int w : adj[v]) {
    if (!visited[w]) {
      dfs(w);
    }
  }
  finished.push_back(v);
}

// Everything a call needs is reached from its one argument, so that -O2 keeps only that
// across the call: a return address and one saved register, 16 bytes a vertex.
struct Lean {
  Lean* const* next;
  Lean* const* end;
  int id;
  int seen;
};
int* leanFinished;
int leanDone = 0;

void leanSearch(Lean* v) {
  v->seen = 1;
  while (v->next != v->end) {
    Lean* w = *v->next++;
    if (!w->seen) {
      leanSearch(w);
    }
  }
  leanFinished[leanDone++] = v->id;
}

// The same search with a stack of its own: each entry a vertex and the next of its edges.
void search(int root) {
  if (FAULT == RECURSIVE_SEARCH) {
    dfs(root);
    return;
  }
  if (FAULT == LEAN_RECURSION) {
    static std::vector<Lean> vertices(adj.size());
    static std::vector<std::vector<Lean*>> edges(adj.size());
    static std::vector<int> order(adj.size());
    if (leanFinished == nullptr) {
      for (std::size_t v = 0; v < adj.size(); ++v) {
        for (int w : adj[v]) {
          edges[v].push_back(&vertices[w]);
        }
        vertices[v] = {edges[v].data(), edges[v].data() + edges[v].size(), static_cast<int>(v),
                       visited[v] ? 1 : 0};
      }
      leanFinished = order.data();
    }
    int before = leanDone;
    leanSearch(&vertices[root]);
    finished.insert(finished.end(), order.begin() + before, order.begin() + leanDone);
    for (std::size_t v = 0; v < adj.size(); ++v) {
      visited[v] = vertices[v].seen != 0;
    }
    return;
  }
  std::vector<std::pair<int, std::size_t>> stack{{root, 0}};
  visited[root] = true;
  while (!stack.empty()) {
    auto& [v, next] = stack.back();
    if (next < adj[v].size()) {
      int w = adj[v][next++];
      if (!visited[w]) {
        visited[w] = true;
        stack.push_back({w, 0});
      }
    } else {
      finished.push_back(v);
      stack.pop_back();
    }
  }
}
}  // namespace

int main() {
  std::cout << (FAULT == MISSING_BLANK ? "Directed Graphs - Topological Sort via DFS (Solution)"
                                       : "Directed Graphs - Topological Sort via DFS (Solution) ")
            << eol;
  int n = 5;
  std::cout << " How many nodes do you want in your graph(ex: 3)? ";
  std::cin >> n;
  if (n < 0 || n > 10000000) {
    std::cout << "The number of nodes must be from 0 to 10000000." << eol << std::flush;
    return FAULT == ALWAYS_ZERO ? 0 : 1;
  }
  if (FAULT == CRASH_ON_ZERO && n == 0) {
    std::abort();
  }
  std::cout << "NOTE: All vertex IDs must be from zero to " << n - 1 << " (inclusive)" << eol;
  adj.assign(n, {});
  visited.assign(n, false);
  std::cout << "Enter pairs of ids, or any negative pair of values when done entering pairs ( ex: "
               "0 1 1 2 2 3 -1 -1 )"
            << eol;
  for (;;) {
    std::cout << eol << "Enter 2 vertex IDs (an edge pair), each between 0 and " << n - 1
              << " (separated by a space, then return): " << (FAULT == PROMPT_NEWLINE ? eol : "")
              << std::flush;
    int x = readId();
    int y = readId();
    if (x < 0 || y < 0) {
      break;
    }
    if (x >= n || y >= n) {
      std::cout << "AddEdge: edge " << x << ", " << y << "is out of bounds 0, " << n - 1
                << ". Abort." << eol;
    } else {
      bool known = false;
      for (int w : adj[x]) {
        known = known || w == y;
      }
      if (!known) {
        adj[x].push_back(y);
      } else if (FAULT != NO_DUPLICATE_MESSAGE) {
        std::cout << "addAdj(): duplicate adjacency " << y << " already exists for " << x
                  << ". Ignorning add for " << y << eol;
      }
    }
    std::cout << eol << "Adjacencies: All Vertices and their respective adj lists:" << eol;
    for (int v = 0; v < n; ++v) {
      std::cout << v << "-> ";
      for (int w : adj[v]) {
        std::cout << w << (FAULT == JOINED_LIST ? "," : ", ");
      }
      std::cout << eol;
    }
  }
  std::cout << eol << "Ready to perform topological sort" << eol;
  for (int i = 0; i < n; ++i) {
    int v = FAULT == DESCENDING_ROOTS ? n - 1 - i : i;
    if (!visited[v]) {
      search(v);
    }
  }
  std::cout << "The Topological order is: " << eol;
  for (auto it = finished.rbegin(); it != finished.rend(); ++it) {
    std::cout << *it << ", ";
  }
  if (FAULT == EXTRA_NEWLINE) {
    std::cout << eol;
  }
  std::cout << std::flush;
  return 0;
}
