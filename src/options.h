#ifndef TOPOSORT_OPTIONS_H
#define TOPOSORT_OPTIONS_H

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "quoted.h"

// Largest vertex count accepted: its head array, flags and listings still fit a desktop machine.
// The fuzz build lowers it, so that the legitimately long listings of a huge graph aren't taken
// for hangs.
#ifndef TOPOSORT_MAX_VERTEX_COUNT
#define TOPOSORT_MAX_VERTEX_COUNT 10000000
#endif
constexpr int maxVertexCount = TOPOSORT_MAX_VERTEX_COUNT;

// The command line, read as GNU's tools read theirs: long options in any order, a value either
// after '=' or as the next argument, "--" ending the options. Everything the options ask for
// happens after the dialogue, which stays the same with or without them.
class Options {
 public:
  // One id of a --check answer: its text as given, for messages, and its value, or `outside`
  // when it has too many digits for any vertex.
  struct AnswerId {
    std::string text;
    long long value;
  };
  static constexpr long long outside = -1;
  // An answer file is refused, as soon as it is read that far, past this many bytes (more than
  // the largest graph's order takes, written as the program prints it or one id a line, or its
  // cycle with " -> " between the ids), or past one id more than the largest graph has
  // vertices: a file that is no answer (/dev/zero, /dev/urandom) is neither read on nor held.
  static constexpr long long longestAnswerFile = 128LL << 20;
  static constexpr long long mostAnswerIds = maxVertexCount + 1LL;

  bool help = false;
  bool version = false;
  bool explain = false;
  bool kahn = false;
  bool check = false;
  std::vector<AnswerId> answer;  // the --check ORDER, in the order given
  bool checkWalk = false;
  std::string walkFile;  // the --check-walk FILE
  bool checkCycle = false;
  std::vector<AnswerId> cycle;  // the --check-cycle CYCLE, in the order given
  // "--check=@FILE", "--check-cycle=@FILE": the answer is the text of FILE, read by
  // readAnswerFiles(), since a command line can't hold a long one; empty: none.
  std::string answerFile;
  std::string cycleFile;
  bool dot = false;
  std::string dotFile;  // the --dot FILE; "-": standard output
  std::string error;    // what is wrong with the command line; empty when nothing

  // One option: the parsing, its errors, learning() and --help all come from this table.
  struct Option {
    const char* name;   // "--check-walk"
    char letter;        // its short form, as 'h' for -h; 0: none
    const char* value;  // the name of its value in --help, as "FILE"; null: it takes none
    bool learning;      // it adds to what follows the order, so the search is recorded
    bool Options::*given;
    void (Options::*take)(const std::string&);  // what reads its value; null without one
    const char* help;                           // its lines of --help, one '\n' after each
    const char* note;  // a line of --help after them, not indented; null: none
  };

  static const std::vector<Option>& table() {
    static const std::vector<Option> options = {
        {"--explain", 0, nullptr, true, &Options::explain, nullptr,
         "the walk of the search: each vertex entered (d=time) and\n"
         "finished (f=time), each edge looked at with its class\n"
         "(tree, back, forward, cross), and a cycle if there is one\n",
         nullptr},
        {"--kahn", 0, nullptr, true, &Options::kahn, nullptr,
         "Kahn's algorithm, the other topological sort, step by step:\n"
         "in-degrees, a first-in-first-out queue, its order, and the\n"
         "vertices left over by a cycle, with one cycle among them\n",
         nullptr},
        {"--check", 0, "ORDER", true, &Options::check, &Options::takeAnswer,
         "whether ORDER, your answer (ids separated by blanks and/or\n"
         "commas), is a topological order of the graph entered,\n"
         "and if so whether it is the depth-first one or Kahn's\n",
         nullptr},
        {"--check-walk", 0, "FILE", true, &Options::checkWalk, &Options::takeWalk,
         "whether FILE, the search as you worked it by hand, is the\n"
         "one run: a walk in the form of --explain, or a table of\n"
         "times ('V d/f') and classes ('U -> V CLASS'); the first\n"
         "difference is explained\n",
         nullptr},
        {"--check-cycle", 0, "CYCLE", true, &Options::checkCycle, &Options::takeCycle,
         "whether CYCLE (ids separated by blanks, commas or '->') is\n"
         "a cycle of the graph\n",
         "ORDER or CYCLE given as @FILE is read from FILE: an answer of any length"},
        {"--dot", 0, "FILE", true, &Options::dot, &Options::takeDot,
         "write the graph as Graphviz DOT to FILE ('-' for standard\n"
         "output, after everything else)\n",
         nullptr},
        {"--help", 'h', nullptr, false, &Options::help, nullptr, "display this help and exit\n",
         nullptr},
        {"--version", 0, nullptr, false, &Options::version, nullptr,
         "output version information and exit\n", nullptr},
    };
    return options;
  }

