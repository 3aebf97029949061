#include <cstdio>
#include <iostream>
#include <limits>
#include <new>
#include <optional>
#include <stack>
#include <string>

// GNU's C++ library offers a stream buffer over a C stream whose size we choose; elsewhere
// std::cout is used as it is. The bytes and the flushes are the same either way.
#if defined(__GLIBCXX__)
#include <ext/stdio_filebuf.h>
#define TOPOSORT_OWN_OUTPUT_BUFFER 1
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "depth_first_order.h"
#include "graph.h"
#include "learner_walk.h"
#include "learning.h"
#include "options.h"
#include "quoted.h"

// The version comes from project() in CMakeLists.txt.
#ifndef TOPOSORT_VERSION
#error "TOPOSORT_VERSION must be defined by the build"
#endif

namespace {
constexpr const char* outOfMemory = "Out of memory: the graph is too large for this machine.";
}  // namespace

// Reads one integer, asking again after anything that isn't one. At end of input, or when the
// input breaks off with a read error, it returns -1, which ends the edge entry like a negative
// pair, so the run can never wait for input that cannot come or repeat its message forever.
int getIntegerInput() {
  int num = 0;
  std::cin >> num;
  while (std::cin.fail()) {
    if (std::cin.eof()) {
      return -1;
    }
    std::cin.clear();
    std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::cout << "That's not an integer - please try again: ";
    std::cin >> num;
  }
  return num;
}

// One run of the program around its dialogue: the options and the files they name, read before
// it; the dialogue itself; the exit status after it.
class Run {
 public:
  std::optional<Options> options;
  LearnerWalk walk;  // the --check-walk file, as read before the dialogue

  // Reads the command line and the files its options name, before anything is typed, so that
  // one that can't be used costs nothing. Returns 0 to go on, or the status to end with.
  int prepare(int argc, char** argv) {
    try {
      options.emplace(argc, argv);
    } catch (const std::bad_alloc&) {
      std::cout << outOfMemory << std::endl;
      return 1;
    }
    if (!options->error.empty()) {
      // Nothing read and nothing written to standard output: a piped session stays unread.
      return refuse(options->error, 2);
    }
    // Each name is quoted beforehand: a file too large for this machine is still named when
    // memory has run out.
    std::string reading;
    try {
      if (int failure = options->readAnswerFiles(reading)) {
        return refuse(options->error, failure);
      }
      reading.clear();
      if (options->checkWalk) {
        reading = Quoted::fileName(options->walkFile, true);
        if (!walk.read(options->walkFile)) {
          return refuse(walk.error, walk.failure);
        }
      }
      // The picture's file too, which is written only after the dialogue.
      std::string unwritable = Learning::cannotWrite(options->dotFile);
      if (!unwritable.empty()) {
        return refuse(unwritable, 1);
      }
    } catch (const std::bad_alloc&) {
      if (reading.empty()) {
        std::cout << outOfMemory << std::endl;
      } else {
        walk = LearnerWalk();  // what was read so far goes
        std::cerr << "toposort: out of memory reading " << reading
                  << ": the file is too large for this machine" << std::endl;
      }
      return 1;
    }
    return 0;
  }

