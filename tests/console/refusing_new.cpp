// The memory probe's operator new: it counts allocations, and refuses
// every one while `refusing` is set.
#include <atomic>
#include <cstdlib>
#include <new>

std::atomic<bool> refusing{false};
std::atomic<long> allocations{0};

void* operator new(std::size_t size) {
  if (refusing.load()) throw std::bad_alloc();
  allocations.fetch_add(1);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
