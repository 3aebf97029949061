#include "graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "test_support.h"

namespace {

using GraphTest = CapturedOutput;

// A copy would share the nodes and release them twice.
static_assert(!std::is_copy_constructible<Graph>::value && !std::is_copy_assignable<Graph>::value,
              "Graph must not be copied");

// The ids of one list, from the head on.
std::vector<int> listOf(const Graph& g, int vid) {
  std::vector<int> ids;
  for (const Node* entry = g.getAdjVertices(vid); entry != nullptr; entry = entry->next) {
    ids.push_back(entry->id);
  }
  return ids;
}

TEST_F(GraphTest, ListingShowsEveryVertexWithItsEntries) {
  Graph g(3, true);
  g.addEdge(0, 1);
  EXPECT_EQ(take(), "");
  g.printAdj();
  EXPECT_EQ(take(),
            "\nAdjacencies: All Vertices and their respective adj lists:\n"
            "0-> 1, \n"
            "1-> \n"
            "2-> \n");
}

TEST_F(GraphTest, ListingOfAVeryLongListIsExact) {
  // Vertex 0 lists every other vertex: its line is far longer than any buffer of the listing.
  const int n = 3000;
  Graph g(n, true);
  std::string expected = "\nAdjacencies: All Vertices and their respective adj lists:\n0-> ";
  for (int v = n - 1; v >= 1; --v) {
    g.addEdge(0, v);
    expected += std::to_string(v) + ", ";
  }
  expected += "\n";
  for (int v = 1; v < n; ++v) {
    expected += std::to_string(v) + "-> \n";
  }
  g.printAdj();
  EXPECT_EQ(take(), expected);
}

// Lines of 7-digit ids whose last entry starts at each byte from a little before the end of the
// listing's 4 KiB line buffer to past it, were the line written in one piece: no entry, its
// ", " or the newline may run past the buffer (which the AddressSanitizer build of these tests
// sees), and the pieces must join up to the exact line.
TEST_F(GraphTest, SevenDigitIdsAtTheEndOfTheLineBufferAreExact) {
  const int sevenDigits = 1000000;
  const int longLines = 45;
  Graph g(sevenDigits + 500, true);
  std::string expected = "\nAdjacencies: All Vertices and their respective adj lists:\n";
  for (int v = 0; v < longLines; ++v) {
    const std::size_t lastStart = 4096 - 36 + v;
    std::string line = std::to_string(v) + "-> ";
    int twoDigitId = 10, sevenDigitId = sevenDigits;
    auto append = [&](int id) {
      g.addEdge(v, id);
      line += std::to_string(id) + ", ";
    };
    // Entries of 4 bytes until the rest is a multiple of 9, then of 9 bytes up to lastStart.
    while (line.size() < lastStart) {
      append((lastStart - line.size()) % 9 != 0 ? twoDigitId++ : sevenDigitId++);
    }
    append(sevenDigitId);
    expected += line + "\n";
  }
  for (int v = longLines; v < g.vertexCount(); ++v) {
    expected += std::to_string(v) + "-> \n";
  }
  g.printAdj();
  EXPECT_EQ(take(), expected);
}

// Accepts `room` bytes and refuses the write that runs past them; after that it refuses every
// write, or with `recovers` takes every one again, as a device whose trouble passes. Fails every
// flush after the first `syncs`.
class FailingBuffer : public std::streambuf {
 public:
  FailingBuffer(std::streamsize room, int syncs, bool recovers)
      : room(room), syncs(syncs), recovers(recovers) {}
  std::streamsize written = 0;

 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (refused && recovers) {
      written += n;
      return n;
    }
    std::streamsize taken = std::min(n, room - written);
    written += taken;
    refused = refused || taken < n;
    return taken;
  }
  int overflow(int c) override { return xsputn(nullptr, 1) == 1 ? c : traits_type::eof(); }
  int sync() override { return syncs-- > 0 ? 0 : -1; }

 private:
  std::streamsize room;
  int syncs;
  bool recovers;
  bool refused = false;
};

