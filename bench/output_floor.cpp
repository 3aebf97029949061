// The floor of the dialogue's cost: writes a file's bytes to standard output with one write call
// per line, as a program that flushes at every end of line must at least do.
//   output_floor FILE
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<char> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n <= 0) {
      std::perror("read");
      return 2;
    }
    got += static_cast<size_t>(n);
  }
  const char* p = data.data();
  const char* end = p + data.size();
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = eol ? eol + 1 : end;
    while (p < stop) {
      ssize_t n = write(1, p, static_cast<size_t>(stop - p));
      if (n <= 0) {
        std::perror("write");
        return 1;
      }
      p += n;
    }
  }
  return 0;
}