  Options(int argc, char** argv) {
    bool optionsEnded = false;
    for (int i = 1; i < argc && error.empty(); ++i) {
      std::string arg = argv[i];
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        // The dialogue reads standard input only: there is nothing an operand could name.
        error = "extra operand '" + Quoted::text(arg, 60) + "'";
        continue;
      }
      if (arg == "--") {
        optionsEnded = true;
        continue;
      }
      const Option* option = nullptr;
      bool attached = false;  // "--name=VALUE"
      for (const Option& o : table()) {
        std::string name = o.name;
        if (arg == name || (o.letter != 0 && arg == std::string("-") + o.letter)) {
          option = &o;
        } else if (arg.compare(0, name.size() + 1, name + "=") == 0) {
          option = &o;
          attached = true;
        }
      }
      if (option == nullptr) {
        error = arg.compare(0, 2, "--") == 0 || arg.size() > 2
                    ? "unrecognized option '" + Quoted::text(arg, 60) + "'"
                    : "invalid option -- '" + Quoted::text(arg.substr(1)) + "'";
      } else if (option->value == nullptr && attached) {
        error = std::string("option '") + option->name + "' doesn't allow an argument";
      } else if (option->value == nullptr) {
        this->*option->given = true;
      } else if (!attached && i + 1 >= argc) {
        error = std::string("option '") + option->name + "' requires an argument";
      } else {
        value = attached ? arg.substr(std::string(option->name).size() + 1) : argv[++i];
        this->*option->given = true;
        (this->*option->take)(value);
      }
    }
    if (error.empty()) {
      refuseOverwriting();
    }
  }

  // Whether the run goes beyond the plain dialogue, so that the search has to be recorded.
  bool learning() const {
    for (const Option& o : table()) {
      if (o.learning && this->*o.given) {
        return true;
      }
    }
    return false;
  }

  // Whether a block goes to standard output after the order: every learning option writes one
  // there but a picture written into a file.
  bool blocksAfterOrder() const {
    for (const Option& o : table()) {
      if (o.learning && this->*o.given && o.given != &Options::dot) {
        return true;
      }
    }
    return dot && dotFile == "-";
  }

  // Reads the answers given as "@FILE", before the dialogue. Returns 0 when there are none or
  // they were read; 1, with `error` set, for a file that can't be read; 2 for one that holds
  // something other than ids. `reading`: the name of the file being read, quoted.
  int readAnswerFiles(std::string& reading) {
    if (!answerFile.empty()) {
      reading = Quoted::fileName(answerFile, true);
      int status = readFile(answerFile, "answer for --check", false, answer);
      if (status != 0) {
        return status;
      }
    }
    if (!cycleFile.empty()) {
      reading = Quoted::fileName(cycleFile, true);
      int status = readFile(cycleFile, "cycle for --check-cycle", true, cycle);
      if (status == 0 && cycle.empty()) {
        error = "invalid cycle for --check-cycle in " + Quoted::fileName(cycleFile, true) +
                ": no vertex given";
        status = 2;
      }
      return status;
    }
    return 0;
  }

  static const char* usageHint() { return "Try 'toposort --help' for more information."; }

  static std::string helpText() {
    std::string text =
        "Usage: toposort [OPTION]...\n"
        "Read a vertex count and then pairs of vertex ids from standard input, each pair a\n"
        "directed edge; print the adjacency lists after every pair and, after a pair with a\n"
        "negative value, the vertices in reverse postorder of a depth-first search: for a\n"
        "graph without cycles, a topological order.\n"
        "\n"
        "Without options that dialogue is all. The options add to it, after the order:\n";
    // GNU's layout: the names from column 2 or 6, the help from column 21, its further lines
    // from column 23; a name too long for its column has the help start on the next line.
    for (const Option& o : table()) {
      std::string names = o.letter != 0 ? std::string("  -") + o.letter + ", " : "      ";
      names += o.name + (o.value != nullptr ? std::string(" ") + o.value : "");
      text += names.size() < 21 ? names + std::string(21 - names.size(), ' ')
                                : names + "\n" + std::string(21, ' ');
      std::string help = o.help;
      for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
        end = help.find('\n', at);
        text += (at == 0 ? "" : std::string(23, ' ')) + help.substr(at, end - at) + "\n";
      }
      if (o.note != nullptr) {
        text += std::string("  ") + o.note + "\n";
      }
    }
    return text +
           "\n"
           "Exit status:\n"
           " 0  the dialogue ran its course (and every answer checked is right)\n"
           " 1  a failure: vertex count refused, out of memory, read or write error, a --dot\n"
           "      file not written, a --check-walk or @FILE file not read\n"
           " 2  bad usage, or a line of the --check-walk file that is none of its forms\n"
           " 3  an answer checked is wrong: --check, --check-walk or --check-cycle\n"
           "\n"
           "Example: printf '3\\n0 1\\n1 2\\n-1 -1\\n' | toposort --explain\n"
           "Full documentation: man toposort (before installing: man -l build/toposort.1)\n";
  }

 private:
  std::string value;  // the value of the option just read

  // What reads the value of each option that has one.
  void takeAnswer(const std::string& text) {
    check = fromFile("--check", answerFile) || readIds(text, "answer for --check", false, answer);
  }
  void takeWalk(const std::string& text) {
    if (text.empty()) {
      error = "option '--check-walk' needs a file name";
    } else if (text == "-") {
      error = notStandardInput("--check-walk", "the walk");
    }
    walkFile = text;
  }
  void takeCycle(const std::string& text) {
    checkCycle = fromFile("--check-cycle", cycleFile) ||
                 readIds(text, "cycle for --check-cycle", true, cycle);
    if (checkCycle && cycleFile.empty() && cycle.empty()) {
      error = "invalid cycle for --check-cycle: no vertex given";
    }
  }
  void takeDot(const std::string& text) {
    if (text.empty()) {
      error = "option '--dot' needs a file name, or '-' for standard output";
    }
    dotFile = text;
  }

  // Whether the value just read is "@FILE", whose name then goes into `file`.
  bool fromFile(const char* option, std::string& file) {
    if (value.empty() || value[0] != '@') {
      file.clear();
      return false;
    }
    file = value.substr(1);
    if (file.empty()) {
      error = std::string("option '") + option + "' needs a file name after '@'";
    } else if (file == "-") {
      error = notStandardInput(option, "the answer");
    }
    return true;
  }

  // Reads an answer file as it comes, a chunk at a time, so that one that is no answer is
  // refused at its first word that is no id, or once it is longer than any answer can be.
  int readFile(const std::string& path, const char* what, bool arrows, std::vector<AnswerId>& ids) {
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    std::string named = std::string(what) + " in " + Quoted::fileName(path, true);
    IdReader reader(named.c_str(), arrows, ids, error);
    char chunk[1 << 16];
    std::size_t got;
    long long total = 0;
    bool ok = true;
    while (ok && file != nullptr && (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      // fread fills the chunk but at the end, so a byte-order mark at the start is in the first.
      std::size_t mark =
          total == 0 && got >= 3 && std::memcmp(chunk, "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
      total += static_cast<long long>(got);
      if (total > longestAnswerFile) {
        error = Quoted::fileName(path, true) + " is longer than any " + what +
                " can be: more than " + std::to_string(longestAnswerFile) + " bytes";
        return 2;
      }
      ok = reader.feed(chunk + mark, chunk + got);
    }
    int reason = errno;
    if (file == nullptr || std::ferror(file.get()) != 0) {
      error = "cannot read " + Quoted::fileName(path, true) + ": " +
              (reason != 0 ? std::strerror(reason) : "read failed");
      return 1;
    }
    return ok && reader.finish() ? 0 : 2;
  }

  // The ids of an answer, separated by blanks and/or commas, or of a cycle, where "->" also
  // separates, so that the program's own output ("4, 5, 6, ", "1 -> 2 -> 1") reads as it is.
  // Anything but an integer is a usage error.
  bool readIds(const std::string& text, const char* what, bool arrows, std::vector<AnswerId>& ids) {
    IdReader reader(what, arrows, ids, error);
    return reader.feed(text.data(), text.data() + text.size()) && reader.finish();
  }

  static bool isSeparator(char c) {
    return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
  }

 public:
  // Reads ids from text that comes in pieces, each byte once; refuses more than `_most` of them.
  class IdReader {
   public:
    IdReader(const char* _what, bool _arrows, std::vector<AnswerId>& _ids, std::string& _error,
             long long _most = mostAnswerIds)
        : what(_what), arrows(_arrows), ids(_ids), error(_error), most(_most) {
      ids.clear();
    }

    // False, with the error set, at the first word that is no id.
    bool feed(const char* p, const char* end) {
      for (; p < end; ++p) {
        char c = *p;
        if (dash) {
          dash = false;
          if (c == '>') {
            if (!endToken()) {
              return false;
            }
            continue;
          }
          token += '-';
        }
        if (arrows && c == '-') {
          dash = true;  // "->" ends an id; a '-' before anything else is part of one
        } else if (isSeparator(c)) {
          if (!endToken()) {
            return false;
          }
        } else {
          token += c;
          // Enough of a word that is no id to quote it as a message does: no need to read on.
          if (token.size() > quoted && !isId(token)) {
            return endToken();
          }
        }
      }
      return true;
    }

    // After the last piece: the last id, when nothing follows it.
    bool finish() {
      if (dash) {
        dash = false;
        token += '-';
      }
      return endToken();
    }

   private:
    static constexpr std::size_t quoted = 64;  // more than a message shows of a word
    const char* what;
    bool arrows;
    std::vector<AnswerId>& ids;
    std::string& error;
    long long most;
    std::string token;  // the id being read
    bool dash = false;  // a '-' just read, which may start "->"

    // Digits, after a sign; a word that only starts so is no id either, but it may become one.
    static bool isId(const std::string& word) {
      std::size_t digits = word[0] == '-' || word[0] == '+' ? 1 : 0;
      return word.find_first_not_of("0123456789", digits) == std::string::npos;
    }

    bool endToken() {
      if (token.empty()) {
        return true;
      }
      std::size_t digits = token[0] == '-' || token[0] == '+' ? 1 : 0;
      if (digits == token.size() || !isId(token)) {
        error = std::string("invalid ") + what + ": '" + Quoted::text(token, 60) +
                "' is not a vertex id";
        return false;
      }
      if (static_cast<long long>(ids.size()) >= most) {
        error = std::string("invalid ") + what + ": more than " + std::to_string(most) +
                " ids, and no graph has more than " + std::to_string(most - 1) + " vertices";
        return false;
      }
      long long v = 0;
      for (std::size_t k = digits; k < token.size() && v != outside; ++k) {
        v = v * 10 + (token[k] - '0');
        if (v > 10000000000LL) {
          v = outside;  // more than any vertex count; no need to know how much more
        }
      }
      ids.push_back(AnswerId{token, token[0] == '-' && v != 0 ? outside : v});
      token.clear();
      return true;
    }
  };

 private:
  // Standard input holds the dialogue, so '-' can't be the file an option reads.
  static std::string notStandardInput(const char* option, const char* what) {
    return std::string("option '") + option + "' reads a file, and '-' would be standard input, " +
           "which holds the dialogue: give " + what + " in a file ('./-' for one named '-')";
  }

  // A picture written over a file the run reads would destroy the learner's work: refused
  // before anything is read, however the two names are written.
  void refuseOverwriting() {
    if (!dot || dotFile == "-") {
      return;
    }
    const std::pair<const std::string*, const char*> inputs[] = {
        {&walkFile, "--check-walk"}, {&answerFile, "--check"}, {&cycleFile, "--check-cycle"}};
    for (const auto& input : inputs) {
      std::error_code ignored;
      if (!input.first->empty() && std::filesystem::equivalent(*input.first, dotFile, ignored)) {
        error = "the --dot file " + Quoted::fileName(dotFile, true) + " is the " + input.second +
                " file " + Quoted::fileName(*input.first, true) +
                ": the picture would overwrite it";
        return;
      }
    }
  }
};

#endif  // TOPOSORT_OPTIONS_H
