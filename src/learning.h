#ifndef TOPOSORT_LEARNING_H
#define TOPOSORT_LEARNING_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stack>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "check.h"
#include "cycle_check.h"
#include "depth_first_order.h"
#include "dot.h"
#include "explain.h"
#include "graph.h"
#include "kahn.h"
#include "options.h"
#include "quoted.h"
#include "text_out.h"
#include "walk_check.h"

// What the options add after the printed order: the walk, Kahn's algorithm, the verdicts on an
// answer, a walk and a cycle, and the picture, each a block of its own after a blank line, all
// told from the one search's record but Kahn's algorithm, which runs on the lists itself.
class Learning {
 public:
  // `_walk`: the --check-walk file as read before the dialogue (empty without the option).
  Learning(const Options& _options, Graph* _g, const DepthFirstOrder& dfo,
           const SearchRecord& _record, const LearnerWalk& _walk)
      : options(_options), g(_g), record(_record), walk(_walk), story(_record), backEdge(-1, -1) {
    for (std::stack<int> copyStack(dfo.reversePostStack); !copyStack.empty(); copyStack.pop()) {
      printed.push_back(copyStack.top());
    }
    // The verdicts and the picture name the cycles: the steps are read for them once.
    if (options.check || options.checkCycle || options.dot) {
      backEdges = story.backEdges();
      if (backEdges.count > 0) {
        backEdge = backEdges.named.front();
      }
    }
    if (options.kahn || options.check) {
      kahn.emplace(g);
    }
  }

  // Writes everything after the order; returns the run's status so far: 0, 1 when the picture
  // couldn't be written, Check::wrongStatus for a wrong answer, walk or cycle.
  int write() {
    int status = 0;
    {
      TextOut out(std::cout.rdbuf());
      if (options.blocksAfterOrder()) {
        out << '\n';  // the order's line ends here; each block follows after a blank line
        orderEnded = true;
      }
      if (options.explain) {
        out << '\n';
        story.write(out);
      }
      if (options.kahn) {
        out << '\n';
        kahn->write(out);
      }
      if (options.check) {
        out << '\n';
        status = Check(g, story, printed, backEdge, kahn->order()).write(out, options.answer);
      }
      if (options.checkWalk) {
        out << '\n';
        status = std::max(status, WalkCheck(g, story, record, walk).write(out));
      }
      if (options.checkCycle) {
        out << '\n';
        status = std::max(status, CycleCheck(g, backEdge.first < 0).write(out, options.cycle));
      }
      if (options.dotFile == "-") {
        out << '\n';
        Dot(g, story, record, printed, backEdges).write(out);
      }
      if (!out.flush()) {
        std::cout.setstate(std::ios_base::badbit);
      }
    }
    if (options.dot && options.dotFile != "-" && !writePicture()) {
      status = 1;
    }
    return status;
  }

  // Why the picture can't be written to `path`, or nothing when it can or goes to standard
  // output: tried before the dialogue, so that a wrong name costs nothing typed. The file is
  // opened without being cut short, and one that wasn't there is taken away again, so that a
  // run that ends before its picture leaves none behind.
  static std::string cannotWrite(const std::string& path) {
    if (path.empty() || path == "-") {
      return "";
    }
    std::error_code ignored;
    bool existed = std::filesystem::exists(path, ignored);
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "ab");
    int reason = errno;
    if (file == nullptr) {
      return "cannot write " + Quoted::fileName(path, true) + ": " +
             (reason != 0 ? std::strerror(reason) : "open failed");
    }
    std::fclose(file);
    if (!existed) {
      std::remove(path.c_str());
    }
    return "";
  }

 private:
  const Options& options;
  Graph* g;
  const SearchRecord& record;
  const LearnerWalk& walk;
  Explain story;
  std::vector<int> printed;
  Explain::BackEdges backEdges;
  std::pair<int, int> backEdge;  // the first of them, {-1, -1} without a cycle
  // The in-degrees counted; run by its block, or by the verdict, which needs Kahn's order.
  std::optional<Kahn> kahn;
  // Whether a block has ended the order's line; a message written after it must not.
  bool orderEnded = false;

  // The picture into its file; a file that can't be written is named on standard error, on a
  // line of its own.
  bool writePicture() const {
    std::filebuf file;
    errno = 0;
    bool written = false;
    if (file.open(options.dotFile,
                  std::ios_base::out | std::ios_base::trunc | std::ios_base::binary) != nullptr) {
      {
        TextOut out(&file);
        Dot(g, story, record, printed, backEdges).write(out);
        written = out.flush();
      }
      written = file.close() != nullptr && written;
    }
    if (!written) {
      int reason = errno;
      if (!orderEnded) {
        std::cout << std::endl;
      }
      std::cerr << "toposort: cannot write " << Quoted::fileName(options.dotFile, true) << ": "
                << (reason != 0 ? std::strerror(reason) : "write failed") << std::endl;
    }
    return written;
  }
};

#endif  // TOPOSORT_LEARNING_H
