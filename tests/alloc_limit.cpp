// Linked into a second build of the program: makes the allocation after the first
// TOPOSORT_ALLOC_LIMIT ones fail, so that running out of memory can be tried at every point.
// Over-aligned allocations (the graph's blocks of nodes) are counted and failed as well.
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

void spend() {
  if (allowed == 0) {
    throw std::bad_alloc();
  }
  if (allowed > 0) {
    --allowed;
  }
}
}  // namespace

void* operator new(std::size_t size) {
  spend();
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  spend();
  std::size_t align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  std::size_t rounded = (size == 0 ? 1 : size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded)) {
    return p;
  }
  throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
