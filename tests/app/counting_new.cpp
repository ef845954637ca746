// In a file of its own, so that the compiler never inlines the replacement
// delete where a pointer from operator new is freed: g++ 12 at -Os then took
// its free() for a mismatch with the new (-Wmismatched-new-delete).
#include "app/counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace talmorven::testing {

long AllocationsSoFar() { return allocations.load(std::memory_order_relaxed); }

}  // namespace talmorven::testing
