#include "text_out.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Keeps what it is given; refuses the write numbered `refuse` (counted from 0) and takes the
// ones after it again, so that a writer that goes on after a failure leaves a hole.
class Recorder : public std::streambuf {
 public:
  explicit Recorder(int _refuse = -1) : refuse(_refuse) {}
  std::string bytes;
  int writes = 0;
  bool refused = false;
  bool takenAfterRefusal = false;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (writes++ == refuse) {
      refused = true;
      return 0;
    }
    takenAfterRefusal = takenAfterRefusal || refused;
    bytes.append(s, static_cast<std::size_t>(n));
    return n;
  }

 private:
  int refuse;
};

constexpr std::size_t block = TextOut::blockSize;

// Pieces that end exactly at, just before and far beyond the end of a block, each kind of piece
// the walk uses, and what they must come to.
std::string writeAcrossBlocks(TextOut& out) {
  std::string expected;
  auto text = [&](const std::string& s) {
    out << s;
    expected += s;
  };
  text(std::string(block - 1, 'a'));
  out << 'b' << 'c';  // the first fills the block, the second starts the next
  expected += "bc";
  text(std::string(block - 12, 'd'));
  out << 1234567890123LL << -42;  // no room left for the digits in this block
  expected += "1234567890123-42";
  // The digits start a block: 16 bytes in. A piece larger than a block, then one that leaves
  // 50 bytes of the block free.
  text(std::string(2 * block + 5, 'e'));
  text(std::string(block - 16 - 5 - 50, 'f'));
  char* p = out.room(100);  // a line put together in place: more than the block has left
  std::memcpy(p, "line\n", 5);
  out.done(p + 5);
  expected += "line\n";
  return expected;
}

TEST(TextOutTest, PiecesAcrossBlocksComeOutWholeAndInOrder) {
  Recorder recorder;
  std::string expected;
  {
    TextOut out(&recorder);
    expected = writeAcrossBlocks(out);
    EXPECT_TRUE(out.flush());
  }
  EXPECT_EQ(recorder.bytes.size(), expected.size());
  EXPECT_TRUE(recorder.bytes == expected);  // not printed: megabytes
}

TEST(TextOutTest, NothingIsWrittenAfterARefusedBlock) {
  for (int refused : {0, 1, 2}) {
    Recorder recorder(refused);
    std::string expected;
    {
      TextOut out(&recorder);
      expected = writeAcrossBlocks(out);
      EXPECT_FALSE(out.flush()) << "refused write " << refused;
    }
    // What came before the refused block, and nothing after it.
    EXPECT_TRUE(recorder.refused) << "refused write " << refused;
    EXPECT_FALSE(recorder.takenAfterRefusal) << "refused write " << refused;
    EXPECT_TRUE(expected.compare(0, recorder.bytes.size(), recorder.bytes) == 0);
  }
}

}  // namespace