TEST_F(GraphTest, ListingStopsAtTheFirstFailedWrite) {
  const std::streamsize header = 59;  // "\nAdjacencies: ...:\n"
  Graph longList(3000, true);         // vertex 0's line is written in pieces
  for (int v = 1; v < 3000; ++v) {
    longList.addEdge(0, v);
  }
  Graph shortLists(1000, true);  // "0-> 1, \n", then "1-> \n" and so on
  shortLists.addEdge(0, 1);
  struct Case {
    const char* why;
    const Graph& g;
    std::streamsize room;
    int syncs;
    bool recovers;
    std::streamsize written;
  };
  const Case cases[] = {
      {"a write fails within a line's pieces", longList, header + 1000, 1 << 20, false,
       header + 1000},
      // A later piece that went through would leave a hole in the line.
      {"one piece is refused, the next would be taken", longList, header + 1000, 1 << 20, true,
       header + 1000},
      {"a write fails after some lines", shortLists, 100, 1 << 20, false, 100},
      {"one line is refused, the next would be taken", shortLists, 100, 1 << 20, true, 100},
      {"the flush of the first line fails", shortLists, 1 << 20, 1, false, header + 8},
      {"the flush of the header fails", shortLists, 1 << 20, 0, false, header},
  };
  for (const Case& c : cases) {
    FailingBuffer failing(c.room, c.syncs, c.recovers);
    std::streambuf* saved = std::cout.rdbuf(&failing);
    c.g.printAdj();
    bool bad = std::cout.bad();
    std::cout.rdbuf(saved);  // also clears the state
    EXPECT_TRUE(bad) << c.why;
    // Nothing more is written once a write or a flush has failed.
    EXPECT_EQ(failing.written, c.written) << c.why;
  }
}

TEST_F(GraphTest, EntriesKeepInsertionOrderAndSelfLoopsAreStored) {
  Graph g(3, true);
  g.addEdge(0, 2);
  g.addEdge(0, 1);
  g.addEdge(1, 1);
  EXPECT_EQ(listOf(g, 0), (std::vector<int>{2, 1}));
  EXPECT_EQ(listOf(g, 1), (std::vector<int>{1}));
  EXPECT_EQ(listOf(g, 2), (std::vector<int>{}));
  EXPECT_EQ(g.edgeCount(), 3);
  EXPECT_EQ(take(), "");
}

TEST_F(GraphTest, OutOfBoundsEdgesAreReportedAndChangeNothing) {
  struct Case {
    int va, vb;
    const char* message;
  };
  const Case cases[] = {
      {0, 3, "AddEdge: edge 0, 3is out of bounds 0, 2. Abort.\n"},
      {3, 0, "AddEdge: edge 3, 0is out of bounds 0, 2. Abort.\n"},
      {-1, 0, "AddEdge: edge -1, 0is out of bounds 0, 2. Abort.\n"},
      {0, -1, "AddEdge: edge 0, -1is out of bounds 0, 2. Abort.\n"},
      {2147483647, -2147483647 - 1,
       "AddEdge: edge 2147483647, -2147483648is out of bounds 0, 2. Abort.\n"},
  };
  for (const Case& c : cases) {
    Graph g(3, false);
    g.addEdge(c.va, c.vb);
    EXPECT_EQ(take(), c.message) << c.va << " " << c.vb;
    EXPECT_EQ(g.edgeCount(), 0);
    for (int v = 0; v < 3; ++v) {
      EXPECT_EQ(g.getAdjVertices(v), nullptr);
    }
  }
}

TEST_F(GraphTest, DirectAddAdjHasItsOwnBoundsMessage) {
  Graph g(3, true);
  g.addAdj(1, 7);
  g.addAdj(-4, 0);
  EXPECT_EQ(take(),
            "addAdj: edge 1, 7 is out of bounds 0, 2. Abort.\n"
            "addAdj: edge -4, 0 is out of bounds 0, 2. Abort.\n");
  EXPECT_EQ(g.getAdjVertices(1), nullptr);
}

