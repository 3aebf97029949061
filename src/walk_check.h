#ifndef TOPOSORT_WALK_CHECK_H
#define TOPOSORT_WALK_CHECK_H

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "depth_first_order.h"
#include "explain.h"
#include "graph.h"
#include "quoted.h"
#include "text_out.h"

// A learner's hand-worked search, read from a file before the dialogue starts: a walk in the
// form --explain writes ("enter V d=T", "U -> V CLASS", "finish V f=T"), or a table of the
// short forms textbook answers use ("V d/f" or "V d=D f=F" for a vertex's times, "U -> V CLASS"
// for an edge's class), in any order. Indentation, what follows the class after a ':', blank
// lines, '#' comments, and the heading and summary of --explain are all passed over.
class LearnerWalk {
 public:
  // Kept for every line of a file that may have millions: 40 bytes, its text apart.
  struct Line {
    enum Kind : unsigned char { enter, edge, finish, times } kind;
    unsigned char edgeClass;   // a SearchStory::EdgeClass, for an edge
    std::uint16_t textLength;  // the line as written, at `textAt` in the text kept
    std::int32_t from;         // the vertex entered, finished or timed, or the edge's start
    std::int32_t to;           // the edge's end
    std::int32_t entered;      // d=, of an enter or a table line
    std::int32_t finished;     // f=, of a finish or a table line
    long long number;          // where it stands in the file
    std::size_t textAt;
  };
  std::vector<Line> lines;  // in the order of the file
  bool isWalk = false;      // some line enters or finishes a vertex: compared step by step
  bool edgesGiven = false;  // a walk with edge lines; without any, only enters and finishes count
  std::string error;        // why the file was refused; empty when it was read
  int failure = 0;          // 1: the file can't be read; 2: a line is none of the forms

  // An id or a time larger than any vertex or time can be, however many digits it has: it is
  // no vertex, and no time of the search.
  static constexpr std::int32_t beyond = std::numeric_limits<std::int32_t>::max();
  // The longest a line can be before its first ':' or '#' or its end, the blanks at its start
  // and at its end not counted: far beyond any of the forms, even
  // with ids of hundreds of digits. A longer line is refused as soon as it is read that far,
  // so that a file of one endless line (or /dev/zero) is neither held nor read to its end.
  static constexpr std::size_t longestEntry = 4096;
  static_assert(longestEntry <= std::numeric_limits<std::uint16_t>::max(), "a Line's textLength");

  // The forms, as a message names them.
  static const char* forms() {
    return "'enter V d=T', 'U -> V CLASS', 'finish V f=T', 'V D/F' or 'V d=D f=F'";
  }

