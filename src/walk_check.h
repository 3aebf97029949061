#ifndef TOPOSORT_WALK_CHECK_H
#define TOPOSORT_WALK_CHECK_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "text_out.h"

// A learner's hand-worked search, read from a file before the dialogue starts: a walk in the
// form --explain writes ("enter V d=T", "U -> V CLASS", "finish V f=T"), or a table of the
// short forms textbook answers use ("V d/f" or "V d=D f=F" for a vertex's times, "U -> V CLASS"
// for an edge's class), in any order. Indentation, what follows the class after a ':', blank
// lines, '#' comments, and the heading and summary of --explain are all passed over.
class LearnerWalk {
 public:
  struct Line {
    enum Kind : unsigned char { enter, edge, finish, times } kind;
    unsigned char edgeClass;  // a SearchStory::EdgeClass, for an edge
    long long from;           // the vertex entered, finished or timed, or the edge's start
    long long to;             // the edge's end
    long long entered;        // d=, of an enter or a table line
    long long finished;       // f=, of a finish or a table line
    long long number;         // where it stands in the file
  };
  std::vector<Line> lines;  // in the order of the file
  bool isWalk = false;      // some line enters or finishes a vertex: compared step by step
  bool edgesGiven = false;  // a walk with edge lines; without any, only enters and finishes count
  std::string error;        // why the file was refused; empty when it was read
  int failure = 0;          // 1: the file can't be read; 2: a line is none of the forms

  // The forms, as a message names them.
  static const char* forms() {
    return "'enter V d=T', 'U -> V CLASS', 'finish V f=T', 'V D/F' or 'V d=D f=F'";
  }