TEST_F(GraphTest, DuplicateIsReportedNotStoredButCounted) {
  Graph g(3, true);
  g.addEdge(0, 1);
  g.addEdge(0, 2);
  g.addEdge(0, 1);  // found at the head
  g.addEdge(0, 2);  // found only at the last entry
  EXPECT_EQ(take(),
            "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n"
            "addAdj(): duplicate adjacency 2 already exists for 0. Ignorning add for 2\n");
  EXPECT_EQ(listOf(g, 0), (std::vector<int>{1, 2}));
  EXPECT_EQ(g.edgeCount(), 4);
}

TEST_F(GraphTest, UndirectedEdgesGoBothWays) {
  Graph g(3, false);
  g.addEdge(0, 1);
  EXPECT_EQ(listOf(g, 0), (std::vector<int>{1}));
  EXPECT_EQ(listOf(g, 1), (std::vector<int>{0}));
  EXPECT_EQ(take(), "");
  g.addEdge(1, 0);
  EXPECT_EQ(take(),
            "addAdj(): duplicate adjacency 0 already exists for 1. Ignorning add for 0\n"
            "addAdj(): duplicate adjacency 1 already exists for 0. Ignorning add for 1\n");
  g.addEdge(2, 2);
  EXPECT_EQ(take(), "addAdj(): duplicate adjacency 2 already exists for 2. Ignorning add for 2\n");
  EXPECT_EQ(listOf(g, 2), (std::vector<int>{2}));
  EXPECT_EQ(g.edgeCount(), 3);
}

TEST_F(GraphTest, EmptyAndNegativeCountsGiveNoVertices) {
  for (int n : {0, -1, -2147483647 - 1}) {
    Graph g(n, true);
    EXPECT_EQ(g.vertexCount(), 0);
    g.addEdge(0, 0);
    g.printAdj();
    EXPECT_EQ(take(),
              "AddEdge: edge 0, 0is out of bounds 0, -1. Abort.\n"
              "\nAdjacencies: All Vertices and their respective adj lists:\n");
    EXPECT_EQ(g.getAdjVertices(0), nullptr);
  }
}

TEST_F(GraphTest, GetAdjVerticesOutOfBoundsIsEmptyAndSilent) {
  Graph g(2, true);
  g.addEdge(1, 0);
  EXPECT_EQ(g.getAdjVertices(-1), nullptr);
  EXPECT_EQ(g.getAdjVertices(2), nullptr);
  ASSERT_NE(g.getAdjVertices(1), nullptr);
  EXPECT_EQ(g.getAdjVertices(1)->id, 0);
  EXPECT_EQ(take(), "");
}

// Lists that grow side by side, a few entries at a time, so that their blocks of nodes and the
// chunks those come from interleave, and reach past several blocks of the largest size: each
// list must still read back exactly as a plain list that took the same appends, and within a
// block each entry must have the next one right behind it in memory. Where blocks start is
// written out here, not asked of the code: blocks of 4, 8, 16 and 32 nodes, then 64 at a time.
TEST_F(GraphTest, InterleavedListsGrowAcrossBlocksAsPlainListsWould) {
  const std::set<int> blockStarts = {0, 4, 12, 28, 60, 124, 188, 252, 316, 380};
  const int n = 400;  // no list is longer, so no block starts beyond those above
  Graph g(n, true);
  std::vector<std::vector<int>> reference(n);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (int i = 0; i < 200000; ++i) {
    int va = pick(random), vb = pick(random);
    g.addEdge(va, vb);
    std::vector<int>& list = reference[va];
    if (std::find(list.begin(), list.end(), vb) == list.end()) {
      list.push_back(vb);
    }
  }
  take();  // the duplicate messages
  std::size_t longest = 0;
  for (int v = 0; v < n; ++v) {
    ASSERT_EQ(listOf(g, v), reference[v]) << "list of " << v;
    longest = std::max(longest, reference[v].size());
    int position = 0;
    for (const Node* entry = g.getAdjVertices(v); entry->next != nullptr; entry = entry->next) {
      if (blockStarts.count(++position) == 0) {
        EXPECT_EQ(entry->next, entry + 1) << "entry " << position << " of vertex " << v;
      }
    }
  }
  EXPECT_GT(longest, 253u) << "no list reaches into a fourth block of 64";
}

}  // namespace