  // Reads the file; false, with `error` and `failure` set, when it can't be read or a line is
  // none of the forms. Each byte is looked at once, however long its line.
  bool read(const std::string& path) {
    name = path;
    errno = 0;
    // Closed however the reading ends, running out of memory included.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (file == nullptr) {
      return cannotRead(errno);
    }
    char chunk[1 << 16];
    std::size_t got;
    bool ok = true;
    bool first = true;
    while (ok && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      // fread fills the chunk but at the end, so a mark at the start is within the first.
      std::size_t mark = first ? byteOrderMark(chunk, got) : 0;
      first = false;
      ok = feed(chunk + mark, chunk + got);
    }
    int reason = errno;
    bool readError = std::ferror(file.get()) != 0;
    file.reset();
    if (ok && readError) {
      return cannotRead(reason);
    }
    return ok && finish();
  }

  // The same from text in memory, named `_name` in messages.
  bool parse(const std::string& text, const std::string& _name) {
    name = _name;
    std::size_t mark = byteOrderMark(text.data(), text.size());
    return feed(text.data() + mark, text.data() + text.size()) && finish();
  }

  // The length of the UTF-8 byte-order mark that editors on Windows put at the start of a
  // file, when `text` starts with one; 0 otherwise.
  static std::size_t byteOrderMark(const char* text, std::size_t length) {
    return length >= 3 && std::memcmp(text, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
  }

  // A line as the learner wrote it: its entry, without what follows a ':' or a '#', and
  // without the blanks around it.
  std::string textOf(const Line& line) const { return kept.substr(line.textAt, line.textLength); }

  // The ids of a line as written: the vertex it enters, finishes or times, or an edge's start;
  // and an edge's end.
  std::string fromText(const Line& line) const {
    std::vector<std::string> t = tokens(textOf(line));
    return t[line.kind == Line::enter || line.kind == Line::finish ? 1 : 0];
  }
  std::string toText(const Line& line) const { return tokens(textOf(line))[2]; }

 private:
  std::string name;
  long long lineNumber = 0;
  std::string kept;  // the text of every line of `lines`, one after another
  // The line being read: from its first byte that is not blank, up to a '#', and after its
  // first ':' no more than a message quotes or the summary's lines need to be told apart.
  std::string current;
  std::size_t colon = std::string::npos;  // where in `current` its first ':' is
  bool skipping = false;                  // the rest of the line is passed over
  static constexpr std::size_t keptAfterColon = 128;

  bool feed(const char* p, const char* end) {
    while (p < end) {
      if (skipping) {
        const void* newline = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        if (newline == nullptr) {
          return true;
        }
        p = static_cast<const char*>(newline);
        skipping = false;
      }
      char c = *p++;
      if (c == '\n') {
        if (!endLine()) {
          return false;
        }
      } else if (c == '#') {
        skipping = true;
      } else if (current.empty() && isBlank(c)) {
      } else if (colon != std::string::npos && current.size() - colon >= keptAfterColon) {
        skipping = true;
      } else if (colon == std::string::npos && current.size() >= longestEntry && isBlank(c)) {
        // Blanks after the longest entry (before a note, a CR of a CRLF line) are not held:
        // they count only if more of the entry follows them.
      } else if (colon == std::string::npos && current.size() >= longestEntry && c != ':') {
        ++lineNumber;
        return refuse(current, "is longer than any line of a walk or a table can be: more than " +
                                   std::to_string(longestEntry) +
                                   " bytes before its first ':' or '#' or its end");
      } else {
        if (c == ':' && colon == std::string::npos) {
          colon = current.size();
        }
        current += c;
      }
    }
    return true;
  }

  bool endLine() {
    bool ok = addLine(current);
    current.clear();
    colon = std::string::npos;
    skipping = false;
    return ok;
  }

  // After the last byte: the last line, when it has no newline.
  bool finish() { return (current.empty() || endLine()) && done(); }

  bool cannotRead(int reason) {
    error = "cannot read " + Quoted::fileName(name, true) + ": " +
            (reason != 0 ? std::strerror(reason) : "read failed");
    failure = 1;
    return false;
  }

  bool refuse(const std::string& text, const std::string& why) {
    error = Quoted::fileName(name, false) + ":" + std::to_string(lineNumber) + ": '" +
            Quoted::text(text, 60) + "' " + why;
    failure = 2;
    return false;
  }

  static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  // A vertex id or a time: digits only, as many as given; `beyond` past what any can be.
  static bool number(const std::string& token, std::int32_t& value) {
    if (token.empty() || token.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    long long v = 0;
    for (std::size_t i = 0; i < token.size() && v < beyond; ++i) {
      v = v * 10 + (token[i] - '0');
    }
    value = static_cast<std::int32_t>(std::min<long long>(v, beyond));
    return true;
  }

  // "d=6" (with `key` 'd') gives 6.
  static bool keyed(const std::string& token, char key, std::int32_t& value) {
    return token.size() > 2 && std::tolower(static_cast<unsigned char>(token[0])) == key &&
           token[1] == '=' && number(token.substr(2), value);
  }

  static std::string lower(std::string word) {
    for (char& c : word) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
  }

  // Whether `text` starts with `pattern`, where each '#' of the pattern stands for one digit or
  // more.
  static bool startsLike(const std::string& text, const char* pattern) {
    std::size_t i = 0;
    for (; *pattern != '\0'; ++pattern) {
      if (*pattern == '#') {
        std::size_t first = i;
        while (i < text.size() && isDigit(text[i])) {
          ++i;
        }
        if (i == first) {
          return false;
        }
      } else if (i < text.size() && text[i] == *pattern) {
        ++i;
      } else {
        return false;
      }
    }
    return true;
  }

  // The heading and the summary lines of --explain, which are not steps: anything else is.
  static bool isExplainsOwn(const std::string& text) {
    static const char* const own[] = {
        "The search, step by step (",
        "Edges: # tree, # back, # forward, # cross.",
        "No back edge: the graph has no cycle",
        "Back edge: #",
        "Back edges: #",
        "Cycle: #",
        "And # more cycle, one closed by each back edge not named.",
        "And # more cycles, one closed by each back edge not named.",
        "So no order of this graph can be topological",
    };
    for (const char* pattern : own) {
      if (startsLike(text, pattern)) {
        return true;
      }
    }
    return false;
  }

  // The words of an entry, what follows its first ':' left out; "3->1" reads as "3 -> 1".
  static std::vector<std::string> tokens(const std::string& text) {
    std::string words = text.substr(0, text.find(':'));
    std::vector<std::string> found;
    std::string token;
    for (std::size_t i = 0; i <= words.size(); ++i) {
      bool arrow = i + 1 < words.size() && words[i] == '-' && words[i + 1] == '>';
      if (i == words.size() || isBlank(words[i]) || arrow) {
        if (!token.empty()) {
          found.push_back(token);
          token.clear();
        }
        if (arrow) {
          found.push_back("->");
          ++i;
        }
      } else {
        token += words[i];
      }
    }
    return found;
  }

  // "-1", a number with a minus sign.
  static bool negative(const std::string& token) {
    return token.size() > 1 && token[0] == '-' &&
           token.find_first_not_of("0123456789", 1) == std::string::npos;
  }

  // What is wrong with a line that has the shape of a form but isn't one, in a learner's terms:
  // a negative id or time, or a class that is none of the four; empty for any other line.
  static std::string mistake(const std::vector<std::string>& words) {
    std::string keyword = lower(words[0]);
    bool step = words.size() == 3 && (keyword == "enter" || keyword == "finish");
    bool edge = words.size() == 4 && words[1] == "->";
    std::vector<std::string> ids, times;
    if (step) {
      ids = {words[1]};
      times = {words[2].substr(std::min<std::size_t>(2, words[2].size()))};
    } else if (edge) {
      ids = {words[0], words[2]};
    } else if (words.size() == 2) {
      ids = {words[0]};
      std::size_t slash = words[1].find('/');
      times = {words[1].substr(0, slash)};
      if (slash != std::string::npos) {
        times.push_back(words[1].substr(slash + 1));
      }
    } else if (words.size() == 3) {
      ids = {words[0]};
      for (std::size_t k = 1; k < 3; ++k) {
        times.push_back(words[k].substr(std::min<std::size_t>(2, words[k].size())));
      }
    }
    for (const std::string& id : ids) {
      if (negative(id)) {
        return "has a negative id, " + id + ": vertex ids are 0 or more";
      }
    }
    for (const std::string& time : times) {
      if (negative(time)) {
        return "has a negative time, " + time + ": the clock starts at 1";
      }
    }
    std::int32_t id = 0;
    if (edge && number(words[0], id) && number(words[2], id)) {
      return "has '" + Quoted::text(words[3], 60) +
             "' for a class: an edge is tree, back, forward or cross";
    }
    return "";
  }

  bool addLine(const std::string& line) {
    ++lineNumber;
    std::size_t last = line.size();
    while (last > 0 && isBlank(line[last - 1])) {
      --last;
    }
    std::string text = line.substr(0, last);
    if (text.empty() || isExplainsOwn(text)) {
      return true;
    }
    std::vector<std::string> words = tokens(text);
    if (words.empty()) {
      return refuse(text, std::string("is none of the forms ") + forms());
    }
    Line entry{Line::times, 0, 0, -1, -1, -1, -1, lineNumber, 0};
    std::string keyword = lower(words[0]);
    bool ok = false;
    if (words.size() == 3 && (keyword == "enter" || keyword == "finish")) {
      entry.kind = keyword == "enter" ? Line::enter : Line::finish;
      ok = number(words[1], entry.from) &&
           (keyword == "enter" ? keyed(words[2], 'd', entry.entered)
                               : keyed(words[2], 'f', entry.finished));
    } else if (words.size() == 4 && words[1] == "->") {
      entry.kind = Line::edge;
      static const char* const classes[] = {"tree", "back", "forward", "cross"};
      std::string c = lower(words[3]);
      for (unsigned char k = 0; k < 4; ++k) {
        if (c == classes[k]) {
          entry.edgeClass = k;
          ok = number(words[0], entry.from) && number(words[2], entry.to);
        }
      }
    } else if (words.size() == 2) {
      std::size_t slash = words[1].find('/');
      ok = slash != std::string::npos && number(words[0], entry.from) &&
           number(words[1].substr(0, slash), entry.entered) &&
           number(words[1].substr(slash + 1), entry.finished);
    } else if (words.size() == 3) {
      ok = number(words[0], entry.from) && keyed(words[1], 'd', entry.entered) &&
           keyed(words[2], 'f', entry.finished);
    }
    if (!ok) {
      std::string why = mistake(words);
      return refuse(text, why.empty() ? std::string("is none of the forms ") + forms() : why);
    }
    // The entry as written, for the verdict to quote: up to its ':', without blanks around.
    std::string entryText = text.substr(0, std::min(text.find(':'), text.size()));
    while (!entryText.empty() && isBlank(entryText.back())) {
      entryText.pop_back();
    }
    entry.textAt = kept.size();
    entry.textLength = static_cast<std::uint16_t>(entryText.size());
    kept += entryText;
    lines.push_back(entry);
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
          return refuse(textOf(line),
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

  // The learner's line, as written.
  std::string yours(const Line& l) const { return Quoted::text(walk.textOf(l), 60); }

  // What is plainly wrong with a learner's line whatever the search does, or nothing: its ids
  // named as written. `edge`: whether the graph has the edge of an edge line.
  std::string aside(const Line& l, bool edge) const {
    if (!isVertex(l.from)) {
      return " (" + Quoted::text(walk.fromText(l), 60) + " is not a vertex of this graph)";
    }
    if (l.kind == Line::edge && !edge) {
      return " (this graph has no edge " + Quoted::text(walk.fromText(l), 60) + " -> " +
             Quoted::text(walk.toText(l), 60) + ")";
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
          << aside(l, isEdge(l.from, l.to)) << ", but the search has ended after " << total
          << " steps, every vertex entered and finished.\n";
    } else if (k == mine.size()) {
      long long left = total - static_cast<long long>(k);
      out << "Step " << step << ": your walk ends here, " << left
          << (left == 1 ? " step" : " steps") << " short of the search's " << total << "; "
          << does(at) << ": " << why(at, nullptr) << ".\n";
    } else {
      const Line& l = mine[k];
      out << "Step " << step << " (line " << l.number << "): you have \"" << yours(l) << '"'
          << aside(l, isEdge(l.from, l.to)) << "; ";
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
    // The ids of a vertex's list, sorted the first time a line names one of its edges: a table
    // may name the edges of a vertex of thousands of them hundreds of thousands of times.
    std::vector<std::vector<int>> sortedList(static_cast<std::size_t>(n));
    std::vector<char> sorted(static_cast<std::size_t>(n), 0);
    auto hasEdge = [&](int u, long long v) {
      std::vector<int>& ids = sortedList[u];
      if (!sorted[u]) {
        sorted[u] = 1;
        for (const Node* e = g->getAdjVertices(u); e != nullptr; e = e->next) {
          ids.push_back(e->id);
        }
        std::sort(ids.begin(), ids.end());
      }
      return v >= 0 && v <= std::numeric_limits<int>::max() &&
             std::binary_search(ids.begin(), ids.end(), static_cast<int>(v));
    };
    for (const Line& l : walk.lines) {
      std::string verdict;
      bool edge = l.kind == Line::edge && isVertex(l.from) && hasEdge(l.from, l.to);
      if (!isVertex(l.from) || (l.kind == Line::edge && !edge)) {
        verdict = aside(l, edge).substr(2);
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
        out << "And " << wrongCount - shown
            << (wrongCount - shown == 1 ? " more entry is wrong.\n" : " more entries are wrong.\n");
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
