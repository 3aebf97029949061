#ifndef TOPOSORT_TEXT_OUT_H
#define TOPOSORT_TEXT_OUT_H

#include <charconv>
#include <cstring>
#include <memory>
#include <streambuf>
#include <string>

// Text gathered into large blocks and handed to a stream buffer a block at a time. What the
// learning mode writes is not part of the dialogue: nobody waits for its lines one by one, and
// a walk of millions of lines would cost far more flushed line by line, or put together through
// a stream's formatting a piece at a time.
class TextOut {
 public:
  // A megabyte a write: measured on a large walk sent to a file, blocks of 64 KiB took half as
  // long again.
  static constexpr std::size_t blockSize = 1 << 20;

  explicit TextOut(std::streambuf* _out)
      : out(_out),
        failed(false),
        block(new char[blockSize]),
        p(block.get()),
        limit(p + blockSize) {}

  ~TextOut() { flush(); }

  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  // Inlined, the length of a literal is known where it is written.
  TextOut& operator<<(const char* text) { return put(text, std::strlen(text)); }

  TextOut& operator<<(const std::string& text) { return put(text.data(), text.size()); }

  TextOut& operator<<(char c) {
    if (p == limit) {
      write();
    }
    *p++ = c;
    return *this;
  }

  TextOut& operator<<(long long number) {
    if (limit - p < 24) {
      write();
    }
    p = std::to_chars(p, limit, number).ptr;
    return *this;
  }

  TextOut& operator<<(int number) { return *this << static_cast<long long>(number); }

  // Room for `length` bytes to be written straight into the block, up to the pointer handed to
  // done(): for the many short lines of a walk, one check per line instead of one per piece.
  char* room(std::size_t length) {
    if (static_cast<std::size_t>(limit - p) < length) {
      write();
    }
    return p;
  }
  void done(char* next) { p = next; }

  // Pieces for lines put together in room(): a literal, whose length the compiler knows, and a
  // number 0 or more, its digits two at a time as std::to_chars does, but inlined where it is
  // used, which is most of what writing a short line costs.
  template <std::size_t N>
  static char* copy(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + N - 1;
  }
  static char* number(char* at, int v) {
    static const char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    unsigned u = static_cast<unsigned>(v);
    int digits = u < 10           ? 1
                 : u < 100        ? 2
                 : u < 1000       ? 3
                 : u < 10000      ? 4
                 : u < 100000     ? 5
                 : u < 1000000    ? 6
                 : u < 10000000   ? 7
                 : u < 100000000  ? 8
                 : u < 1000000000 ? 9
                                  : 10;
    char* end = at + digits;
    char* q = end;
    while (u >= 100) {
      unsigned two = (u % 100) * 2;
      u /= 100;
      *--q = pairs[two + 1];
      *--q = pairs[two];
    }
    if (u >= 10) {
      *--q = pairs[2 * u + 1];
      *--q = pairs[2 * u];
    } else {
      *--q = static_cast<char>('0' + u);
    }
    return end;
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
  std::unique_ptr<char[]> block;
  char* p;      // where the next byte goes
  char* limit;  // the end of the block

  TextOut& put(const char* s, std::size_t length) {
    while (static_cast<std::size_t>(limit - p) < length) {
      std::size_t room = static_cast<std::size_t>(limit - p);
      std::memcpy(p, s, room);
      p += room;
      s += room;
      length -= room;
      write();
    }
    std::memcpy(p, s, length);
    p += length;
    return *this;
  }

  void write() {
    auto length = static_cast<std::streamsize>(p - block.get());
    if (!failed && length > 0 && out->sputn(block.get(), length) != length) {
      failed = true;
    }
    p = block.get();
  }
};

#endif  // TOPOSORT_TEXT_OUT_H
