#ifndef TOPOSORT_LEARNER_WALK_H
#define TOPOSORT_LEARNER_WALK_H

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

#include "quoted.h"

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
    unsigned char edgeClass;   // an Explain::EdgeClass, for an edge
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

#endif  // TOPOSORT_LEARNER_WALK_H
