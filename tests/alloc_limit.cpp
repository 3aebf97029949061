// Linked into a second build of the program: makes the allocation after the first
// TOPOSORT_ALLOC_LIMIT ones fail, so that running out of memory can be tried at every point.
#include <cstdlib>
#include <new>

namespace {
long allowed = -1;  // negative: no limit

struct Arm {
  Arm() {
    if (const char* limit = std::getenv("TOPOSORT_ALLOC_LIMIT")) {
      allowed = std::atol(limit);
    }
  }
} arm;
}  // namespace

void* operator new(std::size_t size) {
  if (allowed == 0) {
    throw std::bad_alloc();
  }
  if (allowed > 0) {
    --allowed;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
