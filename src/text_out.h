#ifndef TOPOSORT_TEXT_OUT_H
#define TOPOSORT_TEXT_OUT_H

#include <charconv>
#include <cstring>
#include <streambuf>
#include <string>

// Text gathered into large blocks and handed to a stream buffer a block at a time. What the
// learning mode writes is not part of the dialogue: nobody waits for its lines one by one, and
// a walk of millions of lines would cost far more flushed line by line.
class TextOut {
 public:
  static constexpr std::size_t blockSize = 1 << 16;

  explicit TextOut(std::streambuf* _out) : out(_out), failed(false) { block.reserve(blockSize); }

  ~TextOut() { flush(); }

  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  TextOut& operator<<(const char* text) {
    block.append(text);
    spill();
    return *this;
  }

  TextOut& operator<<(const std::string& text) {
    block.append(text);
    spill();
    return *this;
  }

  TextOut& operator<<(char c) {
    block.push_back(c);
    spill();
    return *this;
  }

  TextOut& operator<<(long long number) {
    char digits[24];
    block.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
    spill();
    return *this;
  }

  TextOut& operator<<(int number) { return *this << static_cast<long long>(number); }

  TextOut& spaces(int count) {
    block.append(static_cast<std::size_t>(count), ' ');
    return *this;
  }

  // Writes what is gathered and flushes; false once any write has failed. Nothing is written
  // after a failed write, so the output never has a hole in it.
  bool flush() {
    write();
    if (!failed && out->pubsync() != 0) {
      failed = true;
    }
    return !failed;
  }

 private:
  std::streambuf* out;
  bool failed;
  std::string block;

  void spill() {
    if (block.size() >= blockSize) {
      write();
    }
  }

  void write() {
    auto length = static_cast<std::streamsize>(block.size());
    if (!failed && length > 0 && out->sputn(block.data(), length) != length) {
      failed = true;
    }
    block.clear();
  }
};

#endif  // TOPOSORT_TEXT_OUT_H