  // Reads the file; false, with `error` and `failure` set, when it can't be read or a line is
  // none of the forms.
  bool read(const std::string& path) {
    name = path;
    errno = 0;
    // Closed however the reading ends, running out of memory included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (file == nullptr) {
      return cannotRead(errno);
    }
    std::string pending;
    char chunk[1 << 16];
    std::size_t got;
    bool ok = true;
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      pending.append(chunk, got);
      std::size_t start = 0;
      for (std::size_t end; ok && (end = pending.find('\n', start)) != std::string::npos;
           start = end + 1) {
        ok = addLine(pending.substr(start, end - start));
      }
      pending.erase(0, start);
    }
    int reason = errno;
    bool readError = std::ferror(file.get()) != 0;
    file.reset();
    if (ok && readError) {
      return cannotRead(reason);
    }
    if (ok && !pending.empty()) {
      ok = addLine(pending);
    }
    return ok && done();
  }

  // The same from text in memory, named `_name` in messages.
  bool parse(const std::string& text, const std::string& _name) {
    name = _name;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      if (!addLine(text.substr(start, end - start))) {
        return false;
      }
    }
    return (start == text.size() || addLine(text.substr(start))) && done();
  }

 private:
  std::string name;
  long long lineNumber = 0;
  bool summaryReached = false;  // the rest is --explain's summary, not steps

  bool cannotRead(int reason) {
    error = "cannot read '" + name + "': " + (reason != 0 ? std::strerror(reason) : "read failed");
    failure = 1;
    return false;
  }

  bool refuse(const std::string& text, const std::string& why) {
    std::string shown = text.size() > 60 ? text.substr(0, 57) + "..." : text;
    error = name + ":" + std::to_string(lineNumber) + ": '" + shown + "' " + why;
    failure = 2;
    return false;
  }

  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

  // A vertex id or a time: digits only, and few enough to be held exactly.
  static bool number(const std::string& token, long long& value) {
    if (token.empty() || token.size() > 18 ||
        token.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    value = 0;
    for (char c : token) {
      value = value * 10 + (c - '0');
    }
    return true;
  }

  // "d=6" (with `key` 'd') gives 6.
  static bool keyed(const std::string& token, char key, long long& value) {
    return token.size() > 2 && std::tolower(static_cast<unsigned char>(token[0])) == key &&
           token[1] == '=' && number(token.substr(2), value);
  }

  static std::string lower(std::string word) {
    for (char& c : word) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
  }

  bool addLine(const std::string& raw) {
    ++lineNumber;
    std::string text = raw.substr(0, raw.find('#'));
    std::size_t first = 0;
    while (first < text.size() && isBlank(text[first])) {
      ++first;
    }
    std::size_t last = text.size();
    while (last > first && isBlank(text[last - 1])) {
      --last;
    }
    text = text.substr(first, last - first);
    if (text.empty() || summaryReached || text.rfind("The search, step by step", 0) == 0) {
      return true;
    }
    if (text.rfind("Edges: ", 0) == 0) {
      summaryReached = true;
      return true;
    }
    // What follows an edge's class after ':' explains it; "3->1" reads as "3 -> 1".
    std::string words = text.substr(0, text.find(':'));
    std::vector<std::string> tokens;
    std::string token;
    for (std::size_t i = 0; i <= words.size(); ++i) {
      bool arrow = i + 1 < words.size() && words[i] == '-' && words[i + 1] == '>';
      if (i == words.size() || isBlank(words[i]) || arrow) {
        if (!token.empty()) {
          tokens.push_back(token);
          token.clear();
        }
        if (arrow) {
          tokens.push_back("->");
          ++i;
        }
      } else {
        token += words[i];
      }
    }
    if (tokens.empty()) {
      return refuse(text, std::string("is none of the forms ") + forms());
    }
    Line line{Line::times, 0, -1, -1, -1, -1, lineNumber};
    std::string keyword = lower(tokens[0]);
    bool ok = false;
    if (tokens.size() == 3 && (keyword == "enter" || keyword == "finish")) {
      line.kind = keyword == "enter" ? Line::enter : Line::finish;
      ok = number(tokens[1], line.from) &&
           (keyword == "enter" ? keyed(tokens[2], 'd', line.entered)
                               : keyed(tokens[2], 'f', line.finished));
    } else if (tokens.size() == 4 && tokens[1] == "->") {
      line.kind = Line::edge;
      static const char* const classes[] = {"tree", "back", "forward", "cross"};
      std::string c = lower(tokens[3]);
      for (unsigned char k = 0; k < 4; ++k) {
        if (c == classes[k]) {
          line.edgeClass = k;
          ok = number(tokens[0], line.from) && number(tokens[2], line.to);
        }
      }
    } else if (tokens.size() == 2) {
      std::size_t slash = tokens[1].find('/');
      ok = slash != std::string::npos && number(tokens[0], line.from) &&
           number(tokens[1].substr(0, slash), line.entered) &&
           number(tokens[1].substr(slash + 1), line.finished);
    } else if (tokens.size() == 3) {
      ok = number(tokens[0], line.from) && keyed(tokens[1], 'd', line.entered) &&
           keyed(tokens[2], 'f', line.finished);
    }
    if (!ok) {
      return refuse(text, std::string("is none of the forms ") + forms());
    }
    lines.push_back(line);
    return true;
  }

  // A walk and a table are told apart once the whole file is read.
  bool done() {
    // Nothing given at all is a walk that stops before its first step.
    isWalk = edgesGiven = lines.empty();
    for (const Line& line : lines) {
      isWalk = isWalk || line.kind == Line::enter || line.kind == Line::finish;
      edgesGiven = edgesGiven || line.kind == Line::edge;
    }
    if (isWalk) {
      for (const Line& line : lines) {
        if (line.kind == Line::times) {
          lineNumber = line.number;
          return refuse(std::to_string(line.from) + " " + std::to_string(line.entered) + "/" +
                            std::to_string(line.finished),
                        "gives a vertex's times in a walk, whose enter and finish lines give them");
        }
      }
    }
    return true;
  }
};

// The verdict on a learner's walk or table, against the search the program ran, in textbook
// terms: for a walk the first step that differs, what the search does there and why, from the
// times and the lists; for a table every entry that differs, and what was not given.
class WalkCheck {
 public:
  static constexpr int wrongStatus = 3;

  WalkCheck(Graph* _g, const SearchStory& _story, const SearchRecord& _record,
            const LearnerWalk& _walk)
      : g(_g), story(_story), record(_record), walk(_walk) {}

  // Writes the verdict; returns 0 when all given is right, wrongStatus otherwise.
  int write(TextOut& out) const { return walk.isWalk ? writeWalk(out) : writeTable(out); }

 private:
  using Event = SearchStory::Event;
  using Line = LearnerWalk::Line;
  // Wrong table entries and not-given vertices or edges named before "and N more".
  static constexpr long long shown = 10;

  Graph* g;
  const SearchStory& story;
  const SearchRecord& record;
  const LearnerWalk& walk;

