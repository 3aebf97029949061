// The learning mode's pieces where the transcript table would need sessions of hundreds of lines:
// ordinals past 100, deep walks, and the counts at which "and N more" starts.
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
#include "test_support.h"
#include "text_out.h"

namespace {

using LearningTest = CapturedOutput;

// A searched graph and what the learning mode writes about it.
struct Searched {
  Graph g;
  SearchRecord record;
  DepthFirstOrder dfo;
  SearchStory story;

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
      KahnOrder kahn(&g);
      AnswerCheck(&g, story, printed, {-1, -1}, kahn.order()).write(out, answer);
    }
    return written.str();
  }
};

TEST(PictureTest, OrdinalsPastOneHundred) {
  const std::pair<int, const char*> cases[] = {
      {1, "1st"},     {2, "2nd"},     {3, "3rd"},     {4, "4th"},       {11, "11th"},
      {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},     {23, "23rd"},
      {101, "101st"}, {102, "102nd"}, {103, "103rd"}, {111, "111th"},   {112, "112th"},
      {113, "113th"}, {121, "121st"}, {211, "211th"}, {1011, "1011th"}, {1001, "1001st"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Picture::ordinal(c.first), c.second);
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

}  // namespace