  // The dialogue, and after its order what the options add. Returns the status so far: 0, 1
  // for a refused count, or the learning mode's.
  int dialogue() const {
    std::cout << "Directed Graphs - Topological Sort via DFS (Solution) \n";
    int N = 5;
    std::cout << " How many nodes do you want in your graph(ex: 3)? ";
    // Deliberately unchecked: a count that isn't a number gives 0, and the failed state makes
    // the first id read go down the retry path.
    std::cin >> N;
    if (N < 0 || N > maxVertexCount) {
      // Also catches the int bounds that an overflowing count yields, before any allocation.
      std::cout << "The number of nodes must be from 0 to " << maxVertexCount << "." << std::endl;
      return 1;
    }
    std::cout << "NOTE: All vertex IDs must be from zero to " << N - 1 << " (inclusive)"
              << std::endl;
    bool isDirected = true;
    Graph g(N, isDirected);
    std::cout << "Enter pairs of ids, or any negative pair of values when done entering pairs "
                 "( ex: 0 1 1 2 2 3 -1 -1 )"
              << std::endl;
    for (;;) {
      std::cout << "\nEnter 2 vertex IDs (an edge pair), each between 0 and " << N - 1
                << " (separated by a space, then return): " << std::flush;
      // Nobody sees the dialogue any more; asking on would only wait for input in vain.
      if (!std::cout) {
        return 0;
      }
      int x = getIntegerInput();
      int y = getIntegerInput();
      if (x < 0 || y < 0) {
        break;
      }
      g.addEdge(x, y);
      g.printAdj();
    }
    if (!std::cout) {
      return 0;
    }
    std::cout << "\nReady to perform topological sort" << std::endl;
    // The learning mode tells the story of this very search, so the search records it.
    std::optional<SearchRecord> record;
    if (options->learning()) {
      record.emplace(N, g.edgeCount());
    }
    DepthFirstOrder dfo(&g, record ? &*record : nullptr);
    std::stack<int> copyStack(dfo.reversePostStack);
    std::cout << "The Topological order is: " << std::endl;
    while (!copyStack.empty()) {
      std::cout << copyStack.top() << ", ";
      copyStack.pop();
    }
    return record ? Learning(*options, &g, dfo, *record, walk).write() : 0;
  }

  // The status to end with: a run that lost its output, or whose input broke off with an error
  // rather than ending, must not report success. std::cin reads through C's stdin, which keeps
  // the error apart from the end of input that the stream alone can't tell from it.
  static int exitStatus(int status, bool written) {
    if (!written) {
      std::cerr << "toposort: write error on standard output" << std::endl;
      status = 1;
    }
    if (std::ferror(stdin)) {
      std::cerr << "toposort: read error on standard input" << std::endl;
      status = 1;
    }
    return status;
  }

 private:
  // A command line or a file refused before the dialogue: one line, and for bad usage the hint.
  static int refuse(const std::string& why, int status) {
    std::cerr << "toposort: " << why << '\n';
    if (status == 2) {
      std::cerr << Options::usageHint() << '\n';
    }
    std::cerr << std::flush;
    return status;
  }
};

int main(int argc, char** argv) {
#if defined(_WIN32)
  // Text mode would add a carriage return to every line written and treat Ctrl-Z as the end of
  // input; the dialogue's bytes are to be the same as everywhere else.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // Without arguments the dialogue is all there is; options only add to what follows the order.
  Run run;
  if (int refused = run.prepare(argc, argv)) {
    return refused;
  }
#if defined(TOPOSORT_OWN_OUTPUT_BUFFER)
  // A buffer of the stream's own for standard output instead of C stdio's: a session's output
  // is millions of short, flushed lines, and the detour through stdio costs more than the
  // writes themselves. Without memory for it the shared one serves: slower, the same bytes.
  // std::cin stays tied to std::cout, so every read still flushes the prompt first.
  std::streambuf* sharedBuffer = std::cout.rdbuf();
  std::optional<__gnu_cxx::stdio_filebuf<char>> outBuffer;
  try {
    outBuffer.emplace(stdout, std::ios_base::out, 1 << 16);
    std::cout.rdbuf(&*outBuffer);
  } catch (const std::bad_alloc&) {
  }
#endif
  int status = 0;
  try {
    if (run.options->help) {
      std::cout << Options::helpText();
    } else if (run.options->version) {
      std::cout << "toposort " TOPOSORT_VERSION
                   "\n"
                   "Copyright (C) 2026 the toposort authors.\n"
                   "License MIT: <https://opensource.org/licenses/MIT>.\n"
                   "This is free software: you are free to change and redistribute it.\n"
                   "There is NO WARRANTY, to the extent permitted by law.\n";
    } else {
      status = run.dialogue();
    }
  } catch (const std::bad_alloc&) {
    std::cout << outOfMemory << std::endl;
    status = 1;
  }
  // Standard output is checked once more at the end, after its last flush.
  bool written = static_cast<bool>(std::cout.flush());
#if defined(TOPOSORT_OWN_OUTPUT_BUFFER)
  std::cout.rdbuf(sharedBuffer);  // before outBuffer goes
#endif
  return Run::exitStatus(status, written);
}