  static std::string str(long long v) { return std::to_string(v); }

  bool isVertex(long long v) const { return v >= 0 && v < g->vertexCount(); }

  bool isEdge(long long u, long long v) const {
    if (!isVertex(u)) {
      return false;
    }
    for (const Node* e = g->getAdjVertices(static_cast<int>(u)); e != nullptr; e = e->next) {
      if (e->id == v) {
        return true;
      }
    }
    return false;
  }

  std::string compared() const {
    return std::string("Compared with the search the program ran") +
           (walk.isWalk && !walk.edgesGiven
                ? " (its enters and finishes only: your walk gives no edges)"
                : "") +
           ": roots in ascending id order, each list in the order its pairs were typed.\n";
  }

  // "(which holds 2, 3, 5)", the first few entries of the list of `v`.
  std::string listOf(int v) const {
    std::vector<int> ids;
    long long count = 0;
    for (const Node* e = g->getAdjVertices(v); e != nullptr; e = e->next, ++count) {
      if (count < shown) {
        ids.push_back(e->id);
      }
    }
    std::string text = "(which holds ";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      text += (i == 0 ? "" : ", ") + str(ids[i]);
    }
    return (count > shown ? text + " and " + str(count - shown) + " more" : text) + ")";
  }

  static std::string yours(const Line& l) {
    switch (l.kind) {
      case Line::enter:
        return "enter " + str(l.from) + " d=" + str(l.entered);
      case Line::finish:
        return "finish " + str(l.from) + " f=" + str(l.finished);
      case Line::edge:
        return str(l.from) + " -> " + str(l.to) + " " +
               SearchStory::name(static_cast<SearchStory::EdgeClass>(l.edgeClass));
      default:
        return str(l.from) + " " + str(l.entered) + "/" + str(l.finished);
    }
  }

  // What is plainly wrong with a learner's line whatever the search does, or nothing.
  std::string aside(const Line& l) const {
    if (!isVertex(l.from)) {
      return " (" + str(l.from) + " is not a vertex of this graph)";
    }
    if (l.kind == Line::edge && !isEdge(l.from, l.to)) {
      return " (this graph has no edge " + str(l.from) + " -> " + str(l.to) + ")";
    }
    return "";
  }

  static std::string does(const Event& e) {
    if (e.kind == Event::enter) {
      return "the search enters " + str(e.from) + " (d=" + str(e.time) + ")";
    }
    if (e.kind == Event::finish) {
      return "the search finishes " + str(e.from) + " (f=" + str(e.time) + ")";
    }
    return "the search finds " + str(e.from) + " -> " + str(e.to) + " " +
           SearchStory::name(e.edgeClass);
  }

  // Why the entry `to` of the list of `from` has its class, from the times.
  std::string classReason(int from, int to, SearchStory::EdgeClass c) const {
    const SearchRecord::Vertex& u = record.vertex[from];
    const SearchRecord::Vertex& v = record.vertex[to];
    switch (c) {
      case SearchStory::tree:
        return str(to) + " is not entered yet, so the search goes down to it";
      case SearchStory::back:
        if (from == to) {
          return "it is a loop, and " + str(to) + " is on the path, entered and not finished";
        }
        return str(to) + " was entered (d=" + str(v.entered) +
               ") and is not finished: it is on the path, so the edge leads back up to it";
      case SearchStory::forward:
        return str(to) + " was entered (d=" + str(v.entered) + ") after " + str(from) +
               " (d=" + str(u.entered) + ") and is finished (f=" + str(v.finished) +
               "): it lies below " + str(from) + ", reached along another path";
      default:
        return str(to) + " was finished (f=" + str(v.finished) + ") before " + str(from) +
               " was entered (d=" + str(u.entered) + "), so it is neither on the path nor below " +
               str(from);
    }
  }

  // Why the search takes the step `e` where the learner has `mine` (null: nothing).
  std::string why(const Event& e, const Line* mine) const {
    int v = e.from;
    if (e.kind == Event::enter) {
      int p = record.parent[v];
      if (p < 0) {
        return e.time == 1 ? "it starts from " + str(v) + ", the lowest id"
                           : "every vertex entered so far is finished, and " + str(v) +
                                 " is the lowest id not entered yet, so the search starts again "
                                 "from it";
      }
      return walk.edgesGiven ? "it has just gone down the tree edge " + str(p) + " -> " + str(v)
                             : "the search is at " + str(p) + ", and " + str(v) +
                                   " is the first entry of " + str(p) + "'s list not entered yet";
    }
    if (e.kind == Event::finish) {
      if (g->getAdjVertices(v) == nullptr) {
        return str(v) + "'s list is empty";
      }
      return "every entry of " + str(v) + "'s list " + listOf(v) +
             (walk.edgesGiven ? " has been looked at" : " is entered already");
    }
    if (mine != nullptr && mine->kind == Line::edge && mine->from == e.from && mine->to == e.to) {
      return classReason(e.from, e.to, e.edgeClass);
    }
    std::string at =
        mine != nullptr && mine->from != e.from
            ? "the search is at " + str(e.from) + ", the last vertex entered and not finished; "
            : "";
    return at + str(e.to) + " is the next entry of " + str(e.from) + "'s list " + listOf(e.from) +
           ", and " + classReason(e.from, e.to, e.edgeClass);
  }

  static bool same(const Line& l, const Event& e) {
    switch (e.kind) {
      case Event::enter:
        return l.kind == Line::enter && l.from == e.from && l.entered == e.time;
      case Event::finish:
        return l.kind == Line::finish && l.from == e.from && l.finished == e.time;
      default:
        return l.kind == Line::edge && l.from == e.from && l.to == e.to &&
               l.edgeClass == e.edgeClass;
    }
  }

  int writeWalk(TextOut& out) const {
    const std::vector<Line>& mine = walk.lines;
    std::size_t k = 0;  // the learner's steps that are the search's
    long long total = 0;
    bool differs = false;
    Event at{};
    Event lastTick{};  // the enter or finish before the step that differs
    long long lastTickStep = 0;
    story.replay([&](const Event& e) {
      if (e.kind == Event::edge && !walk.edgesGiven) {
        return;
      }
      ++total;
      if (differs) {
        return;
      }
      if (k < mine.size() && same(mine[k], e)) {
        ++k;
        if (e.kind != Event::edge) {
          lastTick = e;
          lastTickStep = static_cast<long long>(k);
        }
        return;
      }
      differs = true;
      at = e;
    });
    long long step = static_cast<long long>(k) + 1;
    if (!differs && k == mine.size()) {
      out << "Walk check: right: all " << total
          << (walk.edgesGiven ? " steps" : " enters and finishes") << " are those of the search.\n"
          << compared();
      return 0;
    }
    out << "Walk check: wrong at step " << step
        << (k == 0   ? std::string(".\n")
            : k == 1 ? std::string("; step 1 is right.\n")
            : k == 2 ? std::string("; steps 1 and 2 are right.\n")
                     : "; steps 1 to " + str(static_cast<long long>(k)) + " are right.\n");
    if (!differs) {
      const Line& l = mine[k];
      out << "Step " << step << " (line " << l.number << "): you have \"" << yours(l) << '"'
          << aside(l) << ", but the search has ended after " << total
          << " steps, every vertex entered and finished.\n";
    } else if (k == mine.size()) {
      long long left = total - static_cast<long long>(k);
      out << "Step " << step << ": your walk ends here, " << left
          << (left == 1 ? " step" : " steps") << " short of the search's " << total << "; "
          << does(at) << ": " << why(at, nullptr) << ".\n";
    } else {
      const Line& l = mine[k];
      out << "Step " << step << " (line " << l.number << "): you have \"" << yours(l) << '"'
          << aside(l) << "; ";
      bool sameVertex = (at.kind == Event::enter && l.kind == Line::enter && l.from == at.from) ||
                        (at.kind == Event::finish && l.kind == Line::finish && l.from == at.from);
      if (sameVertex) {
        out << (at.kind == Event::enter ? "the search enters " : "the search finishes ") << at.from
            << (at.kind == Event::enter ? " at d=" : " at f=") << at.time
            << ": the clock ticks once at every enter and every finish, and "
            << (lastTickStep == 0
                    ? std::string("this is its first tick")
                    : "its last tick, " + str(lastTick.time) + ", was step " + str(lastTickStep) +
                          ", \"" + (lastTick.kind == Event::enter ? "enter " : "finish ") +
                          str(lastTick.from) + (lastTick.kind == Event::enter ? " d=" : " f=") +
                          str(lastTick.time) + "\"")
            << ".\n";
      } else {
        out << does(at) << ": " << why(at, &l) << ".\n";
      }
    }
    out << compared();
    return wrongStatus;
  }

  // "4, 5 and 6"; "23 vertices: 0, 1, ... and 13 more" when there are more than a few.
  static std::string named(const std::vector<std::string>& items, long long count,
                           const char* what) {
    std::string text = count > shown ? str(count) + " " + what + ": " : "";
    for (std::size_t i = 0; i < items.size(); ++i) {
      text += (i == 0 ? "" : i + 1 == items.size() && count <= shown ? " and " : ", ") + items[i];
    }
    return count > shown ? text + " and " + str(count - shown) + " more" : text;
  }

  int writeTable(TextOut& out) const {
    int n = g->vertexCount();
    std::vector<char> timed(static_cast<std::size_t>(n), 0);
    std::vector<std::vector<int>> classed(static_cast<std::size_t>(n));
    std::vector<std::string> wrong;
    long long wrongCount = 0;
    for (const Line& l : walk.lines) {
      std::string verdict;
      if (!isVertex(l.from) || (l.kind == Line::edge && !isEdge(l.from, l.to))) {
        verdict = aside(l).substr(2);
        verdict.pop_back();
      } else if (l.kind == Line::times) {
        int v = static_cast<int>(l.from);
        timed[v] = 1;
        const SearchRecord::Vertex& t = record.vertex[v];
        if (l.entered != t.entered || l.finished != t.finished) {
          int p = record.parent[v];
          verdict = "the search " +
                    (p < 0 ? "starts from " + str(v) + " at d=" + str(t.entered)
                           : "enters " + str(v) + " at d=" + str(t.entered) +
                                 ", down the tree edge " + str(p) + " -> " + str(v)) +
                    ", and finishes it at f=" + str(t.finished);
        }
      } else {
        int u = static_cast<int>(l.from);
        int v = static_cast<int>(l.to);
        classed[u].push_back(v);
        SearchStory::EdgeClass c = story.classOf(u, v);
        if (l.edgeClass != c) {
          verdict = "the search finds " + str(u) + " -> " + str(v) + " " + SearchStory::name(c) +
                    ": " + classReason(u, v, c);
        }
      }
      if (!verdict.empty() && wrongCount++ < shown) {
        wrong.push_back("Line " + str(l.number) + ": you have \"" + yours(l) + "\"; " + verdict +
                        ".\n");
      }
    }
    long long given = static_cast<long long>(walk.lines.size());
    if (wrongCount == 0) {
      out << "Table check: right: "
          << (given == 1 ? "the one entry" : "all " + str(given) + " entries") << " given "
          << (given == 1 ? "is" : "are") << " the search's.\n";
    } else {
      out << "Table check: wrong: " << wrongCount << " of the " << given
          << (given == 1 ? " entry" : " entries") << " given " << (wrongCount == 1 ? "is" : "are")
          << " not the search's.\n";
      for (const std::string& line : wrong) {
        out << line;
      }
      if (wrongCount > shown) {
        out << "And " << wrongCount - shown << " more entries are wrong.\n";
      }
    }
    std::vector<std::string> untimed, unclassed;
    long long untimedCount = 0, unclassedCount = 0;
    for (int u = 0; u < n; ++u) {
      if (!timed[u] && untimedCount++ < shown) {
        untimed.push_back(str(u));
      }
      std::vector<int>& mine = classed[u];
      std::sort(mine.begin(), mine.end());
      for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
        if (!std::binary_search(mine.begin(), mine.end(), e->id) && unclassedCount++ < shown) {
          unclassed.push_back(str(u) + " -> " + str(e->id));
        }
      }
    }
    if (untimedCount + unclassedCount > 0) {
      out << "Not given: ";
      if (untimedCount > 0) {
        out << "the times of " << named(untimed, untimedCount, "vertices");
      }
      if (unclassedCount > 0) {
        out << (untimedCount > 0 ? "; " : "")
            << (unclassedCount == 1 ? "the class of " : "the classes of ")
            << (unclassedCount > 1 && unclassedCount <= shown ? str(unclassedCount) + " edges, "
                                                              : "")
            << named(unclassed, unclassedCount, "edges");
      }
      out << ".\n";
    }
    out << compared();
    return wrongCount == 0 ? 0 : wrongStatus;
  }
};

#endif  // TOPOSORT_WALK_CHECK_H
