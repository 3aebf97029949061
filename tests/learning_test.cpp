// The learning mode's pieces where the transcript table would need sessions of hundreds of lines
// or files of megabytes: ordinals past 100, deep walks, the counts at which "and N more"
// starts, walk files with lines of any length, and names and arguments that hold control bytes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "check.h"
#include "depth_first_order.h"
#include "dot.h"
#include "explain.h"
#include "graph.h"
#include "kahn.h"
#include "options.h"
#include "quoted.h"
#include "test_support.h"
#include "text_out.h"
#include "walk_check.h"

namespace {

using LearningTest = CapturedOutput;

// A searched graph and what the learning mode writes about it.
struct Searched {
  Graph g;
  SearchRecord record;
  DepthFirstOrder dfo;
  Explain story;

  Searched(int n, const std::vector<std::pair<int, int>>& pairs)
      : g(n, true),
        record(n, static_cast<int>(pairs.size())),
        dfo(build(g, pairs), &record),
        story(record) {}

  static Graph* build(Graph& g, const std::vector<std::pair<int, int>>& pairs) {
    for (const auto& p : pairs) {
      g.addEdge(p.first, p.second);
    }
    return &g;
  }

  std::string explained() {
    std::stringbuf written;
    {
      TextOut out(&written);
      story.write(out);
    }
    return written.str();
  }

  // The verdict of --check on the ids `order`.
  std::string checked(const std::vector<int>& order) {
    std::vector<Options::AnswerId> answer;
    for (int v : order) {
      answer.push_back(Options::AnswerId{std::to_string(v), v});
    }
    std::vector<int> printed = orderOf(dfo);
    std::stringbuf written;
    {
      TextOut out(&written);
      Kahn kahn(&g);
      Check(&g, story, printed, {-1, -1}, kahn.order()).write(out, answer);
    }
    return written.str();
  }

  std::string picture() {
    std::vector<int> printed = orderOf(dfo);
    Explain::BackEdges backEdges = story.backEdges();
    std::stringbuf written;
    {
      TextOut out(&written);
      Dot(&g, story, record, printed, backEdges).write(out);
    }
    return written.str();
  }

  // The verdict of --check-walk on the file `text`, or why the file was refused.
  std::string walkChecked(const std::string& text) {
    LearnerWalk walk;
    if (!walk.parse(text, "walk.txt")) {
      return walk.error;
    }
    std::stringbuf written;
    {
      TextOut out(&written);
      WalkCheck(&g, story, record, walk).write(out);
    }
    return written.str();
  }
};

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++found;
  }
  return found;
}

TEST(DotTest, OrdinalsPastOneHundred) {
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},       {11, "11th"},
      {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},     {23, "23rd"},
      {101, "101st"}, {102, "102nd"}, {103, "103rd"}, {111, "111th"},   {112, "112th"},
      {113, "113th"}, {121, "121st"}, {211, "211th"}, {1011, "1011th"}, {1001, "1001st"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Dot::ordinal(c.first), c.second);
  }
}

// On a chain each step's depth is known without the program: "enter i" and "finish i" at i,
// the edge i -> i+1 at i+1. The indent is two blanks a level, down to level 16.
TEST_F(LearningTest, WalkIndentGrowsToLevelSixteenAndNoFurther) {
  const int n = 20;
  std::vector<std::pair<int, int>> chain;
  for (int i = 0; i + 1 < n; ++i) {
    chain.emplace_back(i, i + 1);
  }
  Searched s(n, chain);
  std::istringstream lines(s.explained());
  std::string line;
  std::getline(lines, line);  // the heading
  int steps = 0;
  while (std::getline(lines, line) && !line.empty()) {
    std::size_t indent = line.find_first_not_of(' ');
    std::istringstream words(line.substr(indent));
    std::string first;
    int v;
    words >> first;
    int depth = first == "enter" || first == "finish" ? (words >> v, v) : std::stoi(first) + 1;
    EXPECT_EQ(indent, 2u * static_cast<unsigned>(std::min(depth, 16))) << line;
    ++steps;
  }
  EXPECT_EQ(steps, 3 * n - 1);
}

// k loops are k back edges, each closing a cycle of its own.
TEST_F(LearningTest, BackEdgesAndCyclesNamedUpToTenThenHowManyMore) {
  struct Case {
    int loops;
    const char* backEdgesEnd;  // how the line of back edges ends
    int cycleLines;
    const char* more;  // the line after the cycles, or "" for none
  };
  const Case cases[] = {
      {1, "Back edge: 0 -> 0.\n", 1, ""},
      {10, ", 9 -> 9.\n", 10, ""},
      {11, ", 9 -> 9 and 1 more.\n", 10,
       "And 1 more cycle, one closed by each back edge not named.\n"},
      {13, ", 9 -> 9 and 3 more.\n", 10,
       "And 3 more cycles, one closed by each back edge not named.\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> loops;
    for (int v = 0; v < c.loops; ++v) {
      loops.emplace_back(v, v);
    }
    Searched s(c.loops, loops);
    std::string text = s.explained();
    std::string backEdges = text.substr(text.find("Back edge"));
    backEdges = backEdges.substr(0, backEdges.find('\n') + 1);
    EXPECT_EQ(backEdges.substr(backEdges.size() - std::string(c.backEdgesEnd).size()),
              c.backEdgesEnd)
        << c.loops << " loops";
    int cycles = 0;
    for (std::size_t at = text.find("\nCycle: "); at != std::string::npos;
         at = text.find("\nCycle: ", at + 1)) {
      ++cycles;
    }
    EXPECT_EQ(cycles, c.cycleLines) << c.loops << " loops";
    EXPECT_NE(text.find("Cycle: 0 -> 0, a loop\n"), std::string::npos);
    if (*c.more == '\0') {
      EXPECT_EQ(text.find(" more"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.more), std::string::npos) << text;
    }
    // The picture draws in red the cycles that the walk names, and no others.
    std::string dot = s.picture();
    EXPECT_EQ(count(dot, "class=\"back cycle\""), static_cast<std::size_t>(c.cycleLines))
        << c.loops << " loops";
    EXPECT_EQ(count(dot, "label=\"cycle "), static_cast<std::size_t>(c.cycleLines))
        << c.loops << " loops";
  }
}

// The answer 0..k-1 on the edges i+1 -> i puts every one of them backwards.
TEST_F(LearningTest, EdgesPlacedBackwardsNamedUpToTenThenHowManyMore) {
  const std::pair<int, const char*> cases[] = {
      {2, "the edge 1 -> 0 points backwards, 0 is placed before 1."},
      {10,
       "9 edges point backwards: 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 3, 5 -> 4, 6 -> 5, 7 -> 6, "
       "8 -> 7 and 9 -> 8.\n"},
      {11,
       "10 edges point backwards: 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 3, 5 -> 4, 6 -> 5, 7 -> 6, "
       "8 -> 7, 9 -> 8 and 10 -> 9.\n"},
      {12,
       "11 edges point backwards: 1 -> 0, 2 -> 1, 3 -> 2, 4 -> 3, 5 -> 4, 6 -> 5, 7 -> 6, "
       "8 -> 7, 9 -> 8, 10 -> 9 and 1 more.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> order;
    for (int v = 0; v < c.first; ++v) {
      order.push_back(v);
      if (v > 0) {
        pairs.emplace_back(v, v - 1);
      }
    }
    std::string verdict = Searched(c.first, pairs).checked(order);
    EXPECT_NE(verdict.find(c.second), std::string::npos) << verdict;
  }
}

// A table of k entries, each a wrong time of a vertex of the graph without edges.
TEST_F(LearningTest, WrongTableEntriesNamedUpToTenThenHowManyMore) {
  const std::pair<int, const char*> cases[] = {
      {10, ""}, {11, "And 1 more entry is wrong.\n"}, {12, "And 2 more entries are wrong.\n"}};
  for (const auto& c : cases) {
    std::string table;
    for (int v = 0; v < c.first; ++v) {
      table += std::to_string(v) + " 0/0\n";
    }
    Searched s(c.first, {});
    std::string verdict = s.walkChecked(table);
    EXPECT_EQ(count(verdict, "\nLine "), 10u) << verdict;
    EXPECT_NE(verdict.find("Line 10: you have \"9 0/0\""), std::string::npos) << verdict;
    if (*c.second == '\0') {
      EXPECT_EQ(verdict.find("more"), std::string::npos) << verdict;
    } else {
      EXPECT_NE(verdict.find("are not the search's.\n"), std::string::npos) << verdict;
      EXPECT_NE(verdict.find(std::string(".\n") + c.second), std::string::npos) << verdict;
    }
  }
}

// Only what comes before a ':' or '#' has to be held: a comment, a reason or a cycle of the
// summary may be as long as it likes, and the next line is read as usual. More than 4096 bytes
// before either is refused with the line's number, the file's last line without a newline too.
TEST_F(LearningTest, WalkLinesOfAnyLengthButTheirEntries) {
  Searched s(2, {{0, 1}});
  const std::string many(1 << 20, 'x');
  std::string walk = "enter 0 d=1  # " + many + "\n0 -> 1 tree: " + many + "\nCycle: 0 -> " + many +
                     "\nenter 1 d=2\nfinish 1 f=3\nfinish 0 f=4";
  EXPECT_EQ(s.walkChecked(walk).rfind("Walk check: right: all 5 steps", 0), 0u)
      << s.walkChecked(walk).substr(0, 300);
  const std::string right = "0 1/4\n1 2/3\n0 -> 1 tree\n";
  struct Case {
    std::string file;
    const char* error;  // the start of the refusal
  };
  // Entries of exactly 4096 bytes, however their lines end: read, and the id no vertex.
  const std::string longest = std::string(4090, '1') + " 1/2";
  const Case cases[] = {
      {right + longest, ""},
      {right + longest + "\r\n", ""},
      {right + longest + "   \t\r\n", ""},
      {right + longest + ": mine", ""},
      {right + longest + "  # mine", ""},
      {"  \t" + right + longest, ""},
      {right + std::string(4097, '1') + "\n0 1/4\n", "walk.txt:4: '1111"},
      {right + longest + ":" + std::string(1 << 20, 'x'), ""},
      // Blanks past the longest entry count once more of the entry follows them.
      {right + longest + "  3\n", "walk.txt:4: '1111"},
      {right + "0 " + std::string(5000, ' ') + "1/4", "walk.txt:4: '0    "},
      {right + std::string(1 << 20, '\0'), "walk.txt:4: '\\000\\000"},
  };
  for (const Case& c : cases) {
    std::string verdict = s.walkChecked(c.file);
    if (*c.error == '\0') {
      EXPECT_NE(verdict.find(" is not a vertex of this graph"), std::string::npos)
          << verdict.substr(0, 300);
      continue;
    }
    EXPECT_EQ(verdict.rfind(c.error, 0), 0u) << verdict;
    EXPECT_NE(verdict.find("...' is longer than any line of a walk or a table can be: more than "
                           "4096 bytes before its first ':' or '#' or its end"),
              std::string::npos)
        << verdict;
    EXPECT_LT(verdict.size(), 200u);
  }
}

// A line in the shape of a form with one thing wrong is told what, not only the forms.
TEST_F(LearningTest, WalkLinesNearlyInAFormToldWhatIsWrong) {
  Searched s(2, {{0, 1}});
  const std::pair<const char*, const char*> cases[] = {
      {"-1 -> 1 tree", "has a negative id, -1: vertex ids are 0 or more"},
      {"0 -> -12 back", "has a negative id, -12: vertex ids are 0 or more"},
      {"enter -3 d=1", "has a negative id, -3: vertex ids are 0 or more"},
      {"finish 0 F=-8", "has a negative time, -8: the clock starts at 1"},
      {"0 -1/4", "has a negative time, -1: the clock starts at 1"},
      {"0 1/-4", "has a negative time, -4: the clock starts at 1"},
      {"-0 d=1 f=4", "has a negative id, -0: vertex ids are 0 or more"},
      {"0 d=1 f=-4", "has a negative time, -4: the clock starts at 1"},
      {"0 -> 1 Sideways", "has 'Sideways' for a class: an edge is tree, back, forward or cross"},
      {"0->1 tre\033[2J", "has 'tre\\033[2J' for a class: an edge is tree, back, forward or cross"},
      {"0 -> x tree", "is none of the forms"},
      {"0 -> 1 tree extra", "is none of the forms"},
      {"- -> 1 tree", "is none of the forms"},
      {": 0 -> 1 tree", "is none of the forms"},
  };
  for (const auto& c : cases) {
    std::string error = s.walkChecked(std::string("0 1/4\n") + c.first + "\n");
    std::string start = std::string("walk.txt:2: '") + c.first + "' ";
    if (std::string(c.first).find('\033') != std::string::npos) {
      start = "walk.txt:2: '0->1 tre\\033[2J' ";
    }
    EXPECT_EQ(error.rfind(start + c.second, 0), 0u) << c.first << ": " << error;
  }
}

// A table's edges are looked up in lists held in the order typed, not sorted.
TEST_F(LearningTest, TableEdgesFoundWhereverTheyStandInTheirList) {
  Searched s(5, {{0, 3}, {0, 1}, {0, 4}, {0, 2}, {2, 1}});
  std::string verdict = s.walkChecked(
      "0 -> 2 tree\n0 -> 4 tree\n0 -> 1 tree\n0 -> 3 tree\n"
      "2 -> 1 cross\n0 -> 0 tree\n2 -> 4 tree\n");
  EXPECT_EQ(verdict.rfind("Table check: wrong: 2 of the 7 entries given are not the search's.\n"
                          "Line 6: you have \"0 -> 0 tree\"; this graph has no edge 0 -> 0.\n"
                          "Line 7: you have \"2 -> 4 tree\"; this graph has no edge 2 -> 4.\n"
                          "Not given: the times of 0, 1, 2, 3 and 4.\n",
                          0),
            0u)
      << verdict;
  EXPECT_EQ(s.walkChecked("0 -> 3 tree\n"),
            "Table check: right: the one entry given is the search's.\n"
            "Not given: the times of 0, 1, 2, 3 and 4; the classes of 4 edges, 0 -> 1, 0 -> 4, "
            "0 -> 2 and 2 -> 1.\n"
            "Compared with the search the program ran: roots in ascending id order, each list in "
            "the order its pairs were typed.\n");
  Searched chain(2, {{0, 1}});
  EXPECT_NE(chain.walkChecked("0 1/4\n1 2/3\n").find("Not given: the class of 0 -> 1.\n"),
            std::string::npos);
}

// An answer is read a piece at a time: ids and "->" across the pieces' ends, and at most so
// many ids.
TEST(AnswerReaderTest, PiecesAndTheMostIds) {
  std::vector<Options::AnswerId> ids;
  std::string error;
  const std::string text = "12->3, -> 45\r\n6 -7";
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Options::IdReader reader("cycle", true, ids, error);
    ASSERT_TRUE(reader.feed(text.data(), text.data() + cut) &&
                reader.feed(text.data() + cut, text.data() + text.size()) && reader.finish())
        << cut << ": " << error;
    std::string read;
    for (const Options::AnswerId& id : ids) {
      read += id.text + "=" + std::to_string(id.value) + " ";
    }
    EXPECT_EQ(read, "12=12 3=3 45=45 6=6 -7=-1 ") << cut;
  }
  Options::IdReader most("answer", false, ids, error, 3);
  EXPECT_TRUE(most.feed(text.data(), text.data() + 3));  // "12-" is still being read
  const std::string four = "1 2 3 4";
  Options::IdReader capped("answer", false, ids, error, 3);
  EXPECT_FALSE(capped.feed(four.data(), four.data() + four.size()) && capped.finish());
  EXPECT_EQ(error, "invalid answer: more than 3 ids, and no graph has more than 2 vertices");
  // A word that is no id before "->", and a '-' at the very end, are no ids either.
  for (const char* bad : {"1 x->2", "1 2 -"}) {
    const std::string cycle = bad;
    Options::IdReader reader("cycle", true, ids, error);
    EXPECT_FALSE(reader.feed(cycle.data(), cycle.data() + cycle.size()) && reader.finish());
    EXPECT_NE(error.find(cycle == "1 x->2" ? "'x' is not" : "'-' is not"), std::string::npos)
        << error;
  }
  // A word that is no id is refused once enough of it is read to quote, not at its end.
  const std::string endless(1000, 'x');
  Options::IdReader words("answer", false, ids, error);
  EXPECT_FALSE(words.feed(endless.data(), endless.data() + endless.size()));
  EXPECT_EQ(error, "invalid answer: '" + std::string(57, 'x') + "...' is not a vertex id");
}

// Names as GNU's tools quote them, so that a message stays on its line and can be pasted back
// into a shell; and the same escapes for an argument that holds a terminal's control bytes.
TEST(QuotedTest, NamesAndArgumentsWithControlBytes) {
  const std::pair<const char*, const char*> always[] = {
      {"walk.txt", "'walk.txt'"},
      {"my walk.txt", "'my walk.txt'"},
      {"it's.txt", "\"it's.txt\""},
      {"it's $HOME", "'it'\\''s $HOME'"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\nb", "''$'\\n''b'"},
      {"a\n", "'a'$'\\n'"},
      {"a\033[2J\x92", "'a'$'\\033''[2J'$'\\222'"},
      {"back\\slash", "'back\\slash'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
  };
  for (const auto& c : always) {
    EXPECT_EQ(Quoted::fileName(c.first, true), c.second) << c.first;
  }
  // What can't be seen, looks like a blank, or turns the text around, in names too.
  EXPECT_EQ(Quoted::fileName("a\u200bb", true), "'a'$'\\342\\200\\213''b'");
  EXPECT_EQ(Quoted::fileName("\xc2\x9b", false), "''$'\\302\\233'");
  EXPECT_EQ(Quoted::fileName("dir/walk-1.txt", false), "dir/walk-1.txt");
  EXPECT_EQ(Quoted::fileName("my walk", false), "'my walk'");
  EXPECT_EQ(Quoted::fileName("a\nb", false), "'a'$'\\n''b'");

  std::string operand = "\033]0;owned\007";
  std::string option = "--\033[2J";
  char program[] = "toposort";
  char* operands[] = {program, operand.data(), nullptr};
  EXPECT_EQ(Options(2, operands).error, "extra operand '\\033]0;owned\\a'");
  char* options[] = {program, option.data(), nullptr};
  EXPECT_EQ(Options(2, options).error, "unrecognized option '--\\033[2J'");
  std::string answer = "--check=0 1\033[2J";
  char* answers[] = {program, answer.data(), nullptr};
  EXPECT_EQ(Options(2, answers).error,
            "invalid answer for --check: '1\\033[2J' is not a vertex id");
}

// Characters a terminal would act on, that show nothing, look like the blank or turn the text
// right to left, escaped by their code points; every other character as it is.
TEST(QuotedTest, HiddenCharactersEscaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\xc2\x80"
       "b\xc2\x9b"
       "2J\xc2\x9f",
       "a\\u0080b\\u009b2J\\u009f"},                                  // C1 controls
      {"\xc2\xa0\xe2\x80\x83\xe3\x80\x80", "\\u00a0\\u2003\\u3000"},  // blanks
      {"0\xe2\x80\x8b", "0\\u200b"},
      {"\xef\xbb\xbf"
       "enter",
       "\\ufeffenter"},
      {"\xe2\x80\xae"
       "1 0\xe2\x80\xac",
       "\\u202e1 0\\u202c"},
      {"\xe2\x81\xa6x\xe2\x81\xa9\xe2\x80\xa8", "\\u2066x\\u2069\\u2028"},
      {"\xc2\xad\xd8\x9c", "\\u00ad\\u061c"},
      {"\xf3\xa0\x80\x81tag", "\\U000e0001tag"},
      // Visible ones pass: accents, the Greek, CJK, an emoji, the last code point.
      {"caf\xc3\xa9 \xce\xb4 \xe6\xbc\xa2 \xf0\x9f\x98\x80 \xc2\xa1",
       "caf\xc3\xa9 \xce\xb4 \xe6\xbc\xa2 \xf0\x9f\x98\x80 \xc2\xa1"},
      // Bytes that are no UTF-8, an overlong form and a cut character stay bytes.
      {"\xc0\x80\xe2\x80", "\\xc0\\x80\\xe2\\x80"},
      {"\xe2\x80"
       "(x",
       "\\xe2\\x80(x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Quoted::text(c.first), c.second) << c.first;
  }
  // An escape is never cut in two.
  EXPECT_EQ(Quoted::text(std::string(55, 'x') + "\xe2\x80\x8b" + "yyyyy", 60),
            std::string(55, 'x') + "...");
}

}  // namespace
